// The scene view's requests over the bus: the camera requests without a scene-view camera,
// painting and erasing tiles, and the physics and lighting settings of the current world.

#include "EditorHub/EditorSubscriptions.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cTilemap.h"
#include "GameSystems/Physics/PhysicsSystem.h"
#include "Renderer/GlobalLightingSystem.h"
#include "Support/HeadlessCore.h"
#include "Support/OutputLines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
    using Cells = std::vector<std::pair<std::int32_t, std::int32_t>>;

    // Painting takes its target from two hub handles, the selected entity and the edited world.
    // Select and Edit write them as the editor would, Selected reads back what a request left
    // there, and the tests then inspect the worlds of the headless core directly.
    class SceneViewRequests : public ::testing::Test
    {
    protected:
        SceneViewRequests() { EditorLink::SubscribeEditorRequests(); }

        // An entity of the current world with a transform at (x, y) and, optionally, a tilemap.
        Entity MakeEntity(const std::string& name, float x, float y, bool tilemap)
        {
            const Entity entity = core.CreateEntity(name, false);
            core.AddComponent(entity, COMPONENT_TRANSFORM);
            // The component has to be added first, as the pointer returned for it is used without
            // a check.
            core.GetComponent<cTransform>(entity)->SetGlobalPosition({x, y, 1.0f});
            if (tilemap)
                core.AddComponent(entity, COMPONENT_TILEMAP);
            return entity;
        }
        static Cells CellsOf(const cTilemap& tilemap)
        {
            Cells cells;
            // tileX and tileY run in parallel, one inner list per tile set. The cells come out set
            // by set, so with more than one set their order need not be the order of painting.
            for (std::size_t set = 0; set < tilemap.tileX.size(); ++set)
                for (std::size_t i = 0; i < tilemap.tileX[set].size(); ++i)
                    cells.emplace_back(tilemap.tileX[set][i], tilemap.tileY[set][i]);
            return cells;
        }
        // The coordinates are a world position, not a cell; the handler works out the cell from
        // the entity's own position.
        bool Erase(Entity entity, float x, float y)
        {
            Editor_UI::OnDestroyTile event;
            event.entity = entity;
            event.x = x;
            event.y = y;
            return ecs.Request(event);
        }

        bool Paint(float x, float y, const std::string& texture = "Rock.png")
        {
            Editor_UI::OnTileCreate event;
            event.x = x;
            event.y = y;
            event.textureName = texture;
            // 0.25 and 0.75 occur once each among the four numbers, so a mix-up of corners or axes
            // shows when the smallest x and the largest y are read back.
            event.minUV = {0.25f, 0.5f};
            event.maxUV = {0.5f, 0.75f};
            return ecs.Request(event);
        }
        void Select(Entity entity)
        {
            // The id goes through a 32-bit local so that the block has the size that Selected
            // reads. The edited world below is a 64-bit value instead.
            const std::uint32_t id = entity;
            ecs.hub.WriteData(&id, sizeof id, sizeof id, Hdl_SELECTED_ENTITY, 2);
        }
        void Edit(std::uint64_t world) { ecs.hub.WriteData(&world, sizeof world, sizeof world, Hdl_EDITOR_WORLD, 2); }
        Entity Selected() { return ecs.Read<std::uint32_t>(Hdl_SELECTED_ENTITY); }
        std::vector<std::string> NamesIn(std::uint64_t world)
        {
            std::vector<std::string> names;
            for (const Entity entity : ecs.WorldAt(world).GetLivingEntities())
            {
                // An entity without this component is listed as "?", so it still counts and spoils
                // a comparison of names instead of ending the test on a null pointer.
                const auto* info = ecs.WorldAt(world).GetComponentManager().GetComponent<cEntityInfo>(entity);
                names.push_back(info ? info->entityName : "?");
            }
            return names;
        }

        // Must stay declared before core, which refers into it; members are initialised in the
        // order of declaration.
        TestSupport::HeadlessCore ecs;
        Core& core = ecs.core;
    };
}

TEST_F(SceneViewRequests, CameraRequestsWithoutASceneViewCameraDoNothing)
{
    // A living entity is given as the target, so the camera request has a valid entity and the
    // missing camera is what it must report.
    const Entity entity = MakeEntity("Target", 2.0f, -1.0f, false);
    Editor_UI::OnSetCameraPos move;
    move.entity = entity;
    Editor_UI::OnSetCameraZoom zoom;
    zoom.zoom = 2.0f;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ecs.Request(Editor_UI::OnResetCamera{}));
    EXPECT_FALSE(ecs.Request(move));
    EXPECT_FALSE(ecs.Request(zoom));
    const std::string out = testing::internal::GetCapturedStdout();
    // Three requests, three lines: each refusal reports once. The handle checked below shows that
    // a refused reset leaves no reset behind for a later reader.
    EXPECT_EQ(TestSupport::CountLines(out, "no editor camera"), 3) << out;
    EXPECT_FALSE(ecs.hub.HasHandle(Hdl_CAMERA_RESET));
}

// Cells are the offset from the entity rounded half away from zero: 0.4 from a cell's centre
// is still that cell, 0.6 is the neighbour.
TEST_F(SceneViewRequests, ErasingRemovesTheTileOfTheRoundedCell)
{
    struct Case
    {
        float dx, dy;
        Cells left;
    };
    // The entity stands at (2, 3). Erasing at (2.6, 3) gives an offset of 0.6, so cell (1, 0)
    // goes. An offset of -0.6 gives cell (-1, 0), which holds no tile: all three stay, and the
    // request still succeeds.
    const Case cases[] = {
        {0.4f, 0.0f, {{1, 0}, {0, 1}}},  {0.6f, 0.0f, {{0, 0}, {0, 1}}}, {-0.4f, 0.4f, {{1, 0}, {0, 1}}},
        {0.0f, 0.6f, {{0, 0}, {1, 0}}},  {-0.6f, 0.0f, {{0, 0}, {1, 0}, {0, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        // A new entity for each case, destroyed at its end, so every case starts from the same
        // three tiles.
        const Entity entity = MakeEntity("Tiles", 2.0f, 3.0f, true);
        cTilemap& tilemap = *core.GetComponent<cTilemap>(entity);
        // The first argument is the entity's position and the second the painted point, so their
        // difference is the wanted cell: (3, 3) against (2, 3) is cell (1, 0).
        for (const auto& cell : Cells{{0, 0}, {1, 0}, {0, 1}})
            tilemap.PaintTile({2.0f, 3.0f}, {2.0f + cell.first, 3.0f + cell.second}, {0.0f, 0.0f}, {1.0f, 1.0f},
                              "Rock.png");
        EXPECT_TRUE(Erase(entity, 2.0f + c.dx, 3.0f + c.dy));
        EXPECT_EQ(CellsOf(tilemap), c.left);
        // The count is kept beside the lists, so it could drift from them when a tile is erased;
        // both are checked.
        EXPECT_EQ(tilemap.tileCount, c.left.size());
        core.DestroyEntity(entity, false);
    }
}

TEST_F(SceneViewRequests, PaintingWithNothingSelectedMakesAndSelectsATilemapEntity)
{
    EXPECT_TRUE(Paint(3.0f, 2.0f));
    const Entity made = Selected();
    // Stops the test here, because the entity's components are dereferenced below without a null
    // check.
    ASSERT_NE(made, 0u);
    EXPECT_EQ(NamesIn(0), std::vector<std::string>{"Tilemap Entity"});
    const cTransform& transform = *core.GetComponent<cTransform>(made);
    // The new entity is placed at the painted point itself, which is why the first tile has offset
    // zero and lies in cell (0, 0).
    EXPECT_FLOAT_EQ(transform.GetGlobalPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(transform.GetGlobalPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(transform.GetGlobalPosition().z, 1.0f);
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_EDITOR_WORLD), 0u);
    EXPECT_EQ(ecs.hub.GetEntry(Hdl_SELECTED_ENTITY).writerTag, 2u);

    // Measured from the entity at (3, 2), the offset is (1.2, -0.4), which rounds to cell (1, 0).
    // The other texture must join the same tilemap and not start a new entity.
    EXPECT_TRUE(Paint(4.2f, 1.6f, "Moss.png"));
    EXPECT_EQ(Selected(), made) << "the same tilemap";
    EXPECT_EQ(NamesIn(0).size(), 1u);
    const cTilemap& tilemap = *core.GetComponent<cTilemap>(made);
    EXPECT_EQ(CellsOf(tilemap), (Cells{{0, 0}, {1, 0}})) << "the first tile in cell (0, 0)";
    EXPECT_EQ(tilemap.tileTextureNames, (std::vector<std::string>{"Rock.png", "Moss.png"}));
    EXPECT_EQ(tilemap.tileCount, 2u);
    // The first index is the tile set and the second the tile within it, so this is the Rock.png
    // tile painted first.
    EXPECT_FLOAT_EQ(tilemap.tileMinUV[0][0].x, 0.25f);
    EXPECT_FLOAT_EQ(tilemap.tileMaxUV[0][0].y, 0.75f);
}

TEST_F(SceneViewRequests, PaintingWithANonTilemapSelectedMakesANewTilemap)
{
    const Entity plain = MakeEntity("Plain", 0.0f, 0.0f, false);
    // The selection is a living entity, but one without a tilemap. Painting must not turn it into
    // one: it makes an entity of its own and moves the selection there.
    Select(plain);
    EXPECT_TRUE(Paint(1.0f, 1.0f));
    EXPECT_NE(Selected(), plain);
    EXPECT_EQ(NamesIn(0), (std::vector<std::string>{"Plain", "Tilemap Entity"}));
    EXPECT_EQ(core.GetComponent<cTilemap>(plain), nullptr);
    // A selection that names no living entity is no tilemap either.
    Select(2999);
    EXPECT_TRUE(Paint(1.0f, 1.0f));
    // Plain, the tilemap of the first paint and the one of the second. The earlier tilemap is not
    // picked up again, because the selection no longer named it.
    EXPECT_EQ(NamesIn(0).size(), 3u);
}

TEST_F(SceneViewRequests, PaintingGoesIntoTheWorldOfHandleFour)
{
    // The rest of the test addresses the new world by index 1, so another index would make it
    // meaningless.
    ASSERT_EQ(core.CreateWorld(), 1u);
    Edit(1);
    EXPECT_TRUE(Paint(5.0f, 5.0f));
    // Painting goes into world 1 and still has to leave world 0 current, or whatever runs after
    // the request would work on the wrong world.
    EXPECT_EQ(core.GetCurrentWorldIndex(), 0u) << "the current world is back";
    EXPECT_TRUE(NamesIn(0).empty());
    EXPECT_EQ(NamesIn(1), std::vector<std::string>{"Tilemap Entity"});
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_EDITOR_WORLD), 1u);
    const Entity made = Selected();
    // The offset from the entity at (5, 5) is (1, 0). The selected id has to be looked up in world
    // 1 for the tile to join the same tilemap and bring its count to 2.
    EXPECT_TRUE(Paint(6.0f, 5.0f));
    EXPECT_EQ(ecs.WorldAt(1).GetComponentManager().GetComponent<cTilemap>(made)->tileCount, 2u);
}

TEST_F(SceneViewRequests, PaintingIsRefusedWithoutAWorldToPaintIn)
{
    struct Case
    {
        std::uint64_t edited;
        const char* texture;
        const char* diagnostic;
    };
    // World 59 and world 7 are refused with different messages. The last two cases name a usable
    // world, so there the texture name alone is the reason.
    const Case cases[] = {
        {59, "Rock.png", "prefab is being edited"},
        {7, "Rock.png", "does not exist"},
        {0, "R", "too short"},
        {0, "", "too short"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edited);
        Edit(c.edited);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Paint(1.0f, 1.0f, c.texture));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.diagnostic), std::string::npos) << out;
        EXPECT_TRUE(NamesIn(0).empty());
        // A refusal must come before the selection is written. The edited world, too, keeps the
        // number set above, even when that number was the reason for refusing.
        EXPECT_FALSE(ecs.hub.HasHandle(Hdl_SELECTED_ENTITY));
        EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_EDITOR_WORLD), c.edited);
    }
}

TEST_F(SceneViewRequests, ErasingOnAnEntityWithoutATilemapIsRefused)
{
    const Entity plain = MakeEntity("Plain", 0.0f, 0.0f, false);
    // A living entity without a tilemap, the id 0 and an id that names no living entity: all three
    // get the same answer.
    for (const Entity entity : {plain, Entity(0), Entity(2999)})
    {
        SCOPED_TRACE(entity);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Erase(entity, 0.0f, 0.0f));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("no tile was erased"), std::string::npos) << out;
    }
    EXPECT_EQ(core.GetComponent<cTilemap>(plain), nullptr) << "none made";
}

TEST_F(SceneViewRequests, PhysicsSettingsReachOnlyTheCurrentWorld)
{
    ASSERT_EQ(core.CreateWorld(), 1u);
    // The two settings not assigned here keep the event's defaults, which the expectations on
    // world 1 show to be true.
    Editor_UI::OnUpdatePhysicsSystemSetting settings;
    settings.iterations = 1;
    settings.impulseResolution = false;
    settings.useAABBTree = false;
    {
        // The scope makes world 1 current until the closing brace. This request goes by the
        // current world, unlike painting, which goes by the handle of the edited world.
        WorldScope scope(1);
        EXPECT_TRUE(ecs.Request(settings));
    }
    const PhysicsSystem& edited = *ecs.WorldAt(1).GetSystemManager().GetSystem<PhysicsSystem>();
    EXPECT_EQ(edited.iterations, 1u);
    EXPECT_FALSE(edited.impulseResolution);
    EXPECT_TRUE(edited.collisionDetection);
    EXPECT_TRUE(edited.positionalCorrection);
    EXPECT_FALSE(edited.useAABBTree);
    const PhysicsSystem& other = *ecs.WorldAt(0).GetSystemManager().GetSystem<PhysicsSystem>();
    // World 0 still has five iterations and its flags on; shared settings would show 1 and false
    // here.
    EXPECT_EQ(other.iterations, 5u);
    EXPECT_TRUE(other.impulseResolution);
    EXPECT_TRUE(other.useAABBTree);
}

TEST_F(SceneViewRequests, LightingFlagIsStoredAndSetWithoutAGlobalLight)
{
    GlobalLightingSystem& lighting = *ecs.WorldAt(0).GetSystemManager().GetSystem<GlobalLightingSystem>();
    Editor_UI::OnUpdateLightingSettings request;
    // Sent as true and then as false, so the second expectation sees a real change and not a value
    // that was there from the start.
    request.lightingFlag = true;
    EXPECT_TRUE(ecs.Request(request));
    EXPECT_TRUE(lighting.settingsFlag);
    request.lightingFlag = false;
    EXPECT_TRUE(ecs.Request(request));
    EXPECT_FALSE(lighting.settingsFlag);
    // The flag is false just before this call, so the true that follows comes from the update and
    // not from a request.
    lighting.Update();
    EXPECT_TRUE(lighting.settingsFlag) << "the scene has no global light";
}
