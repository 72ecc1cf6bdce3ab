#pragma once
// The steps of the outer scene loop and of one frame, shared by the program entry and the
// headless test driver so that the two always run the same order.
//
// OpenGL: the render step holds GLContextMutex with the context current on the main thread
// (made current through MainDeviceContext/MainGLContext when they are published) and, while
// AssetLoadingActive is set, releases the context again before unlocking.

#include "Managers/GameSceneManager/SceneJobs.h"

#include <functional>

class Core;
class GameSceneManager;

namespace GameLoop
{
    // Outer pass, before the frame loop: load mode 1 (back to 0, then the loading-screen scene
    // and the asset loader; assetLoader null starts the real one), the scene's texture range
    // around the reset (skipped when a restart was requested) and the initialisation.
    void BeginScenePass(GameSceneManager& scenes, const BackgroundJob* assetLoader = nullptr);
    // Outer pass, after the frame loop: the switch to the pending scene, holding the lock with
    // the context current.
    void EndScenePass(GameSceneManager& scenes);

    // Why a frame loop stopped, or NEXT_FRAME when it goes on.
    enum class FrameEnd
    {
        NEXT_FRAME,
        RESTART, // before the frame's timer start
        QUIT,    // right after the frame's message pump
        CHANGE,  // after the whole frame
    };

    // What differs between the program and a test driver; empty steps are skipped.
    struct FrameSteps
    {
        // The frame timer's start and end around the frame.
        bool timeFrames = false;
        // The message pump (the entry) or the test's stand-in for window messages and scripts.
        std::function<void()> pumpMessages;
        // After the input step, before the Core update: what the frame's update reads (tests).
        std::function<void()> beforeUpdate;
        // After the Core render, inside the lock with the context current (screenshots).
        std::function<void()> afterRender;
        // The buffer swap.
        std::function<void()> present;
    };

    // One frame in the entry's order. A request made during it lets it finish: a change ends
    // the loop after it, a restart before the next one, a quit after the next one's pump.
    FrameEnd RunFrame(GameSceneManager& scenes, Core& core, const FrameSteps& steps);
    // Frames until one ends the loop; entered only when no change is requested.
    FrameEnd RunFrameLoop(GameSceneManager& scenes, Core& core, const FrameSteps& steps);

    // Makes the published context current on the calling thread; false when none is published
    // or it cannot be made current (after the window was closed the context is gone with it).
    bool MakeContextCurrent();
    // While AssetLoadingActive is set and the context can be taken back, makes none current.
    void ReleaseContextWhileLoading();
}
