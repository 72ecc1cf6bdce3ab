#pragma once
// Drives the scene manager and the Core through the program's own outer-pass and frame steps
// (WinFramework/GameLoop.h), without a window: one outer pass is BeginScenePass, frames until a request ends the loop,
// then EndScenePass. A callback stands in for the window messages and scripts of a frame.
// When input devices exist (CreateInputDevices), each frame also runs the frame loop's input
// step in its order: controller poll, input player, promotion of presses to held.

#include "Managers/GameSceneManager/GameSceneManager.h"

#include <functional>

class Core;

namespace TestSupport
{
    class SceneFrameDriver
    {
    public:
        // Called once per frame with the frame's number (from 0 in each pass), after the
        // restart check and before the quit check and the Core update.
        using FrameHook = std::function<void(int frame)>;

        SceneFrameDriver(GameSceneManager& scenes, Core& core) : _scenes(scenes), _core(core) {}

        // Load mode 1 (the loading screen, with assetLoader as the asset-loader job), then the
        // reset (unless a restart was requested) and the initialisation of the scenes.
        void BeginScenePass();
        // One frame; false when the frame loop ends before it (restart or quit) or after it
        // (change requested). Frames run so far in this pass are counted.
        bool RunFrame(const FrameHook& hook = {});
        // Frames until the frame loop would end, at most maxFrames; the number run.
        int RunFrames(int maxFrames, const FrameHook& hook = {});
        // The switch to the pending scene, holding the OpenGL lock as the main loop does.
        void EndScenePass();
        // A whole outer pass; the number of frames run.
        int RunScenePass(int maxFrames, const FrameHook& hook = {});

        // The job that load mode 1 starts beside the loading screen.
        BackgroundJob assetLoader = [] {};
        // Called once per frame after the input step (controller poll, input player,
        // promotion of presses), before the Core update: what the frame's update reads.
        FrameHook updateHook;

    private:
        GameSceneManager& _scenes;
        Core& _core;
        int _frame = 0;
    };
}
