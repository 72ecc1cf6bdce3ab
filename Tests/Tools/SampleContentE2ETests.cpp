// The assembled sample content: built twice it gives the same bytes, every name it holds
// resolves to a file of the tree, the cut-scenes and the end credits move on by themselves, and
// the pause overlay fills its controller, and the title scene plays through its menus.

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cTimeline.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/GameGUI.h"
#include "GameSystems/GameGUIPause.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/TimelineResourceManager.h"
#include "WinFramework/InputManager.h"
#include "Platform/Window.h"
#include "Scripting/SceneChainScripts.h"
#include "Support/AssertionWatch.h"
#include "Support/ContentBuild.h"
#include "Support/ContentResolution.h"
#include "Support/FakeClock.h"
#include "Support/GameCopy.h"
#include "Support/HeadlessCore.h"
#include "Support/InputReplayDriver.h"
#include "Support/SceneFrameDriver.h"
#include "Support/ScriptHost.h"
#include "Support/SoundFixtures.h"
#include "Tools/ContentDescription/ContentNames.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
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

// The camera's zoom scales depth as well, so a world quad shows only while |z| x zoom <= 1, and
// the renderer draws higher layers first. Each built level keeps its world at depths its camera's
// starting zoom shows, the player in front of the ground and the closing fade in front of both.
TEST(SampleContentTree, EveryLevelKeepsItsWorldInViewAndItsLayersInOrder)
{
    const fs::path scenes = GameCopy::BuiltGameRoot() / "Assets" / "Scene";
    for (const char* level : {"Village.scene", "CaveColumn2.scene", "UndergroundL1.scene", "EndingLevel.scene"})
    {
        SCOPED_TRACE(level);
        std::ifstream in(scenes / level);
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document scene;
        ASSERT_FALSE(scene.Parse(text.str().c_str()).HasParseError());
        const rapidjson::Value& contents = scene["Contents"];
        float zoom = 0.0f;
        std::map<std::string, int> layers;
        for (auto entity = contents.MemberBegin(); entity != contents.MemberEnd(); ++entity)
        {
            const rapidjson::Value& e = entity->value;
            const std::string name = e["class cEntityInfo"]["Entity Name"].GetString();
            if (e.HasMember("class cCamera"))
                zoom = e["class cCamera"]["Orthographic Size"].GetFloat();
            const bool drawn = e.HasMember("class cSprite") || e.HasMember("class cDynamicBackground");
            if (drawn && e.HasMember("class cTransform"))
            {
                if (e.HasMember("class cSprite"))
                    layers[name] = e["class cSprite"]["Layer"].GetInt();
                // Sprites are drawn at their own depth under their parent's plane matrix.
                const float z = e["class cTransform"]["Position"][2].GetFloat();
                EXPECT_LE(std::fabs(z) * std::max(zoom, 1.0f), 1.0f) << name << " at depth " << z;
            }
        }
        ASSERT_GT(zoom, 0.0f) << "the level has a camera";
        const std::string ground = layers.count("VillageGround") ? "VillageGround"
                                   : layers.count("CaveFloor1")  ? "CaveFloor1"
                                   : layers.count("UGFloor")     ? "UGFloor"
                                                                 : "Floor";
        ASSERT_EQ(layers.count(ground), 1u);
        EXPECT_LT(layers["PlayerZuz"], layers[ground]) << "the player is drawn in front of the ground";
        for (const auto& [name, layer] : layers)
            if (name != "FadeToBlack")
                EXPECT_LE(layers["FadeToBlack"], layer) << "the closing fade covers " << name;
    }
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
    struct BuildOutcome
    {
        int code = 0;
        bool wroteNothing = false;
        std::string log;
    };

    // The builder on the real templates and a single description, fileName holding text.
    BuildOutcome BuildOneDescription(const std::string& fileName, const std::string& text)
    {
        TempDir dir;
        const fs::path source = dir.Path() / "Assets";
        fs::create_directories(source / "Content");
        fs::copy(fs::path(BREVITANE_ASSETS_SOURCE) / "Content" / "Templates", source / "Content" / "Templates");
        dir.WriteFile("Assets/Content/" + fileName, text);
        const fs::path out = dir.Path() / "Out";
        BuildOutcome outcome;
        outcome.code = RunContentBuilder(source, out, dir.Path() / "build.log");
        outcome.wroteNothing = !fs::exists(out) && !fs::exists(out.string() + ".assembling");
        outcome.log = TempDir::ReadFile(dir.Path() / "build.log");
        return outcome;
    }

    struct RefusalCase
    {
        const char* what;
        const char* text;
        const char* place;   // the file and line the refusal names
        const char* message; // a part of its line
    };

    void ExpectRefused(const RefusalCase& c)
    {
        SCOPED_TRACE(c.what);
        const BuildOutcome outcome = BuildOneDescription("Bad.json", c.text);
        EXPECT_NE(outcome.code, 0);
        EXPECT_TRUE(outcome.wroteNothing);
        bool named = false;
        std::istringstream lines(outcome.log);
        for (std::string line; std::getline(lines, line);)
            named |= line.find(c.place) != std::string::npos && line.find(c.message) != std::string::npos;
        EXPECT_TRUE(named) << outcome.log;
    }
}

// Each fault of a description stops the build with a line naming its file and line; no tree is
// written, so the last good tree stays in place.
TEST(SampleContentRefusal, EachBadDescriptionIsRefusedWithItsFileAndLine)
{
    const RefusalCase cases[] = {
        {"unknown component", R"({"Scene": "Bad.scene", "Entities": [
            {"Name": "A", "cWobble": {}}]})",
         "Bad.json:2", "unknown component \"cWobble\""},
        {"unknown field", R"({"Scene": "Bad.scene", "Entities": [
            {"Name": "A",
             "cTransform": {"Wobble": 1}}]})",
         "Bad.json:3", "unknown member \"Wobble\""},
        {"wrong type", R"({"Scene": "Bad.scene", "Entities": [
            {"Name": "A", "cTransform": {"Position": "up"}}]})",
         "Bad.json:2", "Position"},
        {"a texture the content lacks", R"({"Scene": "Bad.scene", "Entities": [
            {"Name": "A", "cTransform": {},
             "cSprite": {"Texture Name": "Nowhere.DDS"}}]})",
         "Bad.json:3", "Nowhere.DDS"},
        {"a looked-up name twice", R"({"Scene": "Splash_Screen.scene", "Entities": [
            {"Use": "SplashLogo", "With": {"name": "Corvane", "texture": "CorvaneLogo.DDS", "at": [0, 0, 1]}},
            {"Use": "SplashLogo", "With": {"name": "CorvaneCopyright", "texture": "CorvaneCopyrightText.DDS", "at": [0, 0, 1]}},
            {"Use": "SplashLogo", "With": {"name": "Corvane", "texture": "CorvaneLogo.DDS", "at": [0, 1, 1]}},
            {"Name": "Vell Kora", "cRectTransform": {}, "cSprite": {"Texture Name": "UI_KVRLogo_1.DDS"}, "cAnimation": {},
             "cUiLogic": {}},
            {"Use": "SplashLogo", "With": {"name": "FMOD", "texture": "MadeWithFMOD.DDS", "at": [0, 0, 1]}},
            {"Name": "Manager", "Scripts": ["SplashScreenScript"]}]})",
         "Bad.json:4", "a second entity named \"Corvane\""},
        {"the loading icon not second", R"({"Scene": "LoadingScreenScene.scene", "Entities": [
            {"Name": "Game Camera Entity", "cTransform": {}, "cCamera": {}},
            {"Name": "Loading Text", "cTransform": {}, "cLabel": {}, "Scripts": ["LoadingScreenPercentage"]},
            {"Name": "Running Zuz", "cTransform": {}, "cSprite": {"Texture Name": "SS_Zuz_Run-WHITE2.DDS"},
             "cAnimation": {}}]})",
         "Bad.json:3", "the second entity must be the loading icon"},
    };
    for (const RefusalCase& c : cases)
        ExpectRefused(c);
}

namespace
{
    // A level with everything the refusal looks for; each case takes one thing out of it.
    std::string Level(const std::string& player, const std::string& fadeName, const std::string& exit)
    {
        return R"({"Scene": "Village.scene", "Entities": [
            {"Name": "Game Camera Entity", "cTransform": {}, "cCamera": {}, "Scripts": ["CameraSmoothDamp"]},
            {"Name": "ZuzLevelUpRoom", "cTransform": {}, "cRoom": {}},
            {"Name": ")" + player + R"(", "cTransform": {}, "cRigidBody": {}, "cCollider": {}, "cPlayerAttribute": {},
             "Scripts": ["PlayerMovementScript"]},
            {"Name": "Episode_LevelDirector_Prefab", "cEpisodeLevelDirector": {"playerName": "PlayerZuz",
             "totemName": "Totem", "endTriggerName": "EndTrigger", "fadeToBlackName": ")" + fadeName + R"("},
             "Scripts": ["EpisodeLevelScript"]},
            {"Name": "Totem", "cTransform": {}},
            {"Name": "EndTrigger", "cTransform": {}},
            {"Name": "FadeToBlack", "cTransform": {}},
            {"Name": "Level Manager", "Scripts": ["GameLevelManagerScript"]},
            {"Name": "LevelExit", "cTransform": {}, "cTriggerSwitch": {}, "Scripts": ["ContactTriggerScript", ")" +
               exit + R"("]}]})";
    }
}

TEST(LevelContentRefusal, ALevelWithoutItsPlayerADirectorNameOrItsExitIsRefused)
{
    const BuildOutcome whole = BuildOneDescription("Bad.json", Level("PlayerZuz", "FadeToBlack", "SceneTransitionTriggerScript"));
    ASSERT_EQ(whole.code, 0) << whole.log;
    const std::string noPlayer = Level("Zuz", "FadeToBlack", "SceneTransitionTriggerScript");
    const std::string noFade = Level("PlayerZuz", "Nowhere", "SceneTransitionTriggerScript");
    const std::string noExit = Level("PlayerZuz", "FadeToBlack", "ZevScript");
    const RefusalCase cases[] = {
        {"no player", noPlayer.c_str(), "Bad.json", "no entity named \"PlayerZuz\""},
        {"a director name naming nothing", noFade.c_str(), "Bad.json:6",
         "the director's \"fadeToBlackName\" names \"Nowhere\""},
        {"no exit", noExit.c_str(), "Bad.json", "no exit"},
    };
    for (const RefusalCase& c : cases)
        ExpectRefused(c);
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

// Every scene of the tree, levels included as they land, holds the names the code looks up, once
// each (sets excepted) and with what the code reads on them; the loading screens' icon loads as 2.
TEST_F(SampleContentRun, EveryLookedUpNameIsInItsSceneWithWhatTheCodeReads)
{
    World& world = ecs.WorldAt(0);
    // Read only: a level's manager script must not open its overlay in the middle of the read.
    GameSceneManager::SetInstance(nullptr);
    std::vector<std::string> scenesChecked;
    // The built tree's own scenes, not the fixture's stand-ins.
    for (const auto& entry : fs::directory_iterator(GameCopy::BuiltGameRoot() / "Assets" / "Scene"))
    {
        const std::string file = entry.path().filename().string();
        SCOPED_TRACE(file);
        world.DestroyAllEntities();
        ContentNames::ResetSharedNames();
        world.LoadScene(entry.path().string());
        const std::set<Entity> living = world.GetLivingEntities();
        const std::vector<Entity> entities(living.begin(), living.end());
        std::vector<std::string> places;
        for (const Entity entity : entities)
            places.push_back("Scene/" + file + " entity " + std::to_string(entity));
        std::string problems;
        for (const std::string& line : ContentNames::Check(world, file, entities, places, "Scene/" + file))
            problems += line + "\n";
        EXPECT_EQ(problems, "");
        scenesChecked.push_back(file);
    }
    for (const char* loading : {"LoadingScreenScene.scene", "LoadingScreen2.scene"})
    {
        SCOPED_TRACE(loading);
        world.DestroyAllEntities();
        world.LoadScene((copy.Assets() / "Scene" / loading).string());
        ComponentManager& components = world.GetComponentManager();
        EXPECT_NE(components.GetComponent<cSprite>(2), nullptr);
        EXPECT_NE(components.GetComponent<cAnimation>(2), nullptr);
    }
    for (const char* named : {"Splash_Screen.scene", "MainMenu.scene", "LoadingScreenScene.scene"})
        EXPECT_NE(std::find(scenesChecked.begin(), scenesChecked.end(), named), scenesChecked.end()) << named;
    world.DestroyAllEntities();
    GameSceneManager::SetInstance(scenes.get());
}

// The non-level scenes run on their own at 1/60 s with no diagnostic and no assertion (an
// assertion aborts the run); the splash hands over to the loading screen by itself.
TEST_F(SampleContentRun, SplashMenuPauseAndWinScreenRunWithoutDiagnosticOrAssertion)
{
    setenv("BREVITANE_ASSERT_ABORT", "1", 1);
    AssertionWatch assertions;
    struct Case
    {
        const char* scene;
        const char* overlay;  // loaded over the scene in world 1
        std::int32_t handsOverTo; // -1: stays for all its frames
    };
    const Case cases[] = {
        // Over a still world 0: a world without a camera would be reported by the camera system.
        {"WinScreen.scene", "PauseScreen.scene", -1},
        {"Splash_Screen.scene", nullptr, COMMON_LOADING_SCREEN},
        {"MainMenu.scene", nullptr, -1},
        {"WinScreen.scene", nullptr, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.overlay != nullptr ? c.overlay : c.scene);
        ASSERT_TRUE(scenes->ChangeScene(c.scene));
        driver->EndScenePass();
        if (c.overlay != nullptr)
        {
            ASSERT_TRUE(scenes->LoadOverlayScene(c.overlay, true));
        }
        driver->BeginScenePass();
        testing::internal::CaptureStdout();
        const int frames = driver->RunFrames(600, [this](int frame) { Tick(frame); });
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        if (c.handsOverTo < 0)
            EXPECT_EQ(frames, 600);
        else
        {
            EXPECT_LT(frames, 600);
            driver->EndScenePass();
            EXPECT_EQ(scenes->GetCurrentSceneIndex(), c.handsOverTo);
            driver->BeginScenePass();
        }
        if (c.overlay != nullptr)
            scenes->UnloadOverlayScene(c.overlay);
    }
    EXPECT_EQ(assertions.Fired(), 0u) << assertions.LastCondition();
    unsetenv("BREVITANE_ASSERT_ABORT");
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

        // A press of the key, then frames more frames.
        void Press(std::uint8_t key, int frames = 0)
        {
            input->PressKey(key);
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
