// Items picked up into the player's inventory, handed in, or sent back to where they lay.

#include "Scripting/TriggerScripts.h"

#include "Support/GameplayScene.h"
#include "Support/OutputLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using TestSupport::EventProbe;
using TestSupport::GameplayScene;
using TestSupport::PlayerOptions;
using TestSupport::PlayerRig;

namespace
{
    // Holds a player with an inventory but without ball or scripts, plus the loaded pulse prefab.
    // Tests lay out items with Item, fake the contact with Touch and follow collectState: 0 is
    // lying in place, 2 is flying back and 3 is held. The inventory lives on the player, so all
    // items of one stage share it.
    struct ItemStage
    {
        ItemStage()
        {
            scene.LoadVfxPrefab();
            PlayerOptions options;
            options.ball = false;
            options.scripts = false;
            // Nine units left of an item at the default x 5, so an item drifting towards the
            // player would show in its x.
            options.position = MathLib::Vector3D(-4.0f, 0.0f, 1.0f);
            rig = scene.AddPlayer(options);
            scene.Add<cPlayerInventory>(rig.player);
        }
        Entity Item(CollectionMode mode, bool oneTime = false, float x = 5.0f)
        {
            const Entity e = scene.ColliderEntity("Orb", true);
            scene.Get<cTransform>(e)->SetGlobalPosition(MathLib::Vector3D(x, 2.0f, 1.0f), true);
            cCollectibleItem& item = scene.Add<cCollectibleItem>(e);
            item.itemType = AirOrbs;
            item.oneTime = oneTime;
            item.collectionMode = mode;
            cFadeEffect& fade = scene.Add<cFadeEffect>(e);
            fade.fadeEffectType = FADE_OUT;
            // At 1/60 s a pass this fade lasts 12 passes; tests that need it finished run about
            // 30.
            fade._fadeTime = 0.2f;
            scene.Add<cSprite>(e);
            scene.Add<cTriggerSwitch>(e).entityID.handleID = rig.player;
            // Attached last, so the script finds all the components when it starts.
            scene.AddScripts(e, {"CollectablesItemScript"});
            return e;
        }
        // The player's touch as the trigger driver reports it: ON, then held.
        void Touch(Entity e, int frames = 1)
        {
            cTriggerSwitch& sw = *scene.Get<cTriggerSwitch>(e);
            sw.currentState = ON;
            sw.previousState = OFF;
            scene.UpdatePass();
            // Only the first pass sees the change from OFF to ON. Touch(orb, 30) is therefore one
            // pick-up followed by 29 passes, not 30 pick-ups.
            sw.previousState = ON;
            sw.currentState = OFF;
            for (int i = 1; i < frames; ++i)
                scene.UpdatePass();
            // Leaves both states at OFF, so passes run by the test afterwards see an idle switch.
            sw.previousState = OFF;
        }
        cPlayerInventory& inventory() { return *scene.Get<cPlayerInventory>(rig.player); }
        cCollectibleItem& item(Entity e) { return *scene.Get<cCollectibleItem>(e); }

        GameplayScene scene;
        PlayerRig rig;
    };
}

TEST(CollectablesItemScript, APickUpPulsesCountsAndHidesAfterTheFade)
{
    ItemStage s;
    const Entity orb = s.Item(RETRIEVE_ITEM);
    // Deliberately far from the item: reading 5 later proves that the pick-up overwrote the return
    // point.
    s.item(orb).ItemInvPosition = MathLib::Vector3D(40.0f, 40.0f, 1.0f);
    // The probes must be listening before the touch, since both events are raised during its
    // single pass.
    EventProbe<Events_Gameplay::OnInitVFX> pulses(s.scene.world());
    EventProbe<Events_Gameplay::OnCustomiseVFX> looks(s.scene.world());
    s.Touch(orb);
    ASSERT_EQ(pulses.records.size(), 1u);
    EXPECT_EQ(pulses.records[0].vfxType, 6);
    // The pulse appears where the item lies, at (5, 2), not at the player's (-4, 0).
    EXPECT_FLOAT_EQ(pulses.records[0].posX, 5.0f);
    EXPECT_FLOAT_EQ(pulses.records[0].posY, 2.0f);
    ASSERT_EQ(looks.records.size(), 1u);
    EXPECT_FLOAT_EQ(looks.records[0].targetScaleX, 1.2f);
    EXPECT_FLOAT_EQ(looks.records[0].duration, 0.7f);
    EXPECT_EQ(looks.records[0].layer, -16);
    EXPECT_EQ(s.item(orb).collectState, 3) << "held in the same update";
    EXPECT_EQ(s.inventory().InventoryCount, 1);
    EXPECT_EQ(s.inventory().CountItemsOfType(AirOrbs), 1u);
    EXPECT_FLOAT_EQ(s.item(orb).ItemInvPosition.x, 5.0f) << "the return point is where it lay";
    // State and count change at once while the sprite stays visible until the fade ends, so a held
    // item is not necessarily hidden yet.
    EXPECT_TRUE(s.scene.Get<cSprite>(orb)->visible) << "still fading";
    // 30 passes are 0.5 s, well past the 0.2 s fade.
    for (int i = 0; i < 30; ++i)
        s.scene.UpdatePass();
    EXPECT_FALSE(s.scene.Get<cSprite>(orb)->visible);
    EXPECT_EQ(s.scene.Get<cFadeEffect>(orb)->currentFadeState, NORMAL);
    const MathLib::Vector3D at = s.scene.Get<cTransform>(orb)->GetGlobalPosition();
    EXPECT_FLOAT_EQ(at.x, 5.0f) << "a picked-up item never moves towards the player";

    // Touched again while held: nothing.
    s.Touch(orb);
    EXPECT_EQ(pulses.records.size(), 1u);
    EXPECT_EQ(s.inventory().InventoryCount, 1);
}

TEST(CollectablesItemScript, SentBackItLandsByTwoSecondsAndCanBePickedUpAgain)
{
    for (const bool oneTime : {false, true})
    {
        ItemStage s;
        const Entity orb = s.Item(RETRIEVE_ITEM, oneTime);
        // Long enough for the fade to end, so the item is hidden when it is sent back and has to
        // be shown again.
        s.Touch(orb, 30);
        ASSERT_EQ(s.item(orb).collectState, 3);
        s.item(orb).collectState = 2; // what a reset item or the air-orb puzzle does
        int frames = 0;
        // The cap turns an item that never lands into a failed check instead of an endless loop.
        while (s.item(orb).collectState == 2 && frames < 200)
        {
            s.scene.UpdatePass();
            ++frames;
        }
        // Two seconds are 120 passes at 1/60 s; two more are allowed for the start and the
        // landing.
        EXPECT_LE(frames, 122) << oneTime;
        EXPECT_EQ(s.item(orb).collectState, 0);
        const MathLib::Vector3D at = s.scene.Get<cTransform>(orb)->GetGlobalPosition();
        EXPECT_NEAR(at.x, 5.0f, 0.01f);
        EXPECT_NEAR(at.y, 2.0f, 0.01f);
        EXPECT_TRUE(s.scene.Get<cSprite>(orb)->visible);
        // The item never left its spot, so the flight has length zero, and normalising such a
        // direction would give NaN.
        EXPECT_FALSE(std::isnan(at.x));
        // A restorable item left the inventory; a one-time one stays in its map.
        EXPECT_EQ(s.inventory().collectedItems.count(orb), oneTime ? 1u : 0u) << oneTime;

        s.Touch(orb);
        EXPECT_EQ(s.item(orb).collectState, 3);
        // InventoryCount counts pick-ups, not items: one orb taken twice gives 2. Use
        // CountItemsOfType for what is held.
        EXPECT_EQ(s.inventory().InventoryCount, 2) << "the count grows on every pick-up";
    }
}

TEST(CollectablesItemScript, AResetItemFliesHomeAndAHandInTakesEveryItemOfItsType)
{
    ItemStage s;
    const Entity home = s.Item(RESET_ITEM, false, 8.0f);
    s.item(home).ItemInvPosition = MathLib::Vector3D(8.0f, 6.0f, 1.0f);
    s.Touch(home);
    // A reset item skips the held state: the touch takes it from 0 straight to 2, and it flies
    // from y 2 up to y 6.
    EXPECT_EQ(s.item(home).collectState, 2);
    for (int i = 0; i < 125 && s.item(home).collectState == 2; ++i)
        s.scene.UpdatePass();
    EXPECT_EQ(s.item(home).collectState, 0);
    EXPECT_NEAR(s.scene.Get<cTransform>(home)->GetGlobalPosition().y, 6.0f, 0.01f)
        << "never picked up: its loaded return point";

    const Entity a = s.Item(RETRIEVE_ITEM, false, 1.0f);
    const Entity b = s.Item(RETRIEVE_ITEM, false, 2.0f);
    // Item gives all of them the type AirOrbs, which is how the hand-in finds both a and b.
    const Entity handIn = s.Item(REMOVE_ITEMS, false, 12.0f);
    s.Touch(handIn);
    EXPECT_EQ(s.inventory().CountItemsOfType(AirOrbs), 0u) << "nothing to hand in changes nothing";
    s.Touch(a);
    s.Touch(b);
    EXPECT_EQ(s.inventory().CountItemsOfType(AirOrbs), 2u);
    s.Touch(handIn);
    EXPECT_EQ(s.inventory().CountItemsOfType(AirOrbs), 0u);
    // Handing in empties the inventory but does not put the items back into the world: they stay
    // in state 3 and hidden.
    EXPECT_EQ(s.item(a).collectState, 3);
    EXPECT_FALSE(s.scene.Get<cSprite>(a)->visible);
}

TEST(CollectablesItemScript, WithoutAPlayerOrAPrefab)
{
    {
        GameplayScene scene;
        const Entity e = scene.ColliderEntity("Orb", true);
        scene.Add<cCollectibleItem>(e);
        // The switch is already ON, so only the missing player can keep the item from being
        // collected.
        scene.Add<cTriggerSwitch>(e).currentState = ON;
        // Capturing starts before the script is attached, so a message printed at its start is
        // counted too.
        testing::internal::CaptureStdout();
        scene.AddScripts(e, {"CollectablesItemScript"});
        scene.Frames(3);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_GE(TestSupport::CountLines(out, "[CollectablesItemScript]"), 1) << out;
        EXPECT_EQ(scene.Get<cCollectibleItem>(e)->collectState, 0);
    }
    {
        // No pulse prefab: picked up all the same.
        GameplayScene scene;
        PlayerOptions options;
        options.ball = false;
        options.scripts = false;
        const PlayerRig rig = scene.AddPlayer(options);
        scene.Add<cPlayerInventory>(rig.player);
        const Entity e = scene.ColliderEntity("Flower", true);
        // Left at its defaults; the Flower count checked below relies on the default item type.
        scene.Add<cCollectibleItem>(e);
        scene.Add<cFadeEffect>(e);
        scene.Add<cSprite>(e);
        cTriggerSwitch& sw = scene.Add<cTriggerSwitch>(e);
        sw.entityID.handleID = rig.player;
        scene.AddScripts(e, {"CollectablesItemScript"});
        sw.currentState = ON;
        testing::internal::CaptureStdout();
        scene.UpdatePass();
        // The output is dropped on purpose: the test takes no position on what a missing prefab
        // prints.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(scene.Get<cCollectibleItem>(e)->collectState, 3);
        EXPECT_EQ(scene.Get<cPlayerInventory>(rig.player)->CountItemsOfType(Flower), 1u);
    }
}
