// The program as a whole, on fresh copies of the assembled sample content: start-up and
// shut-down order, the frame loop's reaction to the game's requests, load mode 1, bad content,
// and the real executable under the display.

#include "Architecture/ECS/Core.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/GameSceneManager/SceneAssetPaths.h"
#include "Platform/Window.h"
#include "Support/GameCopy.h"
#include "Support/GameWindowFixture.h"
#include "Tools/ContentBuilder/ContentImages.h"
#include "WinFramework/GLContextGlobals.h"
#include "WinFramework/GameProgram.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace TestSupport;

namespace
{
    struct FrameRecord
    {
        std::uint64_t frame = 0;
        std::int32_t sceneIndex = 0;
    };

    // Runs the game in this process on a fresh content copy; the hooks see every step.
    class GameProgramTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(RequireDisplay());
            ASSERT_FALSE(GameCopy::BuiltGameRoot().empty()) << "The content tree was not built.";
        }

        int Run(const GameProgramHooks& hooks)
        {
            WorkingFolder folder(_game.RunFolder());
            return RunGame(Platform::GetModuleHandleW(nullptr), Platform::SW_SHOW, hooks);
        }

        static std::int32_t SceneIndex() { return GameSceneManager::Get()->GetCurrentSceneIndex(); }
        static std::size_t WorldEntityCount() { return Core::Get().GetWorld(0)->GetLivingEntities().size(); }

        GameCopy _game;
    };

    std::string ReadText(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
}

TEST_F(GameProgramTest, StartsUpAndShutsDownInOrderAndAGameQuitFinishesItsFrame)
{
    std::vector<std::string> steps;
    std::vector<std::uint64_t> pumped;
    std::vector<FrameRecord> presented;
    GameProgramHooks hooks;
    hooks.onStep = [&](const std::string& step) { steps.push_back(step); };
    hooks.onPumped = [&](std::uint64_t frame) { pumped.push_back(frame); };
    hooks.onUpdate = [&](std::uint64_t frame) {
        if (frame == 4)
            GameSceneManager::Get()->RequestQuit();
        std::cout << "scene " << SceneIndex() << " entities " << WorldEntityCount() << " path " << GameSceneManager::Get()->GetCurrentScenePath(true) << std::endl;
    };
    hooks.onPresented = [&](std::uint64_t frame) { presented.push_back({frame, SceneIndex()}); };

    EXPECT_EQ(Run(hooks), 0);

    const std::vector<std::string> expected = {
        "FrameTimer::Init", "LoadGameConfig", "WindowSettings", "CreateGameWindow", "CreateDebugConsole",
        "SetBorderlessFullscreen", "InitGlew", "ShowWindow", "EditorHub", "EditorLink::SubscribeEditorRequests",
        "Renderer2D", "MainGLContext", "DragAcceptFiles", "Core::Init", "MemoryManager", "CreateResourceManagers",
        "SetWindowIcon", "GameTagList::Load", "GameSceneManager", "CreateInputDevices", "AudioEngine::Init",
        "EnableWindowFocusPause", "LoadGraphicsEssentials", "LoadSplashScreenScene", "Core::SetWorldFlags",
        // shut-down
        "WaitForBackgroundJobs", "MakeContextCurrent", "DragAcceptFiles", "GameTagList::Save",
        "DestroyInputDevices", "ShutdownResourceManagers", "Core::Shutdown", "EventHandlerMap::Clear",
        "EditorHub::Cleanup", "DisableWindowFocusPause", "MemoryManager::CleanUp", "AudioEngine::Shutdown",
        "ReleaseDebugConsole", "DestroyGameWindow", "Exit"};
    EXPECT_EQ(steps, expected);
    // The frame of the request is drawn; the next one stops right after its pump.
    EXPECT_EQ(pumped, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(presented.size(), 5u);
    EXPECT_EQ(presented.back().frame, 4u);
    for (const FrameRecord& record : presented)
        EXPECT_EQ(record.sceneIndex, COMMON_SPLASH_SCREEN) << "frame " << record.frame;
}
