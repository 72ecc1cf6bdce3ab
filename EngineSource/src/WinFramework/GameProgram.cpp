/*
 * Builds the whole program on the stack of one function, runs scene passes until a quit is
 * requested, then takes everything down. Many subsystems are locals whose addresses are published
 * through global instance pointers, so these pointers are valid only while RunGame runs and are
 * cleared before it returns. The frame steps are lambdas that capture those locals and are handed
 * to GameLoop, which decides when each one runs. Start-up order matters: the window and OpenGL
 * come before the renderers, and the resource managers before the assets and scenes that use them.
 */
#include "WinFramework/GameProgram.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Debug/Diagnostics.h"
#include "EditorHub/EditorHub.h"
#include "EditorHub/EditorSubscriptions.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/MemoryManager/MemoryManager.h"
#include "Managers/ResourceManager/AssetLoader.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/ResourceManagers.h"
#include "Platform/FileSystem.h"
#include "Platform/WGL.h"
#include "Platform/Window.h"
#include "Renderer/LightRenderer.h"
#include "Renderer/Renderer2D.h"
#include "Serialization/GameTagList.h"
#include "WinFramework/FrameTimer.h"
#include "WinFramework/GLContextGlobals.h"
#include "WinFramework/GameConfig.h"
#include "WinFramework/GameLoop.h"
#include "WinFramework/InputManager.h"
#include "WinFramework/Screenshots.h"
#include "WinFramework/Window.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace
{
    const char* const SOURCE = "Brevitane";
    constexpr std::uint64_t MEMORY_POOL_BYTES = 512000000;
    constexpr int TEXTURE_MODE_NORMAL = 7;

    // The asset root the asset index will use; false (said) when it is no folder.
    bool AssetFolderPresent()
    {
        // A temporary manager is asked for its root, so this check and the real index created
        // later start from the same path rule.
        const ResourceFileinfoManager probe;
        const std::string root = Platform::NormalizePath(probe.GetRootPath());
        // The error_code overload makes a failed file query return false instead of throwing.
        std::error_code error;
        if (!root.empty() && std::filesystem::is_directory(root, error))
            return true;
        Debug::Diagnostic(SOURCE, "No asset folder at \"" + Debug::Printable(probe.GetRootPath()) +
                                      "\" (from \"" + ResourceFileinfoManager::CONTENT_SOURCE_FILE +
                                      "\" or the default): there is nothing to run.");
        return false;
    }
}

int RunGame(Platform::HINSTANCE instance, int showCommand, const GameProgramHooks& hooks)
{
    // The hook is optional, and calling an empty std::function would throw, so it is tested on
    // each step.
    const auto step = [&](const char* name) {
        if (hooks.onStep)
            hooks.onStep(name);
    };

    // ---- Start-up ----
    step("FrameTimer::Init");
    FrameTimer::Init();

    step("LoadGameConfig");
    GameConfig config;
    LoadGameConfig(config, GAME_CONFIG_PATH);

    // Without content there is no splash scene to show; say so before a window opens.
    if (!AssetFolderPresent())
        return 1;

    step("WindowSettings");
    WindowSettings settings;
    settings.viewWidth = static_cast<float>(config.windowWidth);
    settings.viewHeight = static_cast<float>(config.windowHeight);
    // The casts to int cannot overflow: LoadGameConfig keeps the previous size for 0 or anything
    // above INT_MAX, and the defaults are 1280 by 720.
    settings.screenWidth = static_cast<int>(config.windowWidth);
    settings.screenHeight = static_cast<int>(config.windowHeight);
    settings.pixelsPerUnit = 256.0f;
    // Points at a local of this function, so each return after this line has to reset it to null
    // first.
    g_WindowSettings = &settings;

    step("CreateGameWindow");
    WindowDesc desc;
    WindowDesc::Init(desc, L"Main Window Class", L"Brevitane", static_cast<int>(config.windowWidth),
                     static_cast<int>(config.windowHeight));
    Platform::HWND window = nullptr;
    Platform::HDC deviceContext = nullptr;
    Platform::HGLRC renderingContext = nullptr;
    CreateGameWindow(instance, window, deviceContext, renderingContext, desc);

    step("CreateDebugConsole");
    CreateDebugConsole(false);

    step("SetBorderlessFullscreen");
    SetBorderlessFullscreen(window, settings.screenWidth, settings.screenHeight, true);

    step("InitGlew");
    std::string glVersion;
    if (!InitGlew(glVersion))
    {
        // At this point neither the subsystem instances nor the context pointers have been
        // published, so the window and the settings pointer are what this exit undoes.
        DestroyGameWindow(window, deviceContext, renderingContext);
        g_WindowSettings = nullptr;
        return 1;
    }

    step("ShowWindow");
    Platform::ShowWindow(window, showCommand);
    Platform::UpdateWindow(window);

    step("EditorHub");
    EditorHub hub;
    // Published before SubscribeEditorRequests runs below, as is the global event bus, so both can
    // be found from there on.
    EditorHub::SetInstance(&hub);
    EventHandlerMap globalBus;
    EventHandlerMap::SetGlobal(&globalBus);

    step("EditorLink::SubscribeEditorRequests");
    EditorLink::SubscribeEditorRequests();

    step("Renderer2D");
    Renderer2D::SetInstance(std::make_unique<Renderer2D>());
    LightRenderer::SetInstance(std::make_unique<LightRenderer>());
    LightMapQuad::SetInstance(std::make_unique<LightMapQuad>());

    step("MainGLContext");
    // The addresses of the local handles are published, not copies. From here
    // GameLoop::MakeContextCurrent can succeed; before this it returns false.
    MainDeviceContext = &deviceContext;
    MainGLContext = &renderingContext;

    step("DragAcceptFiles");
    Platform::DragAcceptFiles(window, Platform::TRUE);

    step("Core::Init");
    Core core;
    Core::Provide(&core);
    core.Init();

    step("MemoryManager");
    MemoryManager memory(MEMORY_POOL_BYTES);
    MemoryManager::SetInstance(&memory);

    step("CreateResourceManagers");
    CreateResourceFileinfoManager();
    CreateResourceManagers();
    PreloadStartupAssets();

    step("SetWindowIcon");
    SetWindowIcon(window, GetGameIconPath().c_str());

    step("GameTagList::Load");
    GameTagList::SetInstance(std::make_unique<GameTagList>());
    GameTagList::Get()->Load();

    step("GameSceneManager");
    // The manager starts on a placeholder scene whose two callbacks do nothing; the splash screen
    // is loaded further down, once input, audio and graphics are ready.
    GameSceneManager scenes(GameScene([] {}, [] {}, "Default Scene"));
    GameSceneManager::SetInstance(&scenes);

    step("CreateInputDevices");
    CreateInputDevices();

    step("AudioEngine::Init");
    AudioEngine audio;
    AudioEngine::SetInstance(&audio);
    audio.Init();

    step("EnableWindowFocusPause");
    EnableWindowFocusPause();

    step("LoadGraphicsEssentials");
    LoadGraphicsEssentials(TEXTURE_MODE_NORMAL);

    step("LoadSplashScreenScene");
    LoadSplashScreenScene();

    step("Core::SetWorldFlags");
    core.SetWorldFlags(0, false, false, true);

    Platform::MSG message{};
    bool quitByMessage = false;
    int quitParameter = 0;
    // Counts presented frames across all scene passes, separately from FrameTimer. It rises only
    // after the last hook of a frame, so onPumped, onUpdate, onRendered and onPresented all
    // receive 0 for the first frame, then all receive 1.
    std::uint64_t frameNumber = 0;
    ScreenshotTaker screenshots(settings.screenWidth, settings.screenHeight);

    GameLoop::FrameSteps frame;
    frame.timeFrames = true;
    frame.pumpMessages = [&] {
        // Empties the queue in each frame. The null window handle accepts messages for every
        // window of this thread as well as messages posted to the thread itself.
        while (Platform::PeekMessageW(&message, nullptr, 0, 0, Platform::PM_REMOVE))
        {
            if (message.message == Platform::WM_QUIT)
            {
                quitByMessage = true;
                quitParameter = static_cast<int>(message.wParam);
                // Draining goes on after WM_QUIT; the request takes effect when RunFrame checks it
                // right after this step, so that frame is neither updated nor rendered.
                scenes.RequestQuit();
            }
            Platform::TranslateMessage(&message);
            Platform::DispatchMessageW(&message);
        }
        if (hooks.onPumped)
            hooks.onPumped(frameNumber);
    };
    frame.beforeUpdate = [&] {
        if (hooks.onUpdate)
            hooks.onUpdate(frameNumber);
    };
    frame.afterRender = [&] {
        // Runs before the swap, because the back buffer's contents can no longer be relied on
        // after it.
        screenshots.AfterRender();
        if (hooks.onRendered)
            hooks.onRendered(frameNumber);
    };
    frame.present = [&] {
        Platform::SwapBuffers(deviceContext);
        if (hooks.onPresented)
            hooks.onPresented(frameNumber);
        ++frameNumber;
    };

    // ---- Outer scene loop ----
    while (!scenes.IsQuitRequested())
    {
        // An empty hook is passed as null, which makes BeginScenePass start the regular asset
        // loader instead of calling an empty function. The pointer stays valid because hooks
        // outlives the loop.
        GameLoop::BeginScenePass(scenes, hooks.assetLoader ? &hooks.assetLoader : nullptr);
        GameLoop::RunFrameLoop(scenes, core, frame);
        // Runs for every reason the frame loop can stop, a quit included, since the quit test
        // comes only at the top of the loop.
        GameLoop::EndScenePass(scenes);
    }

    // ---- Shut-down ----
    // Loader threads use the managers and the context: they end before either goes.
    step("WaitForBackgroundJobs");
    WaitForBackgroundJobs();

    step("MakeContextCurrent");
    {
        // After the window was closed its context is gone with it: failing here is expected.
        GLContextLock lock;
        // The last pass may have left no context current while loading was active. The lock ends
        // with this block but the context stays current on this thread, ready for the OpenGL
        // resources released below.
        GameLoop::MakeContextCurrent();
    }

    step("DragAcceptFiles");
    Platform::DragAcceptFiles(window, Platform::FALSE);

    step("GameTagList::Save");
    if (GameTagList* tags = GameTagList::Get())
    {
        // Saving after a failed load would replace the user's file with a list that never held its
        // contents.
        if (tags->CanSaveOverFile())
            tags->Save();
        else
            Debug::Diagnostic(SOURCE, std::string("The tag file \"") + GameTagList::TAGS_FILE +
                                          "\" could not be read at start-up; it is left as it is.");
    }

    step("DestroyInputDevices");
    DestroyInputDevices();

    step("ShutdownResourceManagers");
    ShutdownResourceManagers();

    step("Core::Shutdown");
    core.Shutdown();

    step("EventHandlerMap::Clear");
    globalBus.Clear();

    step("EditorHub::Cleanup");
    hub.Cleanup();

    step("DisableWindowFocusPause");
    DisableWindowFocusPause();

    step("MemoryManager::CleanUp");
    memory.CleanUp();

    step("AudioEngine::Shutdown");
    audio.Shutdown();

    step("ReleaseDebugConsole");
    ReleaseDebugConsole();

    step("DestroyGameWindow");
    // The renderers' buffers go while the context may still be current.
    LightMapQuad::SetInstance(nullptr);
    LightRenderer::SetInstance(nullptr);
    Renderer2D::SetInstance(nullptr);
    // Unpublished before the window is destroyed, so that ContextPublished reports false instead
    // of exposing handles that are about to go.
    MainDeviceContext = nullptr;
    MainGLContext = nullptr;
    DestroyGameWindow(window, deviceContext, renderingContext);

    // A WM_QUIT message carries the exit code in wParam, so PostQuitMessage(3) makes the program
    // return 3. A quit requested through the scene manager alone returns 0.
    const int exitCode = quitByMessage ? quitParameter : 0;

    // The frame's objects end in reverse order; their globals must not outlive them.
    AudioEngine::SetInstance(nullptr);
    GameSceneManager::SetInstance(nullptr);
    MemoryManager::SetInstance(nullptr);
    Core::Provide(nullptr);
    EventHandlerMap::SetGlobal(nullptr);
    EditorHub::SetInstance(nullptr);
    g_WindowSettings = nullptr;
    // The tag list was handed over as a unique_ptr, unlike the stack objects above, whose pointers
    // are merely cleared.
    GameTagList::SetInstance(nullptr);
    // The window class and SDL go too, so the program can run again in one process (tests).
    Platform::ShutdownPlatform();
    step("Exit");
    return exitCode;
}
