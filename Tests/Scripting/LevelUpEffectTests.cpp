// The level-up show: the lift, the room moved onto the player for the middle two seconds, the
// three effects and the way back to normal, also when a second level-up comes mid-show.

#include "Scripting/StaminaScripts.h"

#include "Support/GameplayScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::EventProbe;
using TestSupport::GameplayScene;

namespace
{
    // Both the place where the fixture puts the room and the place the effect must return it to,
    // so the two have to agree.
    const MathLib::Vector3D PARKED{-1000.0f, -1000.0f, 1.0f};

    struct Show
    {
        // Runs one frame at the end so that the effect has started and subscribed before a test
        // publishes a level-up.
        explicit Show(double frameSeconds = 1.0 / 60.0, bool prefab = true, bool room = true) : scene(frameSeconds)
        {
            if (prefab)
                scene.LoadVfxPrefab();
            TestSupport::PlayerOptions options;
            // No ball and no player scripts, which leaves LevelUpEffect as the only script the
            // fixture attaches.
            options.ball = false;
            options.scripts = false;
            options.position = MathLib::Vector3D(5.0f, 5.0f, 1.0f);
            player = scene.AddPlayer(options).player;
            // Read before any show begins, as the value the tests expect back afterwards.
            gravity = Gravity();
            if (room)
            {
                // The parameter room hides the member of the same name, hence this-> here and
                // below.
                this->room = scene.world().CreateEntity("ZuzLevelUpRoom", true);
                auto transform = std::make_unique<cTransform>();
                transform->SetGlobalPosition(PARKED, true);
                scene.world().AddComponent<cTransform>(this->room, std::move(transform));
                auto r = std::make_unique<cRoom>();
                r->RoomType = LevelUpBlur;
                r->RoomScale = MathLib::Vector3D(50.0f, 50.0f, 0.0f);
                scene.world().AddComponent<cRoom>(this->room, std::move(r));
            }
            effect = scene.world().CreateEntity("LevelUp", true);
            scene.AddScripts(effect, {"LevelUpEffect"});
            scene.Frames(1);
        }

        // Returns what Publish reports: the tests expect true while the effect is subscribed and
        // false once it has been destroyed. The event is handed over to Publish and not deleted
        // here.
        bool LevelUp(Entity who)
        {
            auto* event = new Events_Gameplay::OnTriggerLevelUpEffect();
            event->playerEntityID = who;
            return scene.world().Publish(event);
        }
        float Gravity() { return scene.Get<cRigidBody>(player)->GravityScale; }
        MathLib::Vector3D RoomAt() { return scene.Get<cTransform>(room)->GetGlobalPosition(); }

        GameplayScene scene;
        // The probes take scene.world(), so they must stay declared after the scene. They are then
        // also destroyed before it.
        EventProbe<Events_Gameplay::OnInitVFX> inits{scene.world()};
        EventProbe<Events_Gameplay::OnCustomiseVFX> looks{scene.world()};
        Entity player = 0;
        Entity room = 0;
        Entity effect = 0;
        float gravity = 0.0f; // the player's own
    };
}

TEST(LevelUpEffect, RoomHoldsThePlayerFromThreeToOneSecondLeft)
{
    Show s;
    ASSERT_TRUE(s.LevelUp(s.player));
    EXPECT_EQ(s.Gravity(), 0.0f);
    EXPECT_FLOAT_EQ(s.scene.Get<cPlayerAttribute>(s.player)->stunTimeCounter, 4.0f);
    ASSERT_EQ(s.inits.records.size(), 1u);
    EXPECT_EQ(s.inits.records[0].vfxType, 6);
    ASSERT_EQ(s.looks.records.size(), 1u);
    EXPECT_FLOAT_EQ(s.looks.records[0].duration, 0.7f);
    EXPECT_FLOAT_EQ(s.looks.records[0].targetScaleX, 1.2f);
    EXPECT_EQ(s.looks.records[0].layer, -16);

    // The counter starts at 4 s. After 59 frames (0.98 s) about 3.02 s are left, so the room has
    // not moved yet; the next two frames carry the counter below 3.
    s.scene.Frames(59);
    EXPECT_EQ(s.RoomAt(), PARKED);
    s.scene.Frames(2);
    EXPECT_NE(s.RoomAt(), PARKED);
    // One effect from the start of the show plus two that arrive together with the room.
    ASSERT_EQ(s.inits.records.size(), 3u);
    EXPECT_EQ(s.inits.records[1].vfxType, 7);
    EXPECT_EQ(s.inits.records[2].vfxType, 6);
    EXPECT_FLOAT_EQ(s.looks.records[1].rotationSpeed, 0.15f);
    EXPECT_FLOAT_EQ(s.looks.records[2].targetScaleY, 1.8f);
    EXPECT_FLOAT_EQ(s.looks.records[2].initialScaleX, 1.2f);
    EXPECT_FLOAT_EQ(s.looks.records[2].duration, 3.0f);
    s.scene.Frames(2);
    EXPECT_TRUE(s.scene.Get<cRoom>(s.room)->IsPlayerInRoom);

    // 59 + 2 + 2 + 118 = 181 frames, or 3.02 s, which puts the counter just under the one second
    // at which the room leaves.
    s.scene.Frames(118); // 3 s in: gravity back, room parked, the player still stunned
    EXPECT_EQ(s.RoomAt(), PARKED);
    EXPECT_FLOAT_EQ(s.Gravity(), s.gravity);
    EXPECT_FALSE(s.scene.Get<cRoom>(s.room)->IsPlayerInRoom);
}

TEST(LevelUpEffect, SecondLevelUpKeepsTheSavedGravity)
{
    Show s;
    s.scene.Get<cRigidBody>(s.player)->SetGravityScale(2.0f);
    ASSERT_TRUE(s.LevelUp(s.player));
    // 190 frames are 3.17 s, so about 0.83 s of the stun is still running when the next level-up
    // is published.
    s.scene.Frames(190); // past the room removal: gravity given back
    EXPECT_FLOAT_EQ(s.Gravity(), 2.0f);
    s.scene.Get<cRigidBody>(s.player)->SetGravityScale(2.0f);
    ASSERT_TRUE(s.LevelUp(s.player));
    s.scene.Frames(30);
    // If this event saved the current gravity it would store 0, and the player would be left
    // weightless after the show.
    ASSERT_TRUE(s.LevelUp(s.player)); // mid-show: gravity is 0 now
    // 200 frames are 3.33 s, counted from the restarted 4 s, so the room has been removed again.
    s.scene.Frames(200);
    EXPECT_FLOAT_EQ(s.Gravity(), 2.0f);
    EXPECT_EQ(s.RoomAt(), PARKED);
}

TEST(LevelUpEffect, LongFramePlacesAndRemovesTheRoomInOneGo)
{
    // One frame of 3.5 s takes the counter from 4 to 0.5, past both the 3 s and the 1 s marks.
    // Neither step may be lost: all three effects appear, and the room still ends up parked.
    Show s(3.5);
    ASSERT_TRUE(s.LevelUp(s.player));
    s.scene.Frames(1);
    EXPECT_EQ(s.inits.records.size(), 3u);
    EXPECT_EQ(s.RoomAt(), PARKED);
    EXPECT_FLOAT_EQ(s.Gravity(), s.gravity);
}

TEST(LevelUpEffect, AnimationLeavesItsLoopWithoutAGraph)
{
    Show s;
    cAnimation* animation = s.scene.Get<cAnimation>(s.player);
    cPlayerAttribute* attribute = s.scene.Get<cPlayerAttribute>(s.player);
    ASSERT_NE(animation, nullptr);
    // The clip, sheet and loop flag the player is to go back to when the show ends.
    attribute->prevAnim = "Spritesheet_Zuz_Idle2.anim";
    attribute->prevSprite = "Spritesheet_Zuz_Idle2.sprite";
    attribute->prevAnimLoop = true;
    ASSERT_TRUE(s.LevelUp(s.player));
    // Written by hand because the player has no graph here to bring it into the loop clip.
    animation->animationDataName = "Spritesheet_Zuz_LevelUp-LOOP.anim";
    s.scene.Frames(60 * 3 + 20); // 0.67 s left: still looping
    EXPECT_EQ(animation->animationDataName, "Spritesheet_Zuz_LevelUp-LOOP.anim");
    // 220 frames in all leave 0.33 s, so the change of clip falls between 0.67 s and 0.33 s before
    // the end.
    s.scene.Frames(20);
    EXPECT_EQ(animation->animationDataName, "Spritesheet_Zuz_Idle2.anim");
}

TEST(LevelUpEffect, MissingPiecesAreSkipped)
{
    {
        Show s(1.0 / 60.0, false, false); // no prefab, no room
        ASSERT_TRUE(s.LevelUp(s.player));
        EXPECT_TRUE(s.inits.records.empty());
        // 250 frames are 4.17 s, longer than the whole show, so every stage runs without a room to
        // move.
        s.scene.Frames(250);
        EXPECT_FLOAT_EQ(s.Gravity(), s.gravity);
    }
    {
        Show s; // a player without a body
        const Entity bare = s.scene.world().CreateEntity("Bare", true);
        s.scene.world().AddComponent<cTransform>(bare, std::make_unique<cTransform>());
        // The result is ignored: what counts is that no effect was started for this entity.
        s.LevelUp(bare);
        EXPECT_TRUE(s.inits.records.empty());
        s.LevelUp(0);
        s.scene.Frames(2);
        EXPECT_EQ(s.RoomAt(), PARKED);
    }
}

TEST(LevelUpEffect, EndDropsTheSubscription)
{
    Show s;
    s.scene.world().DestroyEntity(s.effect, true);
    // Gives the destroyed entity a frame to go before the event is published.
    s.scene.Frames(1);
    EXPECT_FALSE(s.LevelUp(s.player));
    EXPECT_FLOAT_EQ(s.Gravity(), s.gravity);
}
