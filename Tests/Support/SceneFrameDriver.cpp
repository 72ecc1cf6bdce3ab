/*
 * Runs scene passes through the program's own GameLoop and hangs the test's hooks into its steps.
 * BeginScenePass resets the frame number that both hooks receive, so it comes before the frames of
 * a pass.
 */
#include "Support/SceneFrameDriver.h"

#include "WinFramework/GameLoop.h"

namespace TestSupport
{
    void SceneFrameDriver::BeginScenePass()
    {
        _frame = 0;
        GameLoop::BeginScenePass(_scenes, &assetLoader);
    }

    bool SceneFrameDriver::RunFrame(const FrameHook& hook)
    {
        GameLoop::FrameSteps steps;
        steps.pumpMessages = [&] {
            if (hook)
                hook(_frame);
            ++_frame;
        };
        // The pump step has already raised _frame by now, so one less gives both hooks the same
        // number, 0 in the first frame.
        if (updateHook)
            steps.beforeUpdate = [&] { updateHook(_frame - 1); };
        return GameLoop::RunFrame(_scenes, _core, steps) == GameLoop::FrameEnd::NEXT_FRAME;
    }

    int SceneFrameDriver::RunFrames(int maxFrames, const FrameHook& hook)
    {
        int frames = 0;
        while (frames < maxFrames)
        {
            const int before = _frame;
            const bool goOn = RunFrame(hook);
            // Counts only frames that reached the message pump, since _frame is raised there.
            frames += _frame - before;
            if (!goOn)
                break;
        }
        return frames;
    }

    void SceneFrameDriver::EndScenePass()
    {
        GameLoop::EndScenePass(_scenes);
    }

    int SceneFrameDriver::RunScenePass(int maxFrames, const FrameHook& hook)
    {
        BeginScenePass();
        const int frames = RunFrames(maxFrames, hook);
        EndScenePass();
        return frames;
    }
}
