// The scene view's requests over the bus: the camera requests without a scene-view camera,
// painting and erasing tiles, and the physics and lighting settings of the current world.

#include "EditorHub/EditorSubscriptions.h"

#include "Architecture/ECS/Core.h"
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

    class SceneViewRequests : public ::testing::Test
    {
    protected:
        SceneViewRequests() { EditorLink::SubscribeEditorRequests(); }

        // An entity of the current world with a transform at (x, y) and, optionally, a tilemap.
        Entity MakeEntity(const std::string& name, float x, float y, bool tilemap)
        {
            const Entity entity = core.CreateEntity(name, false);
            core.AddComponent(entity, COMPONENT_TRANSFORM);
            core.GetComponent<cTransform>(entity)->SetGlobalPosition({x, y, 1.0f});
            if (tilemap)
                core.AddComponent(entity, COMPONENT_TILEMAP);
            return entity;
        }
        static Cells CellsOf(const cTilemap& tilemap)
        {
            Cells cells;
            for (std::size_t set = 0; set < tilemap.tileX.size(); ++set)
                for (std::size_t i = 0; i < tilemap.tileX[set].size(); ++i)
                    cells.emplace_back(tilemap.tileX[set][i], tilemap.tileY[set][i]);
            return cells;
        }
        bool Erase(Entity entity, float x, float y)
        {
            Editor_UI::OnDestroyTile event;
            event.entity = entity;
            event.x = x;
            event.y = y;
            return ecs.Request(event);
        }

        TestSupport::HeadlessCore ecs;
        Core& core = ecs.core;
    };
}

TEST_F(SceneViewRequests, CameraRequestsWithoutASceneViewCameraDoNothing)
{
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
    const Case cases[] = {
        {0.4f, 0.0f, {{1, 0}, {0, 1}}},  {0.6f, 0.0f, {{0, 0}, {0, 1}}}, {-0.4f, 0.4f, {{1, 0}, {0, 1}}},
        {0.0f, 0.6f, {{0, 0}, {1, 0}}},  {-0.6f, 0.0f, {{0, 0}, {1, 0}, {0, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        const Entity entity = MakeEntity("Tiles", 2.0f, 3.0f, true);
        cTilemap& tilemap = *core.GetComponent<cTilemap>(entity);
        for (const auto& cell : Cells{{0, 0}, {1, 0}, {0, 1}})
            tilemap.PaintTile({2.0f, 3.0f}, {2.0f + cell.first, 3.0f + cell.second}, {0.0f, 0.0f}, {1.0f, 1.0f},
                              "Rock.png");
        EXPECT_TRUE(Erase(entity, 2.0f + c.dx, 3.0f + c.dy));
        EXPECT_EQ(CellsOf(tilemap), c.left);
        EXPECT_EQ(tilemap.tileCount, c.left.size());
        core.DestroyEntity(entity, false);
    }
}

TEST_F(SceneViewRequests, ErasingOnAnEntityWithoutATilemapIsRefused)
{
    const Entity plain = MakeEntity("Plain", 0.0f, 0.0f, false);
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
    Editor_UI::OnUpdatePhysicsSystemSetting settings;
    settings.iterations = 1;
    settings.impulseResolution = false;
    settings.useAABBTree = false;
    {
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
    EXPECT_EQ(other.iterations, 5u);
    EXPECT_TRUE(other.impulseResolution);
    EXPECT_TRUE(other.useAABBTree);
}

TEST_F(SceneViewRequests, LightingFlagIsStoredAndSetWithoutAGlobalLight)
{
    GlobalLightingSystem& lighting = *ecs.WorldAt(0).GetSystemManager().GetSystem<GlobalLightingSystem>();
    Editor_UI::OnUpdateLightingSettings request;
    request.lightingFlag = true;
    EXPECT_TRUE(ecs.Request(request));
    EXPECT_TRUE(lighting.settingsFlag);
    request.lightingFlag = false;
    EXPECT_TRUE(ecs.Request(request));
    EXPECT_FALSE(lighting.settingsFlag);
    lighting.Update();
    EXPECT_TRUE(lighting.settingsFlag) << "the scene has no global light";
}
