// The light ball: aiming and throwing, the throw input and its cooldown, lighting a trigger with
// a spark, the return, the call back by a conversation, and players it cannot serve.

#include "Scripting/Gameplay/LightBallScript.h"

#include "Support/GameplayScene.h"
#include "Support/OutputLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using TestSupport::EventProbe;
using TestSupport::GameplayScene;
using TestSupport::PlayerOptions;
using TestSupport::PlayerRig;

namespace
{
    constexpr std::uint8_t KEY_USE = 88;
    constexpr std::uint8_t PAD_USE = 11;

    struct BallStage
    {
        explicit BallStage(bool mechanim = false)
        {
            PlayerOptions options;
            options.mechanim = mechanim;
            rig = scene.AddPlayer(options);
            scene.LoadVfxPrefab();
        }
        cLightBall& ball() { return *scene.Get<cLightBall>(rig.ball); }
        cRigidBody& body() { return *scene.Get<cRigidBody>(rig.ball); }
        cPlayerAttribute& player() { return *scene.Get<cPlayerAttribute>(rig.player); }
        // An entity in reach of the player's detection entity.
        Entity InReach(const std::string& name, MathLib::Vector3D position, bool attracts, bool solid = false)
        {
            // A non-solid entity is made as a trigger collider, which a thrown ball passes
            // through. Only a solid one can turn the ball back.
            const Entity e = scene.ColliderEntity(name, !solid);
            scene.Get<cTransform>(e)->SetGlobalPosition(position, true);
            auto trigger = std::make_unique<cLightTrigger>();
            trigger->isAttractLightPuff = attracts;
            scene.world().AddComponent<cLightTrigger>(e, std::move(trigger));
            // The contact is entered by hand, so the detection entity has the target in its
            // contact map without a physics step, whatever the real distance.
            scene.Touch(rig.detection, e, MathLib::Vector3D(1.0f, 0.0f, 0.0f));
            return e;
        }
        // The use key pressed in this frame, then the ball's update.
        void PressUse()
        {
            // The two advances carry the key past its press, so a later update does not take it
            // for a new one. The key is never released here.
            scene.Input().PressKey(KEY_USE);
            scene.UpdatePass();
            scene.Input().AdvanceFrame();
            scene.Input().AdvanceFrame();
        }

        GameplayScene scene;
        PlayerRig rig;
    };
}

TEST(LightBallScript, AimsAtTheNearestAttractingTriggerOrAlongTheFacing)
{
    struct Case
    {
        const char* name;
        PlayerThrowDirection facing;
        bool targets;      // two attracting triggers at 2.0 and 3.0 units
        bool onTheBall;    // an attracting trigger at the ball's own position
        MathLib::Vector3D velocity;
        bool mirrored;
    };
    // The speed is 3 in each row. With targets, the near one lies 2 units straight up, so the
    // direction (0, 1) times 3 gives (0, 3); choosing the far one would give (0, -3), and the
    // closer one that does not attract would give (3, 0).
    const Case cases[] = {
        {"facing left", LEFT_DIRECTION, false, false, {-3, 0, 0}, true},
        {"facing right", RIGHT_DIRECTION, false, false, {3, 0, 0}, false},
        {"the nearer of two", LEFT_DIRECTION, true, false, {0, 3, 0}, false},
        {"a target at the ball itself", RIGHT_DIRECTION, false, true, {3, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BallStage stage;
        stage.player().currentDirection = c.facing;
        // Targets are placed relative to the ball, so the distances in the table hold wherever the
        // rig puts it.
        const MathLib::Vector3D at = stage.scene.Get<cTransform>(stage.rig.ball)->GetGlobalPosition();
        if (c.targets)
        {
            stage.InReach("Far", at + MathLib::Vector3D(0.0f, -3.0f, 0.0f), true);
            stage.InReach("Near", at + MathLib::Vector3D(0.0f, 2.0f, 0.0f), true);
            stage.InReach("Nearest but not attracting", at + MathLib::Vector3D(1.0f, 0.0f, 0.0f), false);
        }
        // A target at the ball's own position gives a direction of length zero, which cannot be
        // normalised, so the throw must fall back to the facing.
        if (c.onTheBall)
            stage.InReach("Here", at, true);
        stage.PressUse();
        EXPECT_EQ(stage.ball().currentState, THROWN);
        const MathLib::Vector3D v = stage.body().Velocity;
        EXPECT_NEAR(v.x, c.velocity.x, 1e-5f);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-5f);
        // The mirrored value is compared only for throws along the facing. In the row with two
        // targets it is a placeholder that nothing reads.
        if (!c.targets)
        {
            EXPECT_EQ(stage.scene.Get<cSprite>(stage.rig.ball)->mirrored, c.mirrored);
        }
        EXPECT_EQ(stage.ball().throwCooldownTimeCounter, 1.0f);
        EXPECT_EQ(stage.scene.Get<cAnimation>(stage.rig.player)->animationDataName, "Spritesheet_Zuz_Shoot.anim");
        EXPECT_EQ(stage.scene.Get<cAudioSource>(stage.rig.ball)->Audio, "ThrowSFX.audio");
        EXPECT_TRUE(stage.scene.Get<cAudioSource>(stage.rig.ball)->isPlaying);
    }
}

TEST(LightBallScript, ThrowsAreHeldBack)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*prepare)(BallStage&);
    };
    const Case cases[] = {
        {"a totem in reach", [](BallStage& s) {
             // The totem also carries an attracting light trigger, so without its cTotemAttribute
             // it would be a valid target. That component is what holds the throw back.
             const Entity totem = s.InReach("Totem", MathLib::Vector3D(1.0f, 0.0f, 1.0f), true);
             s.scene.world().AddComponent<cTotemAttribute>(totem, std::make_unique<cTotemAttribute>());
         }},
        {"canThrow cleared", [](BallStage& s) { s.ball().canThrow = false; }},
        {"the cooldown running", [](BallStage& s) { s.ball().throwCooldownTimeCounter = 0.5f; }},
        {"the player talking", [](BallStage& s) { s.player().currentState = TALKING; }},
        {"no player input", [](BallStage& s) { s.scene.world().RemoveComponent(s.rig.player, COMPONENT_PLAYERINPUT); }},
        {"no detection collider",
         [](BallStage& s) { s.scene.world().RemoveComponent(s.rig.detection, COMPONENT_COLLIDER); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BallStage stage;
        c.prepare(stage);
        stage.PressUse();
        // The state and the velocity are both checked, so a throw that is refused halfway would
        // show up as well.
        EXPECT_EQ(stage.ball().currentState, LIGHTBALL_IDLING);
        EXPECT_EQ(stage.body().Velocity, MathLib::Vector3D());
    }
}

// Both inputs throw once, and both are then still held when the cooldown ends. Only the pad button
// may throw again.
TEST(LightBallScript, TheKeyThrowsOncePerPressTheButtonWhileHeld)
{
    for (const bool pad : {false, true})
    {
        SCOPED_TRACE(pad ? "pad button held" : "key held after its press");
        BallStage stage;
        if (pad)
            stage.scene.Input().SetControllerState(PAD_USE, 3); // held
        else
            stage.scene.Input().PressKey(KEY_USE);
        // The frame of the press; the key is held from the next one on.
        stage.scene.UpdatePass();
        // Takes the key from pressed to held. From here on the two cases differ only in which
        // input is down.
        stage.scene.Input().AdvanceFrame();
        stage.scene.Input().AdvanceFrame();
        ASSERT_EQ(stage.ball().currentState, THROWN);

        // Back at once: the cooldown has not run while the ball was away.
        stage.ball().currentState = RETURNING;
        // Half a second of fixed steps while the ball is returning, which must leave the cooldown
        // at its full 1.0.
        stage.scene.FixedSteps(30);
        stage.scene.UpdatePass();
        // Moved onto the pivot by hand, so the next pass sees the ball arrive without the flight
        // being simulated.
        stage.scene.Get<cTransform>(stage.rig.ball)->SetGlobalPosition(stage.ball().homePivot, true);
        stage.scene.UpdatePass();
        ASSERT_EQ(stage.ball().currentState, LIGHTBALL_IDLING);
        EXPECT_EQ(stage.ball().throwCooldownTimeCounter, 1.0f) << "counted only while idle";
        // 30 steps of 1/60 s take 0.5 off the 1.0 now that the ball is idle.
        stage.scene.FixedSteps(30);
        EXPECT_NEAR(stage.ball().throwCooldownTimeCounter, 0.5f, 1e-4f);
        // 31 steps and not 30, because the repeated subtraction of 1/60 could leave a tiny
        // positive rest after exactly one second.
        stage.scene.FixedSteps(31);
        EXPECT_LE(stage.ball().throwCooldownTimeCounter, 0.0f);
        stage.scene.UpdatePass();
        EXPECT_EQ(stage.ball().currentState, pad ? THROWN : LIGHTBALL_IDLING);
    }
}

TEST(LightBallScript, AHitLightsTheTriggerWithOneSparkAndTurnsBack)
{
    for (const bool withPrefab : {true, false})
    {
        SCOPED_TRACE(withPrefab ? "with the effect prefab" : "without it");
        BallStage stage;
        if (!withPrefab)
            stage.scene.prefabs.Unload("Prefab_VFX.prefab");
        // The probe is a subscriber itself. It accounts for the single subscription that is still
        // counted after the spark has received its event.
        EventProbe<Events_Gameplay::OnInitVFX> sparks(stage.scene.world());
        stage.PressUse();
        ASSERT_EQ(stage.ball().currentState, THROWN);

        // Only triggers and the player touched: the ball flies on.
        const Entity mist = stage.scene.ColliderEntity("Mist", true);
        stage.scene.Touch(stage.rig.ball, mist, MathLib::Vector3D(1.0f, 0.0f, 0.0f));
        stage.scene.Touch(stage.rig.ball, stage.rig.player, MathLib::Vector3D(1.0f, 0.0f, 0.0f));
        stage.scene.UpdatePass();
        EXPECT_EQ(stage.ball().currentState, THROWN);

        // Solid, so that it stops the ball, and not attracting, since a hit must light the trigger
        // whether or not it is a target for aiming.
        const Entity torch = stage.InReach("Torch", MathLib::Vector3D(-2.0f, 1.0f, 1.0f), false, true);
        // InReach had put the torch in the detection entity's contacts. Removing it leaves the
        // ball's own touch as the only contact.
        stage.scene.Untouch(stage.rig.detection, torch);
        // The collider sits at y 1.5 while the transform is at 1.0, so the spark's posY of 1.5
        // shows that the position is taken from the collider.
        stage.scene.Get<cCollider>(torch)->Position = MathLib::Vector3D(-2.0f, 1.5f, 1.0f);
        stage.scene.Get<cLightTrigger>(torch)->isTriggered = true; // lit already: lit again
        stage.scene.Touch(stage.rig.ball, torch, MathLib::Vector3D(1.0f, 0.0f, 0.0f));
        stage.scene.UpdatePass();
        EXPECT_EQ(stage.ball().currentState, RETURNING);
        EXPECT_TRUE(stage.scene.Get<cLightTrigger>(torch)->isTriggered);
        EXPECT_EQ(stage.scene.Get<cAudioSource>(stage.rig.ball)->Audio, cLightBall::collisionAudio);
        // Without the prefab no effect is announced, yet the checks above still require the torch
        // to be lit and the ball to turn back.
        ASSERT_EQ(sparks.records.size(), withPrefab ? 1u : 0u);
        if (withPrefab)
        {
            EXPECT_EQ(sparks.records[0].vfxType, 2);
            EXPECT_EQ(sparks.records[0].posX, -2.0f);
            EXPECT_EQ(sparks.records[0].posY, 1.5f);
            // The spark got it and was unsubscribed: a later spark reaches no old instance.
            EXPECT_EQ(stage.scene.world().GetEventHandlerMap().SubscriptionCount<Events_Gameplay::OnInitVFX>(), 1u);
        }

        // Flies back to the pivot and idles there.
        stage.scene.Untouch(stage.rig.ball, torch);
        // Copied while the ball is away, so the test places the ball against a fixed point.
        const MathLib::Vector3D pivot = stage.ball().homePivot;
        stage.scene.UpdatePass();
        const MathLib::Vector3D v = stage.body().Velocity;
        // Only the length is checked: the return flight has the same speed of 3 as the throw,
        // whatever its direction.
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 3.0f, 1e-4f);
        // 0.4 units short of the pivot already counts as home, so the ball does not have to hit
        // the point exactly to become idle.
        stage.scene.Get<cTransform>(stage.rig.ball)->SetGlobalPosition(pivot + MathLib::Vector3D(0.4f, 0, 0), true);
        stage.scene.UpdatePass();
        EXPECT_EQ(stage.ball().currentState, LIGHTBALL_IDLING);
        EXPECT_EQ(stage.body().Velocity, MathLib::Vector3D());
    }
}

TEST(LightBallScript, AConversationCallsTheThrownBallBack)
{
    // The state machines are switched on because the test also reads the player's state index and
    // a parameter of the ball's machine.
    BallStage stage(true);
    stage.PressUse();
    ASSERT_EQ(stage.ball().currentState, THROWN);
    auto* start = new Events_Gameplay::OnInitateDialogue();
    start->playerEntityID = stage.rig.player;
    // Publish serves the handlers at once: the ball is checked directly afterwards, with no frame
    // in between.
    stage.scene.world().Publish(start);
    EXPECT_EQ(stage.ball().currentState, LIGHTBALL_IDLING);
    EXPECT_EQ(stage.body().Velocity, MathLib::Vector3D());
    // The throw had set the cooldown to 1, so the zero shows that the call back clears it and does
    // not let it run out.
    EXPECT_EQ(stage.ball().throwCooldownTimeCounter, 0.0f);
    EXPECT_FALSE(stage.scene.Get<cAudioSource>(stage.rig.ball)->isPlaying);
    EXPECT_EQ(stage.scene.Get<cMechanim>(stage.rig.player)->currentStateIndex, 3u);
    float endThrow = 0.0f;
    // TryGetParameter reports whether the machine knows the name, so a missing parameter fails
    // here and is not mistaken for a value of 0.
    EXPECT_TRUE(stage.scene.Get<cMechanim>(stage.rig.ball)->TryGetParameter("endThrow", endThrow));
    EXPECT_EQ(endThrow, 2.0f);
    // The next fixed step pins it to its home.
    const MathLib::Vector3D home = stage.ball().homePosition;
    // A fixed step and no update pass, so it is the script's fixed update that has to put the ball
    // in place.
    stage.scene.FixedSteps(1);
    EXPECT_EQ(stage.scene.Get<cTransform>(stage.rig.ball)->GetGlobalPosition(), home);
}

TEST(LightBallScript, BallsThatCannotServeTheirPlayer)
{
    struct Case
    {
        const char* name;
        // Null means that the script must print nothing and the ball must work.
        const char* line; // the one diagnostic
        bool throws;
    };
    const Case cases[] = {
        {"no player", "names no player", false},
        {"a player without cAttachAttribute", "has no cAttachAttribute", false},
        {"a ball without cAudioSource", nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameplayScene scene;
        PlayerOptions options;
        // The rig comes without scripts so that it can be damaged first. The ball's script is
        // attached afterwards and meets the gap from its start.
        options.scripts = false;
        const PlayerRig rig = scene.AddPlayer(options);
        // The expected text also selects what is broken: this exact wording clears the player's
        // id, any other line removes cAttachAttribute, and null removes the audio source.
        // Rewording the table entry would therefore change the case.
        if (c.line != nullptr && std::string(c.line) == "names no player")
            scene.Get<cLightBall>(rig.ball)->_attachedPlayerID.handleID = 0;
        else if (c.line != nullptr)
            scene.world().RemoveComponent(rig.player, COMPONENT_ATTACHATTRIBUTE);
        else
            scene.world().RemoveComponent(rig.ball, COMPONENT_AUDIOSOURCE);
        // Capturing begins before the script is attached, so a message printed while it starts is
        // counted too.
        testing::internal::CaptureStdout();
        scene.AddScripts(rig.ball, {"LightBallScript"});
        scene.Input().PressKey(KEY_USE);
        scene.Frames(3);
        const std::string out = testing::internal::GetCapturedStdout();
        // Three frames have run, so a count of one also rules out a message repeated on every
        // frame.
        EXPECT_EQ(TestSupport::CountLines(out, "[LightBallScript]"), c.line ? 1 : 0) << out;
        if (c.line)
        {
            EXPECT_NE(out.find(c.line), std::string::npos) << out;
        }
        // Any state other than idle counts as thrown. The ball without a source must still fly,
        // since the sound is optional for it.
        EXPECT_EQ(scene.Get<cLightBall>(rig.ball)->currentState != LIGHTBALL_IDLING, c.throws);
    }
}
