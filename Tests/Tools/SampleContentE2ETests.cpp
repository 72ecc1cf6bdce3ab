// The assembled sample content: built twice it gives the same bytes, every name it holds
// resolves to a file of the tree, the cut-scenes and the end credits move on by themselves, and
// the pause overlay fills its controller, and the title scene plays through its menus.

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cTimeline.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/GameGUI.h"
#include "GameSystems/GameGUIPause.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/TimelineResourceManager.h"
#include "WinFramework/InputManager.h"
#include "Platform/Window.h"
#include "Scripting/SceneChainScripts.h"
#include "Support/ContentBuild.h"
#include "Support/ContentResolution.h"
#include "Support/FakeClock.h"
#include "Support/GameCopy.h"
#include "Support/HeadlessCore.h"
#include "Support/InputReplayDriver.h"
#include "Support/SceneFrameDriver.h"
#include "Support/ScriptHost.h"
#include "Support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

using namespace TestSupport;

namespace
{
    namespace fs = std::filesystem;

    // The story scenes this content builds, each with its switch timeline.
    const char* const STORY_SCENES[] = {"Cutscene1", "Cutscene2", "Cutscene3", "Cutscene4", "EndCredits"};
}

TEST(SampleContentBuild, TwoBuildsGiveByteIdenticalTreesWithEveryStorySceneAndItsTimeline)
{
    TempDir dir;
    ASSERT_EQ(RunContentBuilder(BREVITANE_ASSETS_SOURCE, dir.Path() / "A", dir.Path() / "a.log"), 0)
        << TempDir::ReadFile(dir.Path() / "a.log");
    ASSERT_EQ(RunContentBuilder(BREVITANE_ASSETS_SOURCE, dir.Path() / "B", dir.Path() / "b.log"), 0);
    const auto a = TreeFiles(dir.Path() / "A");
    EXPECT_TRUE(a == TreeFiles(dir.Path() / "B"));
    for (const char* stem : STORY_SCENES)
    {
        EXPECT_EQ(a.count(std::string("Scene/") + stem + ".scene"), 1u) << stem;
        EXPECT_EQ(a.count(std::string("Timelines/") + stem + "Switch.timeline"), 1u) << stem;
    }
    EXPECT_EQ(a.count("Scene/WinScreen.scene"), 1u);
    EXPECT_EQ(a.count("Scene/PauseScreen.scene"), 1u);
    EXPECT_EQ(a.count("Timelines/BookOpen.timeline"), 1u);
}

TEST(SampleContentTree, EveryNamedAssetAndSoundFileExists)
{
    const fs::path root = GameCopy::BuiltGameRoot() / "Assets";
    ASSERT_TRUE(fs::is_directory(root)) << root;
    const std::vector<std::string> unresolved = UnresolvedContentNames(root);
    std::string listed;
    for (const std::string& line : unresolved)
        listed += line + "\n";
    EXPECT_TRUE(unresolved.empty()) << listed;
}

// The check itself, on a tree with one name of each kind missing and one ".dds" fallback.
TEST(SampleContentTree, TheCheckNamesEachMissingFile)
{
    TempDir dir;
    dir.WriteFile("Sprites/Here.DDS", "x");
    dir.WriteFile("Audio/Here.wav", "x");
    dir.WriteFile("AudioMetaData/Good.audio", R"({"Audio Name": "Here.wav"})");
    dir.WriteFile("AudioMetaData/Bad.audio", R"({"Audio Name": "Gone.wav"})");
    dir.WriteFile("Scene/A.scene", R"({"E": [{"Texture Name": "Here.dds"}, {"Texture Name": "Gone.DDS"},
                                          {"Timeline Name": "Gone.timeline"}, {"Audio Name": "Good.audio"}]})");
    dir.WriteFile("Dialog/Talk.dialog", "Hello there Good.audio\nAgain Missing.audio\n");
    const std::vector<std::string> unresolved = UnresolvedContentNames(dir.Path());
    const std::vector<std::string> expected = {"Scene/A.scene: Gone.DDS", "Scene/A.scene: Gone.timeline",
                                               "Dialog/Talk.dialog: Missing.audio", "AudioMetaData/Bad.audio: no sound file Gone.wav"};
    for (const std::string& line : expected)
        EXPECT_NE(std::find(unresolved.begin(), unresolved.end(), line), unresolved.end()) << line;
    EXPECT_EQ(unresolved.size(), expected.size());
}

namespace
{
    // The real tree's scenes and timelines, a scene manager on its scene list, the game's
    // scripts, and the frame driver at 1/60 s.
    class SampleContentRun : public ::testing::Test
    {
    protected:
        SampleContentRun()
        {
            PendingCommonScene = COMMON_CUTSCENE_1;
            CommonSceneChangeDeferred = false;
            ResourceFileinfoManager::SetInstance(&index);
            index.ScanAssetTree();
            TimelineResourceManager::SetInstance(&timelines);
            for (const auto& entry : fs::directory_iterator(copy.Assets() / "Timelines"))
                if (const FileInfo* info = index.FindEntry(entry.path().filename().string()))
                    timelines.LoadFiles({info});
            // The levels are not part of this content yet: a still scene stands in for each.
            for (const char* listed : {"Village.scene", "CaveColumn2.scene", "UndergroundL1.scene",
                                              "EndingLevel.scene"})
                if (!fs::exists(copy.Assets() / "Scene" / listed))
                    fs::copy_file(copy.Assets() / "Scene" / "WinScreen.scene", copy.Assets() / "Scene" / listed);
            scenes = std::make_unique<GameSceneManager>(GameScene([] {}, [] {}, "Default Scene"));
            GameSceneManager::SetInstance(scenes.get());
            for (const auto& entry : fs::directory_iterator(copy.Assets() / "Scene"))
                scenes->RegisterSceneFile(index.GetRootPath() + "Scene\\" + entry.path().filename().string());
            driver = std::make_unique<SceneFrameDriver>(*scenes, ecs.core);
        }
        ~SampleContentRun() override
        {
            ecs.core.Shutdown();
            driver.reset();
            GameSceneManager::SetInstance(nullptr);
            scenes.reset();
            TimelineResourceManager::SetInstance(nullptr);
            ResourceFileinfoManager::SetInstance(nullptr);
            PendingCommonScene = COMMON_CUTSCENE_1;
            CommonSceneChangeDeferred = false;
        }

        // The frame time each update reads.
        void Tick(int)
        {
            FrameTimer::StartFrame();
            clock.Advance(1);
            FrameTimer::EndFrame();
        }

        // One tick a frame: every frame lasts 1/60 s.
        FakeClock clock{60};
        GameCopy copy;
        ResourceFileinfoManager index{copy.Assets().string() + "/"};
        TimelineResourceManager timelines;
        HeadlessCore ecs;
        std::unique_ptr<GameSceneManager> scenes;
        std::unique_ptr<SceneFrameDriver> driver;
        ScriptRegistryScope scripts;
    };
}

// Each story scene runs on its own: no input, the timeline's key turns the switch on, and the
// scene asks for its successor within two frames of the key.
TEST_F(SampleContentRun, EachCutsceneAndTheCreditsRequestTheirSuccessorByThemselves)
{
    struct Case
    {
        const char* stem;
        std::int32_t index;
        std::int32_t successor;
    };
    const Case cases[] = {
        {"Cutscene1", COMMON_CUTSCENE_1, COMMON_LEVEL_1_VILLAGE}, {"Cutscene2", COMMON_CUTSCENE_2, COMMON_LEVEL_2_CAVE_COLUMN},
        {"Cutscene3", COMMON_CUTSCENE_3, COMMON_LEVEL_3_UG},      {"Cutscene4", COMMON_CUTSCENE_4, COMMON_END_CREDITS},
        {"EndCredits", COMMON_END_CREDITS, COMMON_MAIN_MENU},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stem);
        const TimelineData* record = timelines.GetTimeline(std::string(c.stem) + "Switch.timeline");
        ASSERT_NE(record, nullptr);
        ASSERT_FALSE(record->frameTimings.empty());
        const int keyFrame = static_cast<int>(std::lround(record->frameTimings.back() * 60.0f));

        ASSERT_TRUE(scenes->ChangeScene(std::string(c.stem) + ".scene"));
        driver->EndScenePass();
        driver->BeginScenePass();
        ASSERT_EQ(scenes->GetCurrentSceneIndex(), c.index);
        testing::internal::CaptureStdout();
        const int frames = driver->RunFrames(keyFrame + 10, [this](int frame) { Tick(frame); });
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no diagnostic while the scene plays";
        EXPECT_GE(frames, keyFrame - 1);
        EXPECT_LE(frames, keyFrame + 2);
        EXPECT_EQ(PendingCommonScene, c.successor);
        driver->EndScenePass();
        EXPECT_EQ(scenes->GetCurrentSceneIndex(), c.successor);
        driver->BeginScenePass();
    }
}

// The pause overlay over a still scene: its controller fills every named slot, each with what the book
// needs of it, and the book's timeline is bound but stopped until an opening starts it.
TEST_F(SampleContentRun, ThePauseScreenFillsEverySlotOfItsController)
{
    ASSERT_TRUE(scenes->ChangeScene("WinScreen.scene"));
    driver->EndScenePass();
    driver->BeginScenePass();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(scenes->LoadOverlayScene("PauseScreen.scene", false));
    driver->RunFrames(2, [this](int frame) { Tick(frame); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no diagnostic";

    WorldScope overlay(1);
    Core& core = ecs.core;
    const cPauseMenuUiController* controller =
        core.GetComponent<cPauseMenuUiController>(core.FindEntityByName("PausedMenuUIController"));
    ASSERT_NE(controller, nullptr);
    const auto& names = PauseBook::SlotNames();
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const Entity slot = controller->handles[i].handleID;
        if (names[i][0] == '\0')
        {
            EXPECT_EQ(slot, 0u) << "unused slot " << i;
            continue;
        }
        SCOPED_TRACE(names[i]);
        ASSERT_NE(slot, 0u);
        EXPECT_EQ(slot, core.FindEntityByName(names[i]));
        if (std::string(names[i]) == "ButtonsAudio")
            EXPECT_NE(core.GetComponent<cAudioSource>(slot), nullptr);
        else
            EXPECT_NE(core.GetComponent<cUiLogic>(slot), nullptr);
    }

    const Entity book = core.FindEntityByName("Book");
    const cTimeline* timeline = core.GetComponent<cTimeline>(book);
    ASSERT_NE(timeline, nullptr);
    EXPECT_FALSE(timeline->isPlaying);
    ASSERT_EQ(timeline->timelineNames, std::vector<std::string>{"BookOpen.timeline"});
    EXPECT_NE(timeline->timelineRecords[0], nullptr);
    EXPECT_EQ(core.GetComponent<cRectTransform>(book)->Rotation, 0.0f) << "nothing moves before an opening";
    const cAudioSource* open = core.GetComponent<cAudioSource>(core.FindEntityByName("BookOpenAudio"));
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->isPlaying);
    // The totem count is written into the progress group's label once a level director exists.
    EXPECT_NE(core.GetComponent<cLabel>(core.FindEntityByName("BookProgressGroup")), nullptr);
}

namespace
{
    // The title scene of the real tree played by key presses: the sound layer mixes offline, and
    // every frame lasts 1/60 s on the input driver's clock.
    class MainMenuScenePlay : public SampleContentRun
    {
    protected:
        MainMenuScenePlay()
        {
            audio.Init();
            AudioEngine::SetInstance(&audio);
        }
        ~MainMenuScenePlay() override
        {
            ecs.core.Shutdown();
            input.reset();
            Platform::ShutdownPlatform();
            AudioEngine::SetInstance(nullptr);
            audio.Shutdown();
        }

        // The key goes down in one frame and up in the next; then frames more frames.
        void Press(std::uint8_t key, int frames = 0)
        {
            input->RunFrame([key](int) { InputManager::Get()->UpdateKeyboard(key, KEY_STATE_PRESSED, 0, 0); });
            input->RunFrame([key](int) { InputManager::Get()->UpdateKeyboard(key, KEY_STATE_RELEASED, 0, 0); });
            input->RunFrames(frames);
        }
        const MathLib::Vector4D& Colour(const char* name)
        {
            return ecs.core.GetComponent<cSprite>(ecs.core.FindEntityByName(name))->SpriteColor;
        }
        GameGUI& Menus() { return *GameGUI::Get(); }

        OfflineSound offline;
        AudioEngine audio;
        std::unique_ptr<InputReplayDriver> input;
    };

    constexpr std::uint8_t KEY_SPACE = 32, KEY_LEFT = 37, KEY_RIGHT = 39, KEY_DOWN = 40;
    // A tween of 0.3 s has ended well within this many frames.
    constexpr int SETTLE = 40;
}

// Title, main menu, options with a volume step, credits and the quit Yes/No, each checked on
// the flags of the menu system and on the colours the tween players gave the scene's sprites.
// Standard output is held until the end (failures included) to show that no diagnostic came.
TEST_F(MainMenuScenePlay, TheBuiltTitleScenePlaysFromTitleToQuit)
{
    ASSERT_TRUE(scenes->ChangeScene("MainMenu.scene"));
    driver->EndScenePass();
    driver->BeginScenePass();
    input = std::make_unique<InputReplayDriver>(*driver);
    testing::internal::CaptureStdout();
    input->RunFrames(SETTLE);
    EXPECT_TRUE(Menus()._titleScreen);
    EXPECT_EQ(Colour("TitleScreenGameLogo").w, 1.0f);
    EXPECT_EQ(Colour("StartGameText").w, 0.0f) << "the menu waits for the title's select";

    // Into the main menu: Start Game shown and highlighted, the title faded out.
    Press(KEY_SPACE, SETTLE);
    EXPECT_TRUE(Menus().IsGameMenuActive());
    EXPECT_FALSE(Menus()._titleScreen);
    EXPECT_EQ(Colour("TitleScreenGameLogo").w, 0.0f);
    EXPECT_NEAR(Colour("StartGameText").y, 0.78f, 1e-3f) << "highlighted";
    EXPECT_EQ(Colour("StartGameIcon").w, 1.0f);
    EXPECT_EQ(Colour("OptionsIcon").w, 0.0f);

    // Options: the page shows, Left lowers the music volume from its full start, Back returns.
    Press(KEY_DOWN);
    Press(KEY_DOWN);
    Press(KEY_SPACE, SETTLE);
    EXPECT_TRUE(Menus().IsOptionsMenuActive());
    EXPECT_EQ(Colour("PausedMusicSliderKnob").w, 1.0f);
    EXPECT_EQ(Colour("PausedOptionsText").w, 1.0f);
    const float music = audio._bgmVolume;
    Press(KEY_LEFT, 2);
    EXPECT_LT(audio._bgmVolume, music);
    for (int i = 0; i < 3; ++i)
        Press(KEY_DOWN);
    Press(KEY_SPACE, SETTLE);
    EXPECT_FALSE(Menus().IsOptionsMenuActive());
    EXPECT_TRUE(Menus().IsGameMenuActive());
    EXPECT_EQ(Colour("PausedMusicSliderKnob").w, 0.0f);
    EXPECT_NEAR(Colour("OptionsText").y, 0.78f, 1e-3f) << "back on Options";

    // Credits: page 1, then page 2 on Right.
    Press(KEY_DOWN, SETTLE);
    Press(KEY_SPACE, SETTLE);
    EXPECT_TRUE(Menus().IsCreditsActive());
    EXPECT_EQ(Colour("QOBA_Text").w, 1.0f);
    Press(KEY_RIGHT, SETTLE);
    EXPECT_EQ(Menus()._creditsMenu.page, 2);
    EXPECT_EQ(Colour("QOBA_Text").w, 0.0f);
    EXPECT_EQ(Colour("KEST_Text").w, 1.0f);
    for (int page = 2; page <= 6; ++page)
        Press(KEY_RIGHT, 2);
    EXPECT_FALSE(Menus().IsCreditsActive());
    EXPECT_TRUE(Menus().IsGameMenuActive());

    // Quit Game opens the Yes/No on Yes; Yes quits.
    input->RunFrames(SETTLE);
    Press(KEY_DOWN, SETTLE);
    Press(KEY_SPACE, SETTLE);
    EXPECT_TRUE(Menus().IsQuitMenuActive());
    EXPECT_EQ(Colour("ConfirmationText").w, 1.0f);
    EXPECT_FALSE(scenes->IsQuitRequested());
    Press(KEY_SPACE);
    EXPECT_TRUE(scenes->IsQuitRequested());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("]: "), std::string::npos) << "no diagnostic: " << out;
}
