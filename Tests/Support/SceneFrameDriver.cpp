#include "Support/SceneFrameDriver.h"

#include "Architecture/ECS/Core.h"
#include "WinFramework/GLContextGlobals.h"

#include <mutex>

namespace TestSupport
{
    void SceneFrameDriver::BeginScenePass()
    {
        _frame = 0;
        if (_scenes.GetLoadMode() == LOAD_MODE_ASSET_LOADER)
        {
            _scenes.SetLoadMode(LOAD_MODE_NONE);
            StartLoadingScreenAndAssetLoader(assetLoader);
        }
        if (!_scenes.IsRestartRequested())
            _scenes.ResetScenes();
        _scenes.InitScenes();
    }

    bool SceneFrameDriver::RunFrame(const FrameHook& hook)
    {
        if (_scenes.IsRestartRequested())
            return false;
        if (hook)
            hook(_frame);
        ++_frame;
        if (_scenes.IsQuitRequested())
            return false;
        _core.Update();
        {
            GLContextLock lock;
            _core.Render();
        }
        return !_scenes.IsChangeRequested();
    }

    int SceneFrameDriver::RunFrames(int maxFrames, const FrameHook& hook)
    {
        int frames = 0;
        while (frames < maxFrames)
        {
            const int before = _frame;
            const bool goOn = RunFrame(hook);
            frames += _frame - before;
            if (!goOn)
                break;
        }
        return frames;
    }

    void SceneFrameDriver::EndScenePass()
    {
        GLContextLock lock;
        _scenes.SwitchToPendingScene();
    }

    int SceneFrameDriver::RunScenePass(int maxFrames, const FrameHook& hook)
    {
        BeginScenePass();
        const int frames = RunFrames(maxFrames, hook);
        EndScenePass();
        return frames;
    }
}
