// Four air orbs in one flight raise the stamina level; landing with fewer sends them back.

#include "Scripting/TriggerScripts.h"

#include "Support/GameplayScene.h"
#include "Support/OutputLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using TestSupport::GameplayScene;
using TestSupport::PlayerOptions;
using TestSupport::PlayerRig;

namespace
{
    // A player at (0, 0, 1) carrying only an inventory and the puzzle script, next to a floor to
    // land on. Tests put items straight into the inventory with Held, call Land when the flight
    // should end, and then step the script with UpdatePass.
    struct OrbStage
    {
        OrbStage()
        {
            PlayerOptions options;
            options.ball = false;
            options.scripts = false;
            options.position = MathLib::Vector3D(0.0f, 0.0f, 1.0f);
            rig = scene.AddPlayer(options);
            scene.world().AddComponent<cPlayerInventory>(rig.player, std::make_unique<cPlayerInventory>());
            scene.AddScripts(rig.player, {"AirOrbsPuzzleScript"});
            floor = scene.ColliderEntity("Floor");
            // One frame runs here, so a test's first UpdatePass acts on a scene that has already
            // been stepped.
            scene.Frames(1);
        }
        // An item held since it was picked up at x = 5 + 2 * index.
        Entity Held(CollectibleTypes type)
        {
            const Entity e = scene.ColliderEntity(type == AirOrbs ? "Orb" : "Flower", true);
            auto& w = scene.world();
            w.AddComponent<cTriggerSwitch>(e, std::make_unique<cTriggerSwitch>());
            w.AddComponent<cFadeEffect>(e, std::make_unique<cFadeEffect>());
            w.AddComponent<cSprite>(e, std::make_unique<cSprite>());
            auto item = std::make_unique<cCollectibleItem>();
            item->itemType = type;
            // State 3 is held or hidden; the tests below expect 2 while an orb flies back and 0
            // once it is in place again.
            item->collectState = 3;
            // The index is the list's size before this item is pushed, so the first goes to x = 5,
            // the second to 7 and the third to 9.
            item->ItemInvPosition = MathLib::Vector3D(5.0f + 2.0f * static_cast<float>(items.size()), 3.0f, 1.0f);
            w.AddComponent<cCollectibleItem>(e, std::move(item));
            // The item sits at the player's place, not at its pick-up place, so a returning orb
            // has a real distance to cover: the first goes from (0, 0) to (5, 3).
            scene.Get<cTransform>(e)->SetGlobalPosition(MathLib::Vector3D(0.0f, 0.0f, 1.0f), true);
            // The component is looked up again because the local pointer was emptied by the move
            // into the world.
            inventory().AddItem(scene.Get<cCollectibleItem>(e), e);
            items.push_back(e);
            return e;
        }
        void Land() { scene.Touch(rig.player, floor, MathLib::Vector3D(0.0f, 1.0f, 0.0f)); }
        cPlayerInventory& inventory() { return *scene.Get<cPlayerInventory>(rig.player); }
        cStamina& stamina() { return *scene.Get<cStamina>(rig.player); }
        // Indexed by the order of the Held calls, not by inventory slot, so an orb can still be
        // checked after the inventory has given it up.
        cCollectibleItem& item(std::size_t i) { return *scene.Get<cCollectibleItem>(items[i]); }

        GameplayScene scene;
        PlayerRig rig;
        Entity floor = 0;
        std::vector<Entity> items;
    };
}

TEST(AirOrbsPuzzleScript, FourOrbsInOneFlightRaiseTheLevel)
{
    OrbStage s;
    for (int i = 0; i < 4; ++i)
        s.Held(AirOrbs);
    // No landing is needed: the pass that finds four orbs raises the level.
    s.scene.UpdatePass();
    EXPECT_EQ(s.stamina().staminaLevel, 2u);
    EXPECT_FLOAT_EQ(s.stamina().maxStamina, 200.0f);
    // Only the maximum has jumped to 200 at this point; the current stamina is still 100 while the
    // levelling flag is set.
    EXPECT_FLOAT_EQ(s.stamina().currentStamina, 100.0f);
    EXPECT_TRUE(s.stamina().isLevellingUp);
    EXPECT_EQ(s.inventory().CountItemsOfType(AirOrbs), 0u);
    // The orbs stay hidden where they were taken, not to be taken again.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(s.item(i).collectState, 3);
    // A second pass must not count the same orbs again.
    s.scene.UpdatePass();
    EXPECT_EQ(s.stamina().staminaLevel, 2u);
}

TEST(AirOrbsPuzzleScript, LandingEarlySendsTheOrbsBackButNotTheFlowers)
{
    OrbStage s;
    for (int i = 0; i < 3; ++i)
        s.Held(AirOrbs);
    // With the flower the player holds four items but only three orbs, so counting items of every
    // type would wrongly raise the level.
    s.Held(Flower);
    s.scene.UpdatePass();
    EXPECT_EQ(s.item(0).collectState, 3); // still in the air
    s.Land();
    s.scene.UpdatePass();
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(s.item(i).collectState, 2);
    EXPECT_EQ(s.item(3).collectState, 3);
    // The flight takes 2 s when only the puzzle steps it.
    for (int i = 0; i < 125; ++i)
        s.scene.UpdatePass();
    // The 125 passes make about 2.08 s at 60 a second, just past the flight's end, so the orbs
    // must have settled.
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(s.item(i).collectState, 0);
        const MathLib::Vector3D at = s.scene.Get<cTransform>(s.items[i])->GetGlobalPosition();
        EXPECT_NEAR(at.x, s.item(i).ItemInvPosition.x, 0.01f);
        EXPECT_NEAR(at.y, 3.0f, 0.01f);
    }
    EXPECT_EQ(s.item(3).collectState, 3);
    EXPECT_EQ(s.stamina().staminaLevel, 1u);
}

// The count must be exactly four: with five, neither the level rises nor does landing send the
// orbs back.
TEST(AirOrbsPuzzleScript, FiveOrbsDoNothing)
{
    OrbStage s;
    for (int i = 0; i < 5; ++i)
        s.Held(AirOrbs);
    s.Land();
    s.scene.UpdatePass();
    EXPECT_EQ(s.stamina().staminaLevel, 1u);
    EXPECT_EQ(s.inventory().CountItemsOfType(AirOrbs), 5u);
    EXPECT_EQ(s.item(0).collectState, 3);
}

TEST(AirOrbsPuzzleScript, APlayerWithoutAnInventoryIsLeftAlone)
{
    GameplayScene scene;
    PlayerOptions options;
    options.ball = false;
    options.scripts = false;
    const PlayerRig rig = scene.AddPlayer(options);
    // Capturing starts before the script is added, so a message printed at that moment is counted
    // too.
    testing::internal::CaptureStdout();
    scene.AddScripts(rig.player, {"AirOrbsPuzzleScript"});
    scene.Frames(3);
    const std::string out = testing::internal::GetCapturedStdout();
    // Three frames but a single line: the missing inventory is reported once, not every frame.
    EXPECT_EQ(TestSupport::CountLines(out, "[AirOrbsPuzzleScript]"), 1) << out;
    EXPECT_EQ(scene.Get<cStamina>(rig.player)->staminaLevel, 1u);
}
