/*
 * Drives the scene manager by hand through frames and scene passes and checks which entities each
 * world then holds. A change or restart asked for inside a frame callback makes RunFrames stop
 * early and return the number of frames it ran; EndScenePass then unloads the old entities and
 * BeginScenePass loads the new ones, so the tests call the three in that order. World 0 holds the
 * current scene, and a loaded overlay has a world of its own. Further tests cover pausing, the
 * common scene list, snapshots, and the files that saving and registering work on.
 */
#include "Managers/GameSceneManager/GameSceneManager.h"

#include "GameComponents/Core/cHeirachy.h"
#include "Serialization/DataFilePaths.h"
#include "Serialization/Serializer.h"
#include "Support/AssertionWatch.h"
#include "Support/SceneManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    using NameList = std::vector<std::string>;

    class SceneManager : public TestSupport::SceneManagerFixture
    {
    };
}

TEST_F(SceneManager, ChangeTakesEffectAfterTheFrameThatAskedForIt)
{
    GoTo("Splash_Screen.scene");
    EXPECT_EQ(Names(0), NameList({"Splash Logo"}));

    // Ten frames are allowed, but the request in frame 2 ends the loop: frames 0, 1 and 2 run, so
    // 3 comes back.
    const int frames = driver.RunFrames(10, [&](int frame) {
        if (frame == 2)
            scenes.ChangeScene("MainMenu.scene");
    });
    EXPECT_EQ(frames, 3) << "the frame that asked still ran to its end";
    EXPECT_TRUE(scenes.IsChangeRequested());
    EXPECT_EQ(scenes.GetCurrentSceneIndex(), COMMON_SPLASH_SCREEN) << "not before the switch";

    driver.EndScenePass();
    EXPECT_TRUE(Names(0).empty()) << "the switch unloads the old scene";
    driver.BeginScenePass();
    EXPECT_FALSE(scenes.IsChangeRequested());
    EXPECT_EQ(scenes.GetCurrentSceneIndex(), COMMON_MAIN_MENU);
    EXPECT_EQ(Names(0), NameList({"Menu Camera", "Menu Title"}));
    // The menu gets ids 1 and 2 in the world the splash entity lived in, so the unload must free
    // ids for reuse.
    EXPECT_EQ(scenes.GetCurrentScene().GetEntities(), (std::set<Entity>{1, 2}));
}

// Nothing changes, the frames go on and world 0 keeps its entities; each case says why.
TEST_F(SceneManager, RequestsForScenesThatCannotLoadAreReportedAndIgnored)
{
    GoTo("MainMenu.scene");
    // Deleted after the scenes have been registered, so the name is still known while the file is
    // gone; the third case depends on this.
    fs::remove(assets.File("Scene/Cutscene1.scene"));
    struct Case
    {
        const char* what;
        std::function<void()> request;
        const char* message;
    };
    // The cases run in turn on one manager, so a request that got through would also upset those
    // after it. Index 40 is refused because the list has 15 entries, 0 to 14.
    const Case cases[] = {
        {"unregistered name", [&] { scenes.ChangeScene("Nowhere.scene"); }, "No scene \"Nowhere.scene\" is registered"},
        {"list entry naming a missing file", [&] { scenes.ChangeSceneByIndex(COMMON_LEVEL_1_VILLAGE); },
         "No scene \"Village.scene\" is registered"},
        {"registered scene whose file is gone", [&] { scenes.ChangeSceneByIndex(COMMON_CUTSCENE_1); },
         "has no file"},
        {"index outside the list", [&] { scenes.ChangeSceneByIndex(40); }, "has no scene 40"},
        {"overlay that is not registered", [&] { scenes.LoadOverlayScene("Nowhere.scene", false); },
         "No overlay scene \"Nowhere.scene\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Only the request itself is captured, so the message must come from the call and not from
        // a later frame.
        testing::internal::CaptureStdout();
        c.request();
        const std::string out = testing::internal::GetCapturedStdout();
        const int frames = driver.RunFrames(5);
        EXPECT_EQ(frames, 5);
        EXPECT_FALSE(scenes.IsChangeRequested());
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(Names(0), NameList({"Menu Camera", "Menu Title"}));
        EXPECT_EQ(ecs.core.GetActiveWorldCount(), 1u);
    }
}

TEST_F(SceneManager, RestartReloadsBeforeTheNextFrameAndKeepsRunTimeEntities)
{
    GoTo("MainMenu.scene");
    const int frames = driver.RunFrames(10, [&](int frame) {
        if (frame == 0)
            ecs.core.CreateEntity("Made At Run Time", false);
        if (frame == 1)
            scenes.RequestRestart();
    });
    EXPECT_EQ(frames, 2) << "no frame runs after the restart request";
    // The unload goes by the scene's own entity set and not by the world's contents, which is why
    // the run-time entity survives it.
    driver.EndScenePass();
    EXPECT_EQ(Names(0), NameList({"Made At Run Time"}));
    driver.BeginScenePass();
    EXPECT_FALSE(scenes.IsRestartRequested());
    // The run-time entity kept id 3; the reload took the next free ids.
    EXPECT_EQ(Names(0), NameList({"Made At Run Time", "Menu Camera", "Menu Title"}));
    EXPECT_EQ(scenes.GetCurrentScene().GetEntities().size(), 2u);
}

TEST_F(SceneManager, QuitEndsTheFrameBeforeItsUpdate)
{
    GoTo("MainMenu.scene");
    // Gives DestroyWorld below a second world, index 1, whose survival shows whether the Core was
    // updated.
    ecs.core.CreateWorld();
    const int frames = driver.RunFrames(10, [&](int frame) {
        if (frame == 2)
        {
            // A world marked in this frame would go at the end of its update.
            ecs.core.DestroyWorld(1);
            scenes.RequestQuit();
        }
    });
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(scenes.IsQuitRequested());
    EXPECT_EQ(ecs.core.GetActiveWorldCount(), 2u) << "the quit frame made no Core update";
}

// The main menu's "Start": change to common scene 3 and ask for the pause overlay, deferred.
TEST_F(SceneManager, StartLoadsTheLevelAndADeferredPauseOverlayInTheNextPass)
{
    GoTo("MainMenu.scene");
    driver.RunFrames(10, [&](int frame) {
        if (frame == 0)
        {
            scenes.ChangeSceneByIndex(COMMON_CUTSCENE_1);
            // Deferred, the overlay is only put on the stack here; its world and entities come
            // with the next BeginScenePass.
            scenes.LoadOverlaySceneByIndex(COMMON_PAUSE_SCREEN, true);
        }
    });
    driver.EndScenePass();
    ASSERT_EQ(scenes.GetOverlayStack().size(), 1u);
    EXPECT_FALSE(scenes.GetOverlayStack().back().IsReset());
    EXPECT_EQ(ecs.core.GetActiveWorldCount(), 1u);
    // The answer goes by the stack, so it is true for an overlay that still waits to be loaded.
    EXPECT_TRUE(scenes.IsOverlaySceneActive(COMMON_PAUSE_SCREEN));

    driver.BeginScenePass();
    EXPECT_EQ(ecs.core.GetActiveWorldCount(), 2u);
    EXPECT_EQ(scenes.GetOverlayStack().back().GetWorldIndex(), 1u);
    EXPECT_EQ(Names(0), NameList({"Cutscene Root", "Cutscene Left", "Cutscene Right"}));
    EXPECT_EQ(Names(1), NameList({"Pause Book", "Pause Title"}));
    // Saved ids 5, 8, 12 became 1, 2, 3 in the links.
    World& level = ecs.WorldAt(0);
    // Entity 2 was saved as 8: its parent 5 must now read 1 and its right sibling 12 must read 3,
    // or the links would point at ids this world does not have.
    EXPECT_EQ(level.GetComponentManager().GetComponent<cHeirachy>(2)->parent, 1u);
    EXPECT_EQ(level.GetComponentManager().GetComponent<cHeirachy>(2)->rightSibling, 3u);
    EXPECT_EQ(level.GetComponentManager().GetComponent<cHeirachy>(3)->parent, 1u);
}

// A deferred overlay's reset prepares its own new world, never the world that is current.
TEST_F(SceneManager, DeferredOverlayResetLeavesWorldZeroAlone)
{
    ecs.core.CreateEntity("Kept By The Callback Scene", false);
    scenes.LoadOverlayScene("PauseScreen.scene", true);
    driver.BeginScenePass();
    EXPECT_EQ(Names(0), NameList({"Kept By The Callback Scene"}));
    EXPECT_EQ(Names(1), NameList({"Pause Book", "Pause Title"}));
}

TEST_F(SceneManager, ChangeWhileAnOverlayIsLoadedTakesItDown)
{
    GoTo("MainMenu.scene");
    scenes.LoadOverlaySceneByIndex(COMMON_PAUSE_SCREEN, false);
    ASSERT_EQ(ecs.core.GetActiveWorldCount(), 2u);
    EXPECT_EQ(Names(1), NameList({"Pause Book", "Pause Title"}));
    EXPECT_TRUE(scenes.IsOverlaySceneActive(COMMON_PAUSE_SCREEN));

    scenes.ChangeScene("Cutscene1.scene");
    EXPECT_TRUE(scenes.GetOverlayStack().empty());
    EXPECT_FALSE(scenes.IsOverlaySceneActive(COMMON_PAUSE_SCREEN));
    EXPECT_TRUE(Names(1).empty()) << "unloaded at once";
    // Taking an overlay down empties its world immediately, but the world itself stays until the
    // Core removes it in Update, so the count drops from 2 to 1 only here.
    ecs.core.Update();
    EXPECT_EQ(ecs.core.GetActiveWorldCount(), 1u) << "its world goes at the end of the next update";
}

TEST_F(SceneManager, RestartKeepsTheOverlayAndReloadsItInItsWorld)
{
    GoTo("MainMenu.scene");
    scenes.LoadOverlayScene("PauseScreen.scene", false);
    driver.RunFrames(5, [&](int frame) {
        if (frame == 1)
            scenes.RequestRestart();
    });
    driver.EndScenePass();
    // Unlike a change, a restart leaves the overlay's record on the stack and empties its world
    // without giving it up, so the reload uses world 1 again instead of adding a third.
    EXPECT_TRUE(Names(1).empty());
    driver.BeginScenePass();
    EXPECT_EQ(ecs.core.GetActiveWorldCount(), 2u);
    EXPECT_EQ(Names(1), NameList({"Pause Book", "Pause Title"}));
    EXPECT_EQ(scenes.GetOverlayStack().size(), 1u);

    scenes.UnloadOverlaySceneByIndex(COMMON_PAUSE_SCREEN);
    EXPECT_TRUE(scenes.GetOverlayStack().empty());
    ecs.core.Update();
    EXPECT_EQ(ecs.core.GetActiveWorldCount(), 1u);
}

TEST_F(SceneManager, PauseRequestIsSetOrInverted)
{
    EXPECT_FALSE(scenes.IsPaused());
    // Without force the argument is ignored and the state is inverted: false becomes true here,
    // and the same call further down turns true back into false.
    scenes.TogglePause(false);
    EXPECT_TRUE(scenes.IsPaused());
    scenes.TogglePause(true, true);
    EXPECT_TRUE(scenes.IsPaused()) << "force sets";
    scenes.TogglePause(false);
    EXPECT_FALSE(scenes.IsPaused());
    scenes.SetLoadMode(LOAD_MODE_BACKGROUND_SCENE);
    EXPECT_EQ(scenes.GetLoadMode(), LOAD_MODE_BACKGROUND_SCENE);
}

TEST_F(SceneManager, CommonSceneIndexAndPaths)
{
    EXPECT_EQ(scenes.GetCurrentSceneIndex(), NOT_A_COMMON_SCENE) << "the callback scene is not listed";
    EXPECT_FALSE(scenes.IsOverlaySceneActive(COMMON_PAUSE_SCREEN)) << "\"No Scene\" is no entry";
    EXPECT_FALSE(scenes.IsOverlaySceneActive(99));
    GoTo("MainMenu.scene");
    EXPECT_EQ(scenes.GetCurrentSceneIndex(), COMMON_MAIN_MENU);
    EXPECT_EQ(scenes.GetCurrentScenePath(true), assets.ScenePath("MainMenu.scene"));
    EXPECT_EQ(scenes.GetCurrentScenePath(false), "Scene/MainMenu.scene");
    EXPECT_EQ(scenes.GetCommonSceneList().size(), 15u);
    EXPECT_EQ(scenes.GetCommonSceneList()[COMMON_WIN_SCREEN], "WinScreen.scene");

    // The current scene stays the same, yet its index changes, so the index follows the list as it
    // is now and not as it was at the load.
    scenes.SetCommonSceneList({});
    EXPECT_EQ(scenes.GetCurrentSceneIndex(), NOT_A_COMMON_SCENE) << "15 also for an empty list";
}

TEST_F(SceneManager, CommonSceneListIsWrittenAndReadBack)
{
    std::vector<std::string> list = scenes.GetCommonSceneList();
    std::swap(list[3], list[4]);
    scenes.SetCommonSceneList(list);
    // Setting the list writes the file straight away. The 38 characters compared cover the brace,
    // the line break, the indent, the key and the start of the first entry, so they pin the layout
    // too.
    EXPECT_EQ(TestSupport::TempDir::ReadFile(assets.File("Data/GameSceneManager.json")).substr(0, 38),
              "{\n    \"Common Scenes\":[\"LoadingScreenS");
    GameSceneManager fresh(GameScene([] {}, [] {}, "Default Scene"));
    EXPECT_EQ(fresh.GetCommonSceneList(), list);

    // The sample game's list names the fifteen common scenes.
    auto below = [](const std::string& root) {
        // The root is copied into the returned function, since the string it refers to may be a
        // temporary that is gone before a path is resolved.
        return [root](const std::string& relative) { return root + relative; };
    };
    Serializer::SetDataFilePathResolvers({}, below(std::string(TESTS_SOURCE_DIR) + "../Assets/"));
    GameSceneManager sample(GameScene([] {}, [] {}, "Default Scene"));
    // The resolvers outlive the sample manager, so they are pointed back at the temporary tree;
    // otherwise later data paths would lead into the sample's assets.
    Serializer::SetDataFilePathResolvers({}, below(assets.Root()));
    ASSERT_EQ(sample.GetCommonSceneList().size(), 15u);
    EXPECT_EQ(sample.GetCommonSceneList()[COMMON_LOADING_SCREEN], "LoadingScreenScene.scene");
    EXPECT_EQ(sample.GetCommonSceneList()[COMMON_SPLASH_SCREEN], "Splash_Screen.scene");
}

// The editor's play and stop: the world and the overlays come back as they were.
TEST_F(SceneManager, SnapshotRestoresWorldZeroAndReloadsTheOverlays)
{
    GoTo("MainMenu.scene");
    scenes.LoadOverlayScene("PauseScreen.scene", false);
    ecs.core.SerializeScene();
    scenes.TakeSnapshot();

    ecs.core.DestroyEntity(1, false);
    ecs.core.CreateEntity("Made While Playing", false);
    scenes.RestoreSnapshot();
    EXPECT_EQ(Names(0), NameList({"Menu Camera", "Menu Title"}));
    EXPECT_EQ(Names(1), NameList({"Pause Book", "Pause Title"}));
    ASSERT_EQ(scenes.GetOverlayStack().size(), 1u);
    EXPECT_TRUE(scenes.GetOverlayStack().back().IsLoaded());
    // The destroyed entity is back under its old id, so references by id still hold after the
    // restore.
    EXPECT_EQ(scenes.GetCurrentScene().GetEntities(), (std::set<Entity>{1, 2}));
    EXPECT_EQ(scenes.GetCurrentScene().GetPath(), assets.ScenePath("MainMenu.scene"));
}

TEST_F(SceneManager, SavingTheCallbackSceneUsesTheFirstFreeHardcodedName)
{
    ecs.core.CreateEntity("Hand Made", false);
    scenes.SaveCurrentScene();
    scenes.SaveCurrentScene();
    EXPECT_TRUE(fs::exists(assets.File("Scene/Hardcoded_Scene.scene")));
    EXPECT_TRUE(fs::exists(assets.File("Scene/Hardcoded_Scene1.scene")));
    EXPECT_STREQ(ecs.WorldAt(0).GetName(), "Hardcoded_World");
    EXPECT_EQ(scenes.GetCurrentScene().GetName(), "Default Scene");
    const std::string text = TestSupport::TempDir::ReadFile(assets.File("Scene/Hardcoded_Scene1.scene"));
    EXPECT_NE(text.find("\"Entity Name\":\"Hand Made\""), std::string::npos);
}

TEST_F(SceneManager, NewScenesTakeThePlainFileNameOnly)
{
    ecs.core.CreateEntity("Room Entity", false);
    // The name is cut at its first dot, so "Room.backup.scene" becomes "Room" and the file
    // "Room.scene".
    scenes.CreateSceneFromWorld("Room.backup.scene", "Room World");
    EXPECT_TRUE(fs::exists(assets.File("Scene/Room.scene")));
    const std::vector<std::string> list = scenes.GetSceneList();
    EXPECT_EQ(std::count(list.begin(), list.end(), assets.ScenePath("Room.scene")), 1);

    // Names with a separator of either kind are refused, and so are those with nothing in front of
    // their first dot: "..", "" and ".hidden".
    for (const char* name : {"../Escape", "Sub/Room", "Sub\\Room", "..", "", ".hidden"})
    {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        scenes.CreateSceneFromWorld(name, "World");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("not a plain file name"), std::string::npos) << out;
    }
    // Taken literally, "../Escape" would lead from the Scene folder to the asset root, or from the
    // asset root to the folder above, so both places are checked.
    EXPECT_FALSE(fs::exists(assets.File("Escape.scene")));
    EXPECT_FALSE(fs::exists(assets.dir.Path() / "Escape.scene"));
    EXPECT_FALSE(fs::exists(assets.File("Scene/Sub")));
}

TEST_F(SceneManager, RegisteringAPathTwiceKeepsTheFirstRecord)
{
    const std::string path = assets.ScenePath("MainMenu.scene");
    const std::size_t before = scenes.GetSceneList().size();
    std::string text = TestSupport::TempDir::ReadFile(assets.File("Scene/MainMenu.scene"));
    text.replace(text.find("Main Menu"), 9, "Renamed!!");
    assets.dir.WriteFile("Assets/Scene/MainMenu.scene", text);
    scenes.RegisterSceneFile(path);
    EXPECT_EQ(scenes.GetSceneList().size(), before);
    GoTo("MainMenu.scene");
    // The file on disk now says "Renamed!!", so the name comes from the record made at the first
    // registration and is not read again on load.
    EXPECT_EQ(scenes.GetCurrentScene().GetName(), "Main Menu");
}
