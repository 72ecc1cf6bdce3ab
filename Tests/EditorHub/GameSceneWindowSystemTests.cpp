// Scene-view picking: mouse presses and releases on the global bus, the pick read from handle 7
// and the selection events.

#include "EditorHub/GameSceneWindowSystem.h"

#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cTilemap.h"
#include "EditorHub/EditedWorld.h"
#include "Support/HeadlessCore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using MathLib::Vector2D;
    using MathLib::Vector3D;

    // The bus handler below is a free function that cannot reach the fixture, so the ids it
    // receives are kept here, oldest first.
    std::vector<Entity> g_selections;

    bool RecordSelection(std::int32_t, Editor_UI::OnSelectedEntityHeirachy* event)
    {
        g_selections.push_back(event->entity);
        return true;
    }

    class ScenePicking : public ::testing::Test
    {
    public:
        // The list outlives a single test, so it is emptied here. The bus belongs to the fixture's
        // own core, so each test subscribes the recorder afresh.
        void SetUp() override
        {
            g_selections.clear();
            h.globalBus.Subscribe<Editor_UI::OnSelectedEntityHeirachy>(&RecordSelection, 0);
        }

        bool Mouse(float x, float y, bool pressed)
        {
            return h.globalBus.Publish(new Events_UI::OnMouseClick{x, y, 0, pressed});
        }
        // A press and a release; the pick, or ~0u when nothing was picked.
        Entity Click(float x, float y) { return Drag(x, y, x, y); }
        // Exactly one new event must arrive between press and release. None, or two because a
        // second picker also answered, gives ~0u. A click on empty ground is different: its one
        // event carries entity 0, so the result is 0.
        Entity Drag(float fromX, float fromY, float toX, float toY)
        {
            const std::size_t before = g_selections.size();
            Mouse(fromX, fromY, true);
            Mouse(toX, toY, false);
            return g_selections.size() == before + 1 ? g_selections.back() : ~0u;
        }

        // A 1 x 1 sprite (256 pixels at scale 1) centred on (x, y) in the current world.
        Entity Sprite(float x, float y, std::int32_t layer, bool visible = true)
        {
            const Entity e = h.core.CreateEntity("Sprite", false);
            h.core.AddComponent(e, COMPONENT_TRANSFORM);
            h.core.AddComponent(e, COMPONENT_SPRITE);
            h.core.GetComponent<cTransform>(e)->SetGlobalPosition(Vector3D(x, y, 1), true);
            cSprite& sprite = *h.core.GetComponent<cSprite>(e);
            sprite.Dimension = Vector2D(256, 256);
            sprite.layer = layer;
            sprite.visible = visible;
            return e;
        }

        TestSupport::HeadlessCore h;
    };
}

TEST_F(ScenePicking, RepeatedClicksStepThroughOverlapsAndADragStartsAgain)
{
    // Both sprites share the same z, so the layer decides and the lower one comes first. The first
    // covers x from -0.5 to 0.5 and the second from -0.3 to 0.7, so the points 0.1 and 0.15 lie in
    // both.
    const Entity top = Sprite(0, 0, 1);
    const Entity below = Sprite(0.2f, 0, 3);
    Sprite(5, 5, 0); // elsewhere

    struct Step
    {
        const char* what;
        float fromX, toX;
        Entity expected;
    };
    // The rows run in order on one scene, and each depends on the pick before it. With two sprites
    // under the mouse the third click wraps round to the top. The drag leaves the top one picked,
    // so a cycle carried on to 0.15 would give the lower one; getting the top shows that a new
    // place restarts it.
    const Step steps[] = {
        {"first click", 0.1f, 0.1f, top},
        {"second click", 0.1f, 0.1f, below},
        {"third click", 0.1f, 0.1f, top},
        {"fourth click", 0.1f, 0.1f, below},
        {"a drag resets", 0.3f, 0.1f, top},
        {"a click at a new place starts at the top", 0.15f, 0.15f, top},
        {"then steps on", 0.15f, 0.15f, below},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(Drag(s.fromX, 0, s.toX, 0), s.expected);
        // The event and the hub entry must name the same entity, as readers may use either.
        EXPECT_EQ(h.Read<std::uint32_t>(Hdl_SELECTED_ENTITY), s.expected);
    }
    // No sprite reaches (20, 20). The old selection is not kept: the event and the handle both
    // turn to 0.
    EXPECT_EQ(Click(20, 20), 0u);
    EXPECT_EQ(h.Read<std::uint32_t>(Hdl_SELECTED_ENTITY), 0u);
    EXPECT_EQ(h.hub.GetEntry(Hdl_SELECTED_ENTITY).writerTag, 2);
}

TEST_F(ScenePicking, EqualDepthsKeepAscendingIds)
{
    // Position and layer are equal, so only the tie rule orders these two. The second click at the
    // same point steps on to the later entity.
    const Entity first = Sprite(0, 0, 2);
    const Entity second = Sprite(0, 0, 2);
    EXPECT_EQ(Click(0.1f, 0.1f), first);
    EXPECT_EQ(Click(0.1f, 0.1f), second);
}

TEST_F(ScenePicking, AnInvisibleSpriteWithAColliderIsPickedByItsColliderBox)
{
    // By layer alone the hidden sprite, at -3, would come before the visible one at 5. The first
    // case expects it last, so its depth cannot come from its layer.
    const Entity visible = Sprite(0, 0, 5);
    const Entity hidden = Sprite(0, 0, -3, false);
    h.core.AddComponent(hidden, COMPONENT_COLLIDER);
    cCollider& collider = *h.core.GetComponent<cCollider>(hidden);
    // The box reaches 2 units each way while the sprite reaches 0.5, so x = 1.5 meets the collider
    // alone.
    collider.SetMinExtent(Vector3D(-2, -2, 0));
    collider.SetMaxExtent(Vector3D(2, 2, 0));

    struct Case
    {
        std::uint8_t debugDraw;
        float x;
        std::vector<Entity> cycle;
    };
    // Each cycle holds the expected picks in order, and its length is also the number of clicks
    // made.
    const Case cases[] = {
        {0, 0.1f, {visible, hidden}}, // depth 999: after every sprite
        {1, 0.1f, {hidden, visible}}, // depth -999: first
        {0, 1.5f, {hidden}},          // outside the sprite, inside the collider box
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.debugDraw));
        h.hub.WriteData(&c.debugDraw, 1, 1, Hdl_ENABLE_DEBUGDRAW, 1);
        // The first two cases click the same point. Without a pick elsewhere between them, the
        // second would carry on the first one's cycle instead of starting at its front.
        Drag(30, 30, 31, 31); // leave the last pick behind
        std::vector<Entity> picks;
        for (std::size_t i = 0; i < c.cycle.size(); ++i)
            picks.push_back(Click(c.x, 0));
        EXPECT_EQ(picks, c.cycle);
    }
}

TEST_F(ScenePicking, TilemapsArePickedByTheirFilledCellsAndAPressReportsTheSelectedTilemapsCells)
{
    const Entity map = h.core.CreateEntity("Map", false);
    h.core.AddComponent(map, COMPONENT_TRANSFORM);
    h.core.AddComponent(map, COMPONENT_TILEMAP);
    h.core.GetComponent<cTransform>(map)->SetGlobalPosition(Vector3D(10, 10, 1), true);
    cTilemap& tiles = *h.core.GetComponent<cTilemap>(map);
    // This fills the cell around (12, 10), two units right of the map's position. The clicks below
    // hit it at 12.3 and find nothing at 11.0.
    tiles.PaintTile(Vector2D(10, 10), Vector2D(12, 10), Vector2D(0, 0), Vector2D(1, 1), "Ground");
    tiles.layer = 4;

    EXPECT_EQ(Click(12.3f, 9.8f), map);
    EXPECT_EQ(Click(11.0f, 10.0f), 0u); // an empty cell: not the sprite box either

    struct Case
    {
        Entity selected;
        float x;
        std::uint8_t offTile;
    };
    // The first and last rows press at the same spot. Only the selection differs, so with nothing
    // selected even a filled cell counts as off tile.
    const Case cases[] = {{map, 12.2f, 0}, {map, 13.0f, 1}, {0, 12.2f, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        // The selection is written directly, so a row does not depend on what an earlier click
        // picked.
        EditorLink::WriteSelectedEntity(c.selected, 2);
        // No release follows, so the flag read next has to come from the press itself.
        EXPECT_TRUE(Mouse(c.x, 10, true));
        EXPECT_EQ(h.Read<std::uint8_t>(Hdl_SCENEVIEW_PRESS_OFF_TILE), c.offTile);
    }

    // The box now spans 9.5 to 10.5 on both axes: 10.2 is inside, and the painted cell at 12.3 no
    // longer counts.
    tiles.enableTilemap = false; // then the plain 1 x 1 box around its position
    EXPECT_EQ(Click(10.2f, 10.2f), map);
    EXPECT_EQ(Click(12.3f, 9.8f), 0u);
}

TEST_F(ScenePicking, OnlyTheCurrentWorldsPickerActsAndADestroyedWorldLeavesNoHandlers)
{
    ASSERT_EQ(h.core.CreateWorld(), 1u);
    Entity inOne = 0;
    {
        WorldScope scope(1);
        inOne = Sprite(0, 0, 0);
    }
    EXPECT_EQ(Click(0.1f, 0.1f), 0u); // world 0 has nothing there; world 1 stays silent
    // Had the picker of world 1 answered as well, there would be two events here.
    EXPECT_EQ(g_selections.size(), 1u);
    {
        WorldScope scope(1);
        EXPECT_EQ(Click(0.1f, 0.1f), inOne);
    }

    // An overlay world destroyed and made again: one click still gives one pick.
    ASSERT_TRUE(h.core.DestroyWorld(1));
    h.core.DestroyFlaggedWorlds();
    // Each live world accounts for two mouse handlers: 2 with world 0 alone, 4 once world 1 is
    // back. Handlers left behind by the destroyed world would make these counts 4 and 6.
    EXPECT_EQ(h.globalBus.SubscriptionCount<Events_UI::OnMouseClick>(), 2u);
    ASSERT_EQ(h.core.CreateWorld(), 1u);
    EXPECT_EQ(h.globalBus.SubscriptionCount<Events_UI::OnMouseClick>(), 4u);
    // Emptied so that the last check counts only the click made in the new world.
    g_selections.clear();
    {
        WorldScope scope(1);
        const Entity again = Sprite(0, 0, 0);
        EXPECT_EQ(Click(0.1f, 0.1f), again);
    }
    EXPECT_EQ(g_selections.size(), 1u);
}
