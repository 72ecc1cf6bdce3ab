/*
 * Drives scene records through loading, unloading, resetting and saving against a headless core
 * and a temporary asset folder. A record is built from a file, a JSON text or a pair of callbacks,
 * and its kind decides what a reset does to the world. Loading puts entities into the world chosen
 * by the record's index and notes their ids; saving writes the world out and marks the record as
 * initialised. The tests check the record, the world and the files on disk together, because a
 * failed step must leave all three consistent.
 */
#include "Managers/GameSceneManager/GameScene.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "Support/AssertionWatch.h"
#include "Support/HeadlessCore.h"
#include "Support/SceneTestAssets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace
{
    // The test framework builds a new fixture for each test, so every test starts with its own
    // core and asset folder, and the literal entity ids below can count from 1.
    class SceneRecord : public ::testing::Test
    {
    protected:
        World& world(std::uint64_t index = 0) { return ecs.WorldAt(index); }

        // Folder entries other than the given file names (left-over temporary files).
        std::set<std::string> Entries(const fs::path& folder)
        {
            std::set<std::string> names;
            for (const auto& entry : fs::directory_iterator(folder))
                names.insert(entry.path().filename().string());
            return names;
        }

        TestSupport::HeadlessCore ecs;
        TestSupport::SceneTestAssets assets;
    };
}

TEST_F(SceneRecord, FileSceneNamesItselfAndNumbersItsEntitiesFromOne)
{
    // The name is read from the file's contents during construction, before Load, so it can differ
    // from the file name. With no file to read, as for the second record, the placeholder stays.
    GameScene scene(assets.ScenePath("Cutscene1.scene"));
    EXPECT_EQ(scene.GetName(), "Custscene 1");
    EXPECT_TRUE(scene.IsInitialised());
    scene.Load();
    EXPECT_TRUE(scene.IsLoaded());
    EXPECT_EQ(scene.GetEntities(), (std::set<Entity>{1, 2, 3}));
    EXPECT_STREQ(world().GetName(), "Custscene 1");

    GameScene unnamed(assets.ScenePath("NotThere.scene"));
    EXPECT_EQ(unnamed.GetName(), GameScene::PLACEHOLDER_NAME);
}

// An overlay's load and unload touch only its own entities, in its own world.
TEST_F(SceneRecord, OverlayLoadAndUnloadTakeOnlyTheirOwnEntities)
{
    ASSERT_EQ(ecs.core.CreateWorld(), 1u);
    // The resident takes id 1 in world 1, so the overlay's two entities must become 2 and 3. The
    // entity in world 0 shows that ids and counts are kept per world.
    const Entity resident = world(1).CreateEntity("Resident", false);
    world(0).CreateEntity("World Zero", false);

    GameScene overlay(assets.ScenePath("PauseScreen.scene"));
    // The index is set before Load, which fills that world and then makes world 0 current again.
    overlay.SetWorldIndex(1);
    overlay.Load();
    EXPECT_EQ(overlay.GetEntities(), (std::set<Entity>{2, 3}));
    EXPECT_EQ(world(1).GetEntityCount(), 3u);
    EXPECT_EQ(world(0).GetEntityCount(), 1u);
    EXPECT_EQ(ecs.core.GetCurrentWorldIndex(), 0u) << "the current world comes back";

    overlay.Unload();
    EXPECT_FALSE(overlay.IsLoaded());
    EXPECT_FALSE(overlay.IsReset());
    EXPECT_EQ(overlay.GetEntities(), (std::set<Entity>{2, 3})) << "the ids stay until the next load";
    EXPECT_EQ(world(1).GetLivingEntities(), (std::set<Entity>{resident}));
}

TEST_F(SceneRecord, ResetEmptiesTheCurrentWorldOnlyForFileScenes)
{
    world().CreateEntity("Before", false);
    const std::string text = R"({"Number of Entity":1,"Contents":{"ENTITY 1":{"Signature":")" +
                             std::string(61, '0') + R"(110","class cEntityInfo":{"Entity ID":1,"Entity Name":"From Text"}}}})";
    GameScene fromText(SceneJsonText{text}, "Text Scene");
    fromText.Reset();
    // The record counts as reset although the world still holds "Before". The text's entity,
    // stored with id 1, therefore gets the next id, 2, when it is loaded.
    EXPECT_TRUE(fromText.IsReset());
    EXPECT_EQ(world().GetEntityCount(), 1u);
    fromText.Load();
    EXPECT_EQ(world().GetEntityCount(), 2u) << "a text adds to what the world holds";
    EXPECT_EQ(fromText.GetEntities(), (std::set<Entity>{2}));

    int resets = 0;
    // Reset runs the first callback and leaves both entities alone; the file scene below then
    // empties the world, though it loaded neither of them.
    GameScene callbacks([&] { ++resets; }, [] {}, "Callbacks");
    callbacks.Reset();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(world().GetEntityCount(), 2u);

    GameScene file(assets.ScenePath("MainMenu.scene"));
    file.Reset();
    EXPECT_EQ(world().GetEntityCount(), 0u);
}

TEST_F(SceneRecord, UnsavedNewSceneAssertsUntilSaved)
{
    GameScene fresh(assets.ScenePath("Brand New.scene"), "Brand New");
    {
        // The inner block ends this watch before the second one starts, so each counts only its
        // own assertions.
        TestSupport::AssertionWatch watch;
        fresh.Load();
        EXPECT_EQ(watch.Fired(), 1u);
        EXPECT_NE(watch.LastCondition().find("Game Scene Data struct not initalised properly!"), std::string::npos);
        EXPECT_FALSE(fresh.IsLoaded());
    }
    world().CreateEntity("Saved", false);
    // Saving creates the missing file and gives the record the world's ids, which is why the same
    // Load then passes without an assertion.
    ASSERT_TRUE(fresh.SaveWorld(false));
    EXPECT_TRUE(fresh.IsInitialised());
    EXPECT_EQ(fresh.GetEntities(), (std::set<Entity>{1}));
    TestSupport::AssertionWatch watch;
    fresh.Load();
    EXPECT_EQ(watch.Fired(), 0u);
}

// Ids 3, 7 and 12 are saved, reloaded as 1, 2, 3 and saved again; no "_temp" file stays.
TEST_F(SceneRecord, SaveThroughTheTemporaryFileRenumbersTheWorld)
{
    for (int i = 1; i <= 12; ++i)
        world().CreateEntity("E" + std::to_string(i), false);
    // Leaves gaps in the ids, so that a renumbering can be told from ids that were simply kept.
    for (Entity id = 1; id <= 12; ++id)
        if (id != 3 && id != 7 && id != 12)
            world().DestroyEntity(id, false);

    GameScene scene(assets.ScenePath("Level1.scene"), "Level1");
    // Passing true saves by way of the temporary file and reloads from it, which closes the gaps:
    // 3, 7 and 12 become 1, 2 and 3.
    ASSERT_TRUE(scene.SaveWorld(true));
    EXPECT_EQ(world().GetLivingEntities(), (std::set<Entity>{1, 2, 3}));
    EXPECT_STREQ(world().GetName(), "Level1");
    const std::set<std::string> files = Entries(assets.File("Scene"));
    EXPECT_EQ(files.count("Level1.scene"), 1u);
    EXPECT_EQ(files.count("Level1_temp.scene"), 0u);
    for (const std::string& name : files)
        EXPECT_EQ(name.find("_temp"), std::string::npos) << name;
    const std::string text = TestSupport::TempDir::ReadFile(assets.File("Scene/Level1.scene"));
    EXPECT_NE(text.find("\"Entity ID\":3"), std::string::npos);
    EXPECT_EQ(text.find("\"Entity ID\":12"), std::string::npos) << "the final save holds the new ids";
}

// A temporary save that fails leaves the world and the scene file as they were.
TEST_F(SceneRecord, FailedTemporarySaveKeepsTheWorldAndTheOldFile)
{
    GameScene scene(assets.ScenePath("MainMenu.scene"));
    scene.Load();
    world().CreateEntity("Unsaved Work", false);
    const std::string old = TestSupport::TempDir::ReadFile(assets.File("Scene/MainMenu.scene"));
    // A folder where the temporary file should go: it cannot be renamed over.
    fs::create_directory(assets.File("Scene/MainMenu_temp.scene"));

    testing::internal::CaptureStdout();
    EXPECT_FALSE(scene.SaveWorld(true));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("MainMenu_temp.scene"), std::string::npos) << out;
    // Two entities came from the file and one was added by hand. A count of 3 shows that the world
    // was not emptied before the temporary save had succeeded.
    EXPECT_EQ(world().GetEntityCount(), 3u);
    EXPECT_EQ(TestSupport::TempDir::ReadFile(assets.File("Scene/MainMenu.scene")), old);

    // A scene file in a folder that does not exist: nothing written, the world intact.
    GameScene lost(assets.Root() + "Missing Folder\\Lost.scene", "Lost");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(lost.SaveWorld(false));
    // The captured text is dropped; the call is still needed to end the capture.
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(lost.IsInitialised());
    EXPECT_EQ(world().GetEntityCount(), 3u);
}

TEST_F(SceneRecord, LongSceneNamesAreCutForTheWorld)
{
    // The file has no "Game World": the record keeps its 51-character placeholder.
    assets.dir.WriteFile("Assets/Scene/Nameless.scene", R"({"Number of Entity":0,"Contents":{}})");
    GameScene scene(assets.ScenePath("Nameless.scene"));
    ASSERT_EQ(scene.GetName(), GameScene::PLACEHOLDER_NAME);
    TestSupport::AssertionWatch watch;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(scene.SaveWorld(false));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(watch.Fired(), 0u) << watch.LastCondition();
    // The world's name keeps the first 19 characters of the placeholder. The cut is reported on
    // standard output, not by an assertion, and the save still succeeds.
    EXPECT_STREQ(world().GetName(), "WAITING FOR SERIALI");
    EXPECT_NE(out.find("longer than 19 characters"), std::string::npos) << out;
}

// The dot is looked for only after the last separator of either kind. In "..\Scene\Level" the last
// dot of the whole text belongs to "..", and using it would split the folder part; the file name
// has no dot, so "_temp" goes at the end.
TEST(SceneRecordPaths, TemporaryPathGoesBeforeTheFileNamesLastDot)
{
    EXPECT_EQ(GameScene::TemporaryPath("..\\Assets\\Scene\\Level1.scene"), "..\\Assets\\Scene\\Level1_temp.scene");
    EXPECT_EQ(GameScene::TemporaryPath("a/b.c/Room.backup.scene"), "a/b.c/Room.backup_temp.scene");
    EXPECT_EQ(GameScene::TemporaryPath("..\\Scene\\Level"), "..\\Scene\\Level_temp");
}
