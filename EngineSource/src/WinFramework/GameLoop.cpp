/*
 * Runs one scene pass in three stages: the scene and its textures are prepared, frames repeat
 * until a request ends them, and the pending scene is switched in. A frame takes input, updates
 * the Core, then renders and presents under GLContextLock. Requests are kept by the
 * GameSceneManager and polled at fixed points of the frame, and the FrameEnd value carries the
 * reason for stopping back to the caller.
 */
#include "WinFramework/GameLoop.h"

#include "Architecture/ECS/Core.h"
#include "EditorHub/EditorHub.h"
#include "EditorHub/InputPlayer.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Platform/WGL.h"
#include "WinFramework/FrameTimer.h"
#include "WinFramework/GLContextGlobals.h"
#include "WinFramework/InputManager.h"
#include "WinFramework/WindowController.h"

namespace
{
    constexpr EditorHubHandle FRAME_TIME_HANDLE = 44;
    constexpr std::uint8_t FRAME_TIME_WRITER = 1;

    // The published pointers refer to handle variables owned elsewhere, so both the pointer and
    // the handle behind it must be non-null.
    bool ContextPublished()
    {
        return MainDeviceContext != nullptr && MainGLContext != nullptr && *MainDeviceContext != nullptr &&
               *MainGLContext != nullptr;
    }
}

namespace GameLoop
{
    bool MakeContextCurrent()
    {
        if (!ContextPublished())
            return false;
        return Platform::wglMakeCurrent(*MainDeviceContext, *MainGLContext) != Platform::FALSE;
    }

    void ReleaseContextWhileLoading()
    {
        // Without published handles the context could not be taken back next frame.
        if (AssetLoadingActive.load() && ContextPublished())
            Platform::wglMakeCurrent(nullptr, nullptr);
    }

    void BeginScenePass(GameSceneManager& scenes, const BackgroundJob* assetLoader)
    {
        if (scenes.GetLoadMode() == LOAD_MODE_ASSET_LOADER)
        {
            // Cleared before the start so that one request launches the loader once.
            scenes.SetLoadMode(LOAD_MODE_NONE);
            if (assetLoader != nullptr)
                StartLoadingScreenAndAssetLoader(*assetLoader);
            else
                StartLoadingScreenAndAssetLoader();
        }
        BeginSceneTextures(scenes.GetCurrentScenePath(false));
        if (!scenes.IsRestartRequested())
            scenes.ResetScenes();
        scenes.InitScenes();
        EndSceneTextures(scenes.GetCurrentScenePath(false));
    }

    void EndScenePass(GameSceneManager& scenes)
    {
        GLContextLock lock;
        MakeContextCurrent();
        scenes.SwitchToPendingScene();
        ReleaseContextWhileLoading();
    }

    FrameEnd RunFrame(GameSceneManager& scenes, Core& core, const FrameSteps& steps)
    {
        if (scenes.IsRestartRequested())
            return FrameEnd::RESTART;
        if (steps.timeFrames)
            FrameTimer::StartFrame();
        if (steps.pumpMessages)
            steps.pumpMessages();
        if (scenes.IsQuitRequested())
            return FrameEnd::QUIT;
        if (InputManager* table = InputManager::Get())
        {
            PollController(table);
            UpdateInputPlayer();
            // Runs after this frame's messages and promotes only presses listed in the previous
            // frame. A key pressed in this pump therefore still reads pressed in the update below
            // and turns held in the next frame.
            table->AdvanceFrame();
        }
        if (steps.beforeUpdate)
            steps.beforeUpdate();
        core.Update();
        {
            GLContextLock lock;
            MakeContextCurrent();
            core.Render();
            if (steps.afterRender)
                steps.afterRender();
            if (EditorHub* hub = EditorHub::Get())
            {
                // EndFrame has not run yet, so this is the previous frame's duration, or 0 during
                // the first timed frame.
                const float frameTime = FrameTimer::GetDeltaTime();
                hub->WriteData(&frameTime, sizeof frameTime, sizeof frameTime, FRAME_TIME_HANDLE, FRAME_TIME_WRITER);
            }
            if (AudioEngine* audio = AudioEngine::Get())
                audio->Update();
            // Presenting comes before the release below, while the context is still current and
            // the lock keeps loader threads out.
            if (steps.present)
                steps.present();
            ReleaseContextWhileLoading();
        }
        if (steps.timeFrames)
            FrameTimer::EndFrame();
        // A restart or quit requested during this frame is not reported here; the next RunFrame
        // call finds it. If a change is requested as well, CHANGE is returned first.
        return scenes.IsChangeRequested() ? FrameEnd::CHANGE : FrameEnd::NEXT_FRAME;
    }

    FrameEnd RunFrameLoop(GameSceneManager& scenes, Core& core, const FrameSteps& steps)
    {
        if (scenes.IsChangeRequested())
            return FrameEnd::CHANGE;
        for (;;)
        {
            const FrameEnd end = RunFrame(scenes, core, steps);
            if (end != FrameEnd::NEXT_FRAME)
                return end;
        }
    }
}
