// The zones that hold back the jump or the regeneration, before and after the player in entity
// order, and the bubble pit that captures, lifts and releases the player.

#include "Scripting/Gameplay/PlayerZoneScripts.h"

#include "Support/GameplayScene.h"

#include <gtest/gtest.h>

#include <string>

using TestSupport::GameplayScene;
using TestSupport::PlayerOptions;
using TestSupport::PlayerRig;

namespace
{
    constexpr std::uint8_t KEY_UP = 32;
    constexpr std::uint8_t KEY_USE = 88;

    // A zone entity with a collider and the script; made before or after the player.
    struct ZoneStage
    {
        ZoneStage(const std::string& script, bool zoneFirst)
        {
            if (zoneFirst)
                zone = MakeZone(script);
            PlayerOptions options;
            options.ball = false;
            options.stamina = 50.0f;
            rig = scene.AddPlayer(options);
            // The player stands on a floor of its own that no step moves.
            scene.Get<cRigidBody>(rig.player)->BodyType = BodyType::Static;
            floor = scene.ColliderEntity("Floor");
            scene.Touch(rig.player, floor, MathLib::Vector3D(0.0f, 1.0f, 0.0f));
            if (!zoneFirst)
                zone = MakeZone(script);
        }
        Entity MakeZone(const std::string& script)
        {
            const Entity e = scene.ColliderEntity("Zone", true);
            scene.AddScripts(e, {script});
            return e;
        }
        GameplayScene scene;
        PlayerRig rig;
        Entity zone = 0;
        Entity floor = 0;
    };
}

TEST(PlayerZoneScripts, AZoneActsFromTheFramesAfterItsUpdate)
{
    // Holding the jump from the frame the contact begins: a zone updated before the player
    // disarms the jump at once; one updated after it clears canJump only after the player's
    // update has read it, so one jump gets through.
    for (const bool zoneFirst : {true, false})
    {
        SCOPED_TRACE(zoneFirst ? "zone first" : "zone after the player");
        ZoneStage stage("PreventJumpTriggerScript", zoneFirst);
        stage.scene.Frames(2);
        stage.scene.Input().PressKey(KEY_UP);
        stage.scene.Frames(1);
        stage.scene.Touch(stage.zone, stage.rig.player, MathLib::Vector3D(0.0f, 1.0f, 0.0f));
        int jumps = 0;
        for (int i = 0; i < 10; ++i)
        {
            stage.scene.Frames(1);
            jumps += stage.scene.Get<cPlayerAttribute>(stage.rig.player)->currentState == JUMPING ? 1 : 0;
        }
        EXPECT_EQ(jumps > 0, !zoneFirst);
        // Whoever updates last in the frame leaves its value.
        EXPECT_EQ(stage.scene.Get<cPlayerAttribute>(stage.rig.player)->canJump, zoneFirst);
    }

    // The regeneration zone: the player's StaminaScript turns regeneration on in its update, so a
    // zone updated before it changes nothing and one updated after it holds regeneration back.
    for (const bool zoneFirst : {true, false})
    {
        SCOPED_TRACE(zoneFirst ? "regeneration zone first" : "regeneration zone after the player");
        ZoneStage stage("PreventStaminaRegenScript", zoneFirst);
        stage.scene.Frames(1);
        stage.scene.Touch(stage.zone, stage.rig.player, MathLib::Vector3D(0.0f, 1.0f, 0.0f));
        stage.scene.Frames(1);
        cStamina& stamina = *stage.scene.Get<cStamina>(stage.rig.player);
        const float before = stamina.currentStamina;
        stage.scene.Frames(10);
        const float perStep = stamina.increaseRate / 60.0f;
        EXPECT_NEAR(stamina.currentStamina - before, zoneFirst ? 10 * perStep : 0.0f, 1e-3f);
    }
}

TEST(PlayerZoneScripts, TheBubblePitCapturesLiftsAndReleases)
{
    struct Case
    {
        const char* name;
        MathLib::Vector3D normal; // as the pit sees the player's contact
        bool useHeld;
        bool ceiling;        // the player touches a solid ceiling
        bool triggerOnWay;   // the player touches a trigger
        bool capturedAfter;  // still captured after the update
        bool lifted;         // the velocity was set
    };
    const Case cases[] = {
        {"landing on it", {0, -1, 0}, false, false, false, true, true},
        {"touched from the side", {1, 0, 0}, false, false, false, false, false},
        {"the use key held", {0, -1, 0}, true, false, false, false, true},
        {"rising into a ceiling", {0, -1, 0}, false, true, false, false, true},
        {"a trigger on the way", {0, -1, 0}, false, false, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameplayScene scene;
        PlayerOptions options;
        options.ball = false;
        const PlayerRig rig = scene.AddPlayer(options);
        const Entity pit = scene.ColliderEntity("BubblePit");
        auto attribute = std::make_unique<cBubblePitAttribute>();
        attribute->_intensity = 3.0f;
        scene.world().AddComponent<cBubblePitAttribute>(pit, std::move(attribute));
        scene.AddScripts(pit, {"BubblePitTileScript"});
        scene.Touch(pit, rig.player, c.normal);
        if (c.ceiling)
            scene.Touch(rig.player, scene.ColliderEntity("Ceiling"), MathLib::Vector3D(0.0f, -1.0f, 0.0f));
        if (c.triggerOnWay)
            scene.Touch(rig.player, scene.ColliderEntity("Mist", true), MathLib::Vector3D(0.0f, -1.0f, 0.0f));
        if (c.useHeld)
        {
            scene.Input().PressKey(KEY_USE);
            scene.Input().AdvanceFrame();
            scene.Input().AdvanceFrame();
        }
        cRigidBody& body = *scene.Get<cRigidBody>(rig.player);
        cPlayerAttribute& player = *scene.Get<cPlayerAttribute>(rig.player);
        body.AddForce(MathLib::Vector3D(5.0f, 0.0f, 0.0f));
        body.Velocity = MathLib::Vector3D(1.0f, -2.0f, 0.0f);

        for (int update = 0; update < 3; ++update)
        {
            scene.UpdatePass();
            BubblePitTileScript& script = *scene.Get<cScriptable>(pit)->GetScript<BubblePitTileScript>();
            EXPECT_EQ(script.isCaptured, c.capturedAfter);
            EXPECT_EQ(player.canMove, !c.capturedAfter);
            EXPECT_EQ(player.stunTimeCounter, c.capturedAfter ? 10.0f : 0.0f);
            if (c.lifted)
            {
                EXPECT_EQ(body.Velocity, MathLib::Vector3D(0.0f, 3.0f, 0.0f));
                EXPECT_EQ(body.force, MathLib::Vector3D());
            }
            else
                EXPECT_EQ(body.Velocity, MathLib::Vector3D(1.0f, -2.0f, 0.0f));
        }
    }
}
