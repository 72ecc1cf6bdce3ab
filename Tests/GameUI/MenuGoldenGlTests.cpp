// The built menu scenes on screen: the title screen, the main menu with Options highlighted, the
// options page with its knobs at 0.2, 0.6 and 1.0, and the pause book open over a small level.
// Each runs through the program's frame steps on a copy of the assembled tree, with every texture
// and font of the tree loaded, and is compared with a golden image; a failing run saves the frame
// it got. BREVITANE_UPDATE_GOLDEN=1 rewrites the golden images from the frames.

#include "Architecture/ECS/Core.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/GameGUI.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/TimelineResourceManager.h"
#include "Platform/Window.h"
#include "Tools/ContentDescription/ContentDescription.h"
#include "WinFramework/InputManager.h"

#include "Support/GameCopy.h"
#include "Support/GoldenImage.h"
#include "Support/InputReplayDriver.h"
#include "Support/SceneFrameDriver.h"
#include "Support/SceneRenderFixture.h"
#include "Support/ScriptHost.h"
#include "Support/SoundFixtures.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
    namespace fs = std::filesystem;

    constexpr std::uint8_t KEY_ESC = 27, KEY_SPACE = 32, KEY_DOWN = 40;
    // Long frames, since each is drawn in full: after SETTLE of them every 0.3 s tween of a step
    // has ended.
    constexpr double FRAME_SECONDS = 0.1;
    constexpr int SETTLE = 6;

    // A still level for the book to open over: a picture, the level manager that loads the pause
    // overlay, and a director with two of five totems for the book's progress label.
    const char* const LEVEL = R"({
    "Scene": "BookStage.scene",
    "Game World": "Book Stage",
    "Entities": [
        {"Use": "CameraAndLight", "With": {"background": [0.2, 0.35, 0.3, 1.0]}},
        {"Name": "Picture", "cTransform": {"Position": [0.0, 0.0, 1.0]},
         "cSprite": {"Texture Name": "Cutscene2_Panel.DDS", "Dimensions": [960, 540], "Layer": 1}},
        {"Name": "Level Manager", "Scripts": ["GameLevelManagerScript"]},
        {"Name": "Episode_LevelDirector_Prefab", "cEpisodeLevelDirector": {"collectedTotemCount": 2, "winTotemCount": 5}}
    ]
})";

    class MenuGolden : public TestSupport::SceneRenderFixture
    {
    protected:
        void SetUp() override
        {
            SceneRenderFixture::SetUp();
            if (HasFatalFailure())
                return;
            ResourceFileinfoManager::SetInstance(&_index);
            _index.ScanAssetTree();
            TimelineResourceManager::SetInstance(&_timelines);
            for (const auto& entry : fs::recursive_directory_iterator(_copy.Assets()))
            {
                const std::string name = entry.path().filename().string();
                const std::string extension = entry.path().extension().string();
                if (extension == ".DDS" || extension == ".png")
                    _textures.Load(name.c_str(), entry.path().string().c_str());
                else if (extension == ".ttf")
                    _fonts.RegisterFontFile(name, entry.path().string());
                else if (extension == ".timeline")
                    if (const FileInfo* info = _index.FindEntry(name))
                        _timelines.LoadFiles({info});
            }
            _audio.Init();
            AudioEngine::SetInstance(&_audio);
            _scenes = std::make_unique<GameSceneManager>(GameScene([] {}, [] {}, "Default Scene"));
            GameSceneManager::SetInstance(_scenes.get());
        }

        void TearDown() override
        {
            if (_ecs)
                _ecs->core.Shutdown();
            _input.reset();
            _driver.reset();
            GameSceneManager::SetInstance(nullptr);
            _scenes.reset();
            Platform::ShutdownPlatform();
            AudioEngine::SetInstance(nullptr);
            _audio.Shutdown();
            TimelineResourceManager::SetInstance(nullptr);
            ResourceFileinfoManager::SetInstance(nullptr);
            SceneRenderFixture::TearDown();
        }

        // Registers the copy's scenes and makes the named one current, as a change does.
        void Start(const std::string& scene)
        {
            for (const auto& entry : fs::directory_iterator(_copy.Assets() / "Scene"))
                _scenes->RegisterSceneFile(_index.GetRootPath() + "Scene\\" + entry.path().filename().string());
            _driver = std::make_unique<TestSupport::SceneFrameDriver>(*_scenes, _ecs->core);
            ASSERT_TRUE(_scenes->ChangeScene(scene));
            _driver->EndScenePass();
            _driver->BeginScenePass();
            _input = std::make_unique<TestSupport::InputReplayDriver>(*_driver, FRAME_SECONDS);
        }

        // A press of the key, then frames more frames.
        void Press(std::uint8_t key, int frames = 0)
        {
            _input->PressKey(key);
            _input->RunFrames(frames);
        }

        // The last frame drawn against Tests/GameUI/Golden/<name>.png.
        void ExpectGolden(const std::string& name)
        {
            glFinish();
            const std::string golden = std::string(TESTS_SOURCE_DIR) + "GameUI/Golden/" + name + ".png";
            bool written = false;
            EXPECT_TRUE(TestSupport::MatchesGolden(golden, "MenuGolden_" + name, _settings.screenWidth,
                                                   _settings.screenHeight, written))
                << name;
            _written = _written || written;
        }

        TestSupport::GameCopy _copy;
        ResourceFileinfoManager _index{_copy.Assets().string() + "/"};
        TimelineResourceManager _timelines;
        TestSupport::OfflineSound _offline;
        AudioEngine _audio;
        TestSupport::ScriptRegistryScope _scripts;
        std::unique_ptr<GameSceneManager> _scenes;
        std::unique_ptr<TestSupport::SceneFrameDriver> _driver;
        std::unique_ptr<TestSupport::InputReplayDriver> _input;
        bool _written = false;
    };
}

TEST_F(MenuGolden, TitleScreenMainMenuAndOptionsPage)
{
    Start("MainMenu.scene");
    _input->RunFrames(SETTLE);
    ExpectGolden("TitleScreen");

    Press(KEY_SPACE, SETTLE);
    Press(KEY_DOWN);
    Press(KEY_DOWN, SETTLE);
    ASSERT_EQ(GameGUI::Get()->_gameMenu.current, 2);
    ExpectGolden("MainMenuOptionsHighlighted");

    // The page places its knobs from the volumes when it opens.
    _audio._bgmVolume = 0.2f;
    _audio._sfxVolume = 0.6f;
    _audio._narrationVolume = 1.0f;
    Press(KEY_SPACE, SETTLE);
    ASSERT_TRUE(GameGUI::Get()->IsOptionsMenuActive());
    ExpectGolden("OptionsPage");
    if (_written)
        GTEST_SKIP() << "golden images written";
}

TEST_F(MenuGolden, PauseBookOpenOverALevel)
{
    World& world = _ecs->WorldAt(0);
    ContentDescription::Options options;
    options.templateFolder = fs::path(TESTS_SOURCE_DIR) / ".." / "Assets" / "Content" / "Templates";
    options.isScript = [](const std::string&) { return true; };
    // Written without the registry, so that building the file starts none of its scripts.
    CPPScriptResourceManager::SetInstance(nullptr);
    ASSERT_TRUE(ContentDescription::ReadText(world, LEVEL, "BookStage.json", options).ok);
    ASSERT_TRUE(ContentDescription::WriteScene(world, _copy.Assets() / "Scene" / "BookStage.scene"));
    _ecs->core.DestroyAllEntities();
    CPPScriptResourceManager::SetInstance(&_scripts.registry);

    Start("BookStage.scene");
    ASSERT_TRUE(_scenes->IsOverlaySceneActive(COMMON_PAUSE_SCREEN));
    _input->RunFrames(2);
    Press(KEY_ESC, SETTLE);
    ASSERT_TRUE(_ecs->core.GetWorld(1)->GetSystemManager().GetSystem<GameGUI>()->IsPauseMenuActive());
    ExpectGolden("PauseBook");
    if (_written)
        GTEST_SKIP() << "golden image written";
}
