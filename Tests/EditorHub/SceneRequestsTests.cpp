// The scene requests over the global bus on a temporary asset tree: scene lists, new, open and
// saved scenes, the common-scene list, and the refusals that must leave world and files alone.

#include "EditorHub/EditorSubscriptions.h"

#include "Architecture/ECS/Core.h"
#include "Support/SceneManagerFixture.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    using NameList = std::vector<std::string>;

    // Requests go in through ecs.Request, and their effects are read back from the hub, from the
    // scene manager or from files on disk. A scene change is asked for in one pass and completed
    // in the next, so the tests look at the state on both sides of NextPass.
    class SceneRequests : public TestSupport::SceneManagerFixture
    {
    protected:
        // The base fixture is built before this body runs, so the handlers are subscribed on a
        // finished core and are in place before a test sends its first request.
        SceneRequests() { EditorLink::SubscribeEditorRequests(); }

        // The world name is fixed and differs from the file names used, so a test can tell which
        // of the two ended up in the saved text.
        Editor_UI::OnNewSceneCreate NewScene(const std::string& file, bool keep)
        {
            Editor_UI::OnNewSceneCreate event;
            event.sceneFileName = file;
            event.worldName = "Room World";
            event.keepEntities = keep;
            return event;
        }
        // One event serves both ways of opening: without the overlay flag it asks for a scene
        // change, with it the scene is laid over the current one and no change is requested.
        Editor_UI::OnOpenExistingScene Open(const std::string& name, bool overlay)
        {
            Editor_UI::OnOpenExistingScene event;
            event.sceneName = name;
            event.asOverlay = overlay;
            return event;
        }
        // Reads the file on disk and not the manager's memory, so an expectation on this text
        // shows that the request really wrote it.
        std::string SceneText(const std::string& file) { return TestSupport::TempDir::ReadFile(assets.File("Scene/" + file)); }
        // Ends the pass in which a change was requested and starts the next, as the main loop does.
        void NextPass()
        {
            driver.EndScenePass();
            driver.BeginScenePass();
        }
    };

    bool Has(const std::string& text, const std::string& part)
    {
        // A plain substring search. Callers put the JSON quotes into the part when they mean a
        // whole name, and leave them out to rule out the words anywhere.
        return text.find(part) != std::string::npos;
    }

    std::size_t FileCount(const fs::path& folder)
    {
        std::size_t count = 0;
        // Folders are walked but add 0, since the bool counts as 0 or 1. A stray empty folder
        // would therefore not change the result; a stray file would.
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            count += entry.is_regular_file();
        return count;
    }
}

TEST_F(SceneRequests, EveryGroupEventHasExactlyOneHandlerAndEditModeIsWritten)
{
    // Read before any request is sent, so the value comes from the set-up. The size is checked as
    // well, because a wider zero would read as the same byte.
    EXPECT_EQ(ecs.Read<std::uint8_t>(Hdl_SCENE_PLAYSTATE), 0u);
    EXPECT_EQ(ecs.hub.GetDataSize(Hdl_SCENE_PLAYSTATE), 1u);
    // The order matters for reading a failure: the index in the message is the position in this
    // array, so "event 4" is OnSaveScene. A count of 0 is a missing handler, 2 a doubled
    // subscription.
    const std::size_t counts[] = {
        ecs.globalBus.SubscriptionCount<Editor_UI::OnRequestSceneList>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnRequestCommonSceneList>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnNewSceneCreate>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnOpenExistingScene>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnSaveScene>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnSaveCommonSceneList>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnEditorSceneStateChange>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnResetCamera>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnSetCameraPos>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnSetCameraZoom>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnTileCreate>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnDestroyTile>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnUpdatePhysicsSystemSetting>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnUpdateLightingSettings>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnAddLayerInfo>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnDeleteLayerInfo>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnSaveLayerInfo>(),
        ecs.globalBus.SubscriptionCount<Editor_UI::OnLoadLayerInfo>(),
    };
    for (std::size_t i = 0; i < std::size(counts); ++i)
        EXPECT_EQ(counts[i], 1u) << "event " << i;
}

TEST_F(SceneRequests, SceneListIsStaleAfterANewSceneUntilAskedAgain)
{
    EXPECT_TRUE(ecs.Request(Editor_UI::OnRequestSceneList{}));
    // A copy of the names as published at this moment; the handle's data does not follow the scene
    // table by itself.
    const NameList first = ecs.ReadNames(Hdl_LIST_SCENES);
    ASSERT_EQ(first.size(), 8u) << "seven fixture scenes and the initial one";
    EXPECT_NE(std::find(first.begin(), first.end(), "Default Scene"), first.end());

    EXPECT_TRUE(ecs.Request(NewScene("Room.scene", true)));
    // The handle must still exist while the read below fails. Only the two expectations together
    // tell an invalidated entry from a freed one.
    EXPECT_TRUE(ecs.hub.HasHandle(Hdl_LIST_SCENES));
    void* block = nullptr;
    EXPECT_FALSE(ecs.hub.ReadData(block, Hdl_LIST_SCENES, false, false, 1)) << "invalid, not freed";

    EXPECT_TRUE(ecs.Request(Editor_UI::OnRequestSceneList{}));
    // The eight scenes from before plus Room.scene. The new request makes the entry readable
    // again.
    EXPECT_EQ(ecs.ReadNames(Hdl_LIST_SCENES).size(), 9u);
    // The manager's own table holds the new scene under the path that ScenePath builds, although
    // the request sent just the file name.
    const NameList keys = scenes.GetSceneList();
    EXPECT_NE(std::find(keys.begin(), keys.end(), assets.ScenePath("Room.scene")), keys.end());
}

TEST_F(SceneRequests, NewSceneKeepsOrDropsTheEntitiesAndBecomesCurrent)
{
    // Gives the world two named entities, so that keeping or dropping them makes a visible
    // difference in the written file.
    GoTo("MainMenu.scene");
    // A planted block whose contents do not matter; it is there so that its release by the request
    // can be seen. The scene list is merely invalidated, this handle has to be gone.
    ecs.hub.WriteData("x", 1, 24, Hdl_ENTITY_COMPONENTS, 1);
    // The name is cut at its first dot, so "Room.backup.scene" becomes "Room" and the file written
    // is Room.scene.
    EXPECT_TRUE(ecs.Request(NewScene("Room.backup.scene", true)));
    EXPECT_FALSE(ecs.hub.HasHandle(Hdl_ENTITY_COMPONENTS)) << "freed";
    const std::string kept = SceneText("Room.scene");
    EXPECT_TRUE(Has(kept, "\"Game World\":\"Room World\"")) << kept;
    EXPECT_TRUE(Has(kept, "\"Menu Camera\"") && Has(kept, "\"Menu Title\"")) << kept;
    // The entities leave the world at the request and return after the next pass, so the scene
    // file written in between has to hold them already.
    EXPECT_TRUE(Names(0).empty()) << "emptied for the change";
    EXPECT_TRUE(scenes.IsChangeRequested());
    EXPECT_FALSE(scenes.GetSaveThroughTemp());
    NextPass();
    EXPECT_EQ(scenes.GetCurrentScenePath(true), assets.ScenePath("Room.scene"));
    EXPECT_EQ(Names(0), (NameList{"Menu Camera", "Menu Title"}));

    // The world holds two entities at this point, so a count of 0 in the file shows that they were
    // dropped on request and not that there was nothing to write.
    EXPECT_TRUE(ecs.Request(NewScene("Empty.scene", false)));
    const std::string empty = SceneText("Empty.scene");
    EXPECT_TRUE(Has(empty, "\"Number of Entity\":0")) << empty;
    EXPECT_FALSE(Has(empty, "Menu Camera"));
    NextPass();
    EXPECT_EQ(scenes.GetCurrentScenePath(true), assets.ScenePath("Empty.scene"));
    EXPECT_TRUE(Names(0).empty());
}

TEST_F(SceneRequests, OpenOpenAsOverlayAndSave)
{
    // Set by hand first; otherwise the expectation after the request could not tell a cleared flag
    // from one that was never set.
    scenes.SetSaveThroughTemp(true);
    EXPECT_TRUE(ecs.Request(Open("MainMenu.scene", false)));
    EXPECT_FALSE(scenes.GetSaveThroughTemp());
    NextPass();
    EXPECT_EQ(Names(0), (NameList{"Menu Camera", "Menu Title"}));

    EXPECT_TRUE(ecs.Request(Open("PauseScreen.scene", true)));
    EXPECT_FALSE(scenes.IsChangeRequested()) << "an overlay is no change";
    EXPECT_EQ(Names(1), (NameList{"Pause Book", "Pause Title"}));
    EXPECT_EQ(Names(0), (NameList{"Menu Camera", "Menu Title"}));

    // Made while the overlay is up. The save must put it into MainMenu.scene next to the loaded
    // title, so what is saved is the base scene and not the overlay.
    ecs.core.CreateEntity("Added In Editor", false);
    EXPECT_TRUE(ecs.Request(Editor_UI::OnSaveScene{}));
    const std::string saved = SceneText("MainMenu.scene");
    EXPECT_TRUE(Has(saved, "\"Added In Editor\"") && Has(saved, "\"Menu Title\"")) << saved;
}

TEST_F(SceneRequests, CommonSceneListIsSavedReadBackAndPublished)
{
    NameList list = scenes.GetCommonSceneList();
    ASSERT_EQ(list.size(), 15u);
    // A swap keeps the length of 15 that the manager works with and changes just the order, so the
    // comparisons below also test that positions survive.
    std::swap(list[4], list[6]);
    Editor_UI::OnSaveCommonSceneList event;
    event.commonScenes = list;
    EXPECT_TRUE(ecs.Request(event));
    // A second manager is built for this, so the list has to come from the saved file and not from
    // the memory of the manager that handled the request.
    EXPECT_EQ(GameSceneManager(GameScene([] {}, [] {}, "Fresh")).GetCommonSceneList(), list);

    EXPECT_TRUE(ecs.Request(Editor_UI::OnRequestCommonSceneList{}));
    EXPECT_EQ(ecs.ReadNames(Hdl_LIST_COMMONSCENES), list);
}

// Every refusal: a diagnostic, false, and the world, the scene table and the files as they were.
TEST_F(SceneRequests, RefusedRequestsChangeNothing)
{
    GoTo("MainMenu.scene");
    // The snapshots are taken once the scene has loaded and before the first refusal. The cases
    // run one after another on the same state, so a change leaked by one case shows in that case's
    // own checks.
    const NameList world = Names(0);
    const NameList table = scenes.GetSceneList();
    const std::string menuFile = SceneText("MainMenu.scene");
    const std::string listFile = TestSupport::TempDir::ReadFile(assets.File("Data/GameSceneManager.json"));
    // Counted from the root of the temporary folder and not from Scene, because a name such as
    // "../x" would put its file outside the scene folder.
    const std::size_t filesBefore = FileCount(assets.dir.Path());

    struct Case
    {
        const char* what;
        // Held as a function so that the request runs inside the loop, while output is being
        // captured, and not when the table is built.
        std::function<bool()> request;
        const char* diagnostic;
    };
    // This event and the stop event below are captured by reference, so they must outlive the
    // table of cases.
    Editor_UI::OnSaveCommonSceneList shortList;
    shortList.commonScenes = {"A.scene", "B.scene", "C.scene"};
    Editor_UI::OnEditorSceneStateChange stop;
    stop.state = Editor_UI::SCENE_STATE_STOP;
    // In the "registered, cut" case "MainMenu.old.scene" shortens to MainMenu.scene. The check for
    // a registered scene must therefore use the cut name, or an existing scene file would be
    // overwritten.
    const Case cases[] = {
        {"parent folder", [&] { return ecs.Request(NewScene("../x", false)); }, "not a plain file name"},
        {"sub folder", [&] { return ecs.Request(NewScene("a/b", false)); }, "not a plain file name"},
        {"hidden", [&] { return ecs.Request(NewScene(".x", false)); }, "not a plain file name"},
        {"registered", [&] { return ecs.Request(NewScene("MainMenu.scene", false)); }, "registered scene"},
        {"registered, cut", [&] { return ecs.Request(NewScene("MainMenu.old.scene", false)); }, "registered scene"},
        {"open unregistered", [&] { return ecs.Request(Open("Nowhere.scene", false)); }, "No scene \"Nowhere.scene\""},
        {"overlay unregistered", [&] { return ecs.Request(Open("Nowhere.scene", true)); }, "No overlay scene"},
        {"list of 3", [&] { return ecs.Request(shortList); }, "list of 3 entries was refused"},
        {"stop without play", [&] { return ecs.Request(stop); }, "Stop without a play"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Google Test allows one capture of stdout at a time, so it is closed before the next case
        // opens another. The check in between does not abort, which would leave it open.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.request());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(Has(out, c.diagnostic)) << out;
        EXPECT_EQ(Names(0), world);
        EXPECT_TRUE(scenes.GetOverlayStack().empty());
        EXPECT_FALSE(scenes.IsChangeRequested());
        EXPECT_EQ(scenes.GetSceneList(), table);
    }
    // Files are compared once after the loop, since a write by one of the cases would still be
    // there.
    EXPECT_EQ(SceneText("MainMenu.scene"), menuFile);
    EXPECT_EQ(TestSupport::TempDir::ReadFile(assets.File("Data/GameSceneManager.json")), listFile);
    EXPECT_EQ(scenes.GetCommonSceneList().size(), 15u);
    EXPECT_EQ(FileCount(assets.dir.Path()), filesBefore) << "nothing written, inside the tree or beside it";
    EXPECT_EQ(ecs.Read<std::uint8_t>(Hdl_SCENE_PLAYSTATE), 0u);
}
