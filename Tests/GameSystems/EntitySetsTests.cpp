// The systems that only keep entity sets for other code.

#include "GameSystems/TotemSystem.h"

#include "Support/GameplayScene.h"

#include <gtest/gtest.h>

// Adds and removes the totem component on one entity and checks that TotemSystem's entity set
// follows each change at once, with no system update in between, starting from an entity outside
// the set.
TEST(EntitySets, TotemSetFollowsTheComponentAtOnce)
{
    TestSupport::GameplayScene scene;
    World& world = scene.world();
    const auto totems = world.GetSystemManager().GetSystem<TotemSystem>();
    ASSERT_NE(totems, nullptr);
    const Entity e = world.CreateEntity("Totem", true);
    EXPECT_FALSE(totems->entities.count(e) == 1);
    world.AddComponent<cTotemAttribute>(e, std::make_unique<cTotemAttribute>());
    EXPECT_TRUE(totems->entities.count(e) == 1);
    world.RemoveComponent(e, COMPONENT_TOTEMATTRIBUTE);
    EXPECT_FALSE(totems->entities.count(e) == 1);
}
