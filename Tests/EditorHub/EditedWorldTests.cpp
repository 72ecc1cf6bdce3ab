// The steps the editor request handlers share: which world handle 4 names, made current only
// for the request; the hierarchy refresh and the selection change.

#include "EditorHub/EditedWorld.h"

#include "Support/HeadlessCore.h"
#include "Support/OutputLines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
    // The handlers are plain functions without a place for state, so they record into these
    // globals. Events are stored by value, and SetUp empties both lists before each test.
    std::vector<Editor_UI::OnHeirachyRecreate> g_refreshes;
    std::vector<Entity> g_selections;

    bool RecordRefresh(std::int32_t, Editor_UI::OnHeirachyRecreate* event)
    {
        g_refreshes.push_back(*event);
        return true;
    }
    bool RecordSelection(std::int32_t, Editor_UI::OnSelectedEntityHeirachy* event)
    {
        g_selections.push_back(event->entity);
        return true;
    }

    // Adds world 1 to the world 0 that the core starts with, so indices 0 and 1 exist and 2 is the
    // first without a world.
    class EditedWorldSteps : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            g_refreshes.clear();
            g_selections.clear();
            ASSERT_EQ(ecs.core.CreateWorld(), 1u);
        }
        TestSupport::HeadlessCore ecs;
    };
}

TEST_F(EditedWorldSteps, HandleFourNamesTheWorldMadeCurrentForTheScopeOnly)
{
    struct Case
    {
        std::uint64_t handle4;
        EditorLink::EditTarget target;
        std::uint64_t currentInside;
        int diagnostics;
    };
    // An index that names no world, like the prefab mode, leaves world 0 current. Only the bad
    // indices print a line, since prefab mode is a valid state.
    const Case cases[] = {
        {0, EditorLink::EditTarget::World, 0, 0},
        {1, EditorLink::EditTarget::World, 1, 0},
        {EditorLink::PREFAB_EDIT_MODE, EditorLink::EditTarget::Prefab, 0, 0},
        {2, EditorLink::EditTarget::None, 0, 1}, // below MAX_WORLDS but no such world
        {7, EditorLink::EditTarget::None, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.handle4);
        EditorLink::WriteEditedWorld(c.handle4, 2);
        testing::internal::CaptureStdout();
        {
            // The object lives for this inner block alone; the checks after it see the state its
            // destructor leaves.
            EditorLink::EditedWorld edited("Requests");
            EXPECT_EQ(edited.Target(), c.target);
            EXPECT_EQ(ecs.core.GetCurrentWorldIndex(), c.currentInside);
            if (edited.IsWorld())
            {
                EXPECT_EQ(edited.Index(), c.handle4);
            }
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(TestSupport::CountLines(out, "[Requests]"), c.diagnostics) << out;
        EXPECT_EQ(ecs.core.GetCurrentWorldIndex(), 0u);
        // Resolving handle 4 leaves the reader tag on the packet, whatever the target turned out
        // to be.
        EXPECT_EQ(ecs.hub.GetEntry(Hdl_EDITOR_WORLD).readerTag, EditorLink::EDITED_WORLD_READER_TAG);
    }
}

// The outer scope makes world 1 current and the edited world is 0. Ending with 1 shows that the
// previous index is put back, not a fixed 0.
TEST_F(EditedWorldSteps, ScopeRestoresAWorldOtherThanZero)
{
    EditorLink::WriteEditedWorld(0, 2);
    WorldScope outer(1);
    {
        EditorLink::EditedWorld edited;
        EXPECT_EQ(ecs.core.GetCurrentWorldIndex(), 0u);
    }
    EXPECT_EQ(ecs.core.GetCurrentWorldIndex(), 1u);
}

TEST_F(EditedWorldSteps, MissingHandleFourIsNoWorld)
{
    // The second argument frees the packet, so there is no value to read, as opposed to a value
    // that names no world.
    ecs.hub.InvalidateData(Hdl_EDITOR_WORLD, true, 0);
    testing::internal::CaptureStdout();
    EditorLink::EditedWorld edited;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(edited.Target(), EditorLink::EditTarget::None);
    // Without a name argument the message carries the default "[EditorLink]" tag.
    EXPECT_EQ(TestSupport::CountLines(out, "[EditorLink]"), 1);
}

// Refreshes follow the current world, so inside the scope they reach world 1's bus, while a
// selection change goes to the global bus regardless of world.
TEST_F(EditedWorldSteps, RefreshGoesToTheCurrentWorldsBusAndSelectionToTheGlobalBus)
{
    ecs.WorldAt(1).GetEventHandlerMap().Subscribe<Editor_UI::OnHeirachyRecreate>(&RecordRefresh, 0);
    ecs.globalBus.Subscribe<Editor_UI::OnSelectedEntityHeirachy>(&RecordSelection, 0);
    EditorLink::WriteEditedWorld(1, 2);
    {
        EditorLink::EditedWorld edited;
        EditorLink::RefreshHierarchyAfterChange();
        EditorLink::RefreshHierarchyName(5);
        EditorLink::RefreshHierarchyRebuild();
        EditorLink::PublishSelection(5);
    }
    EditorLink::RefreshHierarchyAfterChange(); // world 0 again: not seen on world 1's bus
    ASSERT_EQ(g_refreshes.size(), 3u);
    // Each pair is {rebuild, nameFromEntity}, in the order of the three calls above: full refresh,
    // name only, rebuild only. Only the name refresh carries an entity, 5.
    const bool expected[3][2] = {{true, true}, {false, true}, {true, false}};
    const Entity entities[3] = {0, 5, 0};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(g_refreshes[i].rebuild, expected[i][0]);
        EXPECT_EQ(g_refreshes[i].nameFromEntity, expected[i][1]);
        EXPECT_FALSE(g_refreshes[i].nameToEntity);
        EXPECT_EQ(g_refreshes[i].entity, entities[i]);
    }
    EXPECT_EQ(g_selections, std::vector<Entity>{5});

    // Writing the selected entity stores a 4-byte id under the given writer tag.
    EditorLink::WriteSelectedEntity(9, 2);
    EXPECT_EQ(ecs.Read<std::uint32_t>(Hdl_SELECTED_ENTITY), 9u);
    EXPECT_EQ(ecs.hub.GetDataSize(Hdl_SELECTED_ENTITY), 4u);
    EXPECT_EQ(ecs.hub.GetEntry(Hdl_SELECTED_ENTITY).writerTag, 2);
}
