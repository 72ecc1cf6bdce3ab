// The global menu-system pointer: it names the GameGUI of the world initialised last, and never
// outlives the GameGUI it names.

#include "GameSystems/GameGUI.h"

#include "Support/AssertionWatch.h"
#include "Support/HeadlessCore.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
    GameGUI* MenuSystemOf(Core& core, std::uint64_t world)
    {
        return core.GetWorld(world)->GetSystemManager().GetSystem<GameGUI>().get();
    }
}

TEST(SceneChainMenuPointer, NamesTheLastInitialisedWorldsAndFallsBackToWorldZeros)
{
    {
        HeadlessCore ecs;
        Core& core = ecs.core;
        GameGUI* zero = MenuSystemOf(core, 0);
        ASSERT_NE(zero, nullptr);
        EXPECT_EQ(GameGUI::Get(), zero);

        ASSERT_EQ(core.CreateWorld(), 1u);
        GameGUI* overlay = MenuSystemOf(core, 1);
        EXPECT_NE(overlay, zero);
        EXPECT_EQ(GameGUI::Get(), overlay);

        // The overlay world destroyed at once, as the change into the third level does.
        core.DestroyWorld(1);
        core.DestroyFlaggedWorlds();
        EXPECT_EQ(GameGUI::Get(), zero);

        // A GameGUI that is not named leaves the pointer alone when it goes.
        ASSERT_EQ(core.CreateWorld(), 1u);
        GameGUI::SetInstance(zero);
        core.DestroyWorld(1);
        core.DestroyFlaggedWorlds();
        EXPECT_EQ(GameGUI::Get(), zero);

        // Two overlays: the named top one goes and world 0's is named, not the other overlay's.
        core.CreateWorld();
        core.CreateWorld();
        EXPECT_EQ(GameGUI::Get(), MenuSystemOf(core, 2));
        core.DestroyWorld(2);
        core.DestroyFlaggedWorlds();
        EXPECT_EQ(GameGUI::Get(), zero);
    }
    // With world 0 gone there is nothing left to name.
    EXPECT_EQ(GameGUI::Get(), nullptr);
}

TEST(SceneChainMenuPointer, AShutdownWithAnOverlayNamedLeavesNoPointer)
{
    AssertionWatch assertions;
    {
        HeadlessCore ecs;
        ecs.core.CreateWorld();
        ASSERT_EQ(GameGUI::Get(), MenuSystemOf(ecs.core, 1));
    }
    EXPECT_EQ(GameGUI::Get(), nullptr);
    EXPECT_EQ(assertions.Fired(), 0u) << assertions.LastCondition();
}
