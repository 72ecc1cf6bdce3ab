// The player controller: the movement states' transitions, the input and contact latching, stuns,
// conversations, frame times, bad set-ups, and a whole run with real physics from a recording.

#include "Scripting/Gameplay/PlayerMovementScript.h"
#include "Scripting/Gameplay/VFXInstanceScript.h"

#include "Support/GameplayScene.h"
#include "Support/OutputLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using TestSupport::GameplayScene;
using TestSupport::PlayerOptions;
using TestSupport::PlayerRig;

namespace
{
    constexpr std::uint8_t KEY_LEFT = 37, KEY_UP = 32, KEY_RIGHT = 39, KEY_DOWN = 40;

    // Holds the keys down as a key pressed in an earlier frame is.
    void HoldKeys(InputManager& input, const std::vector<std::uint8_t>& keys)
    {
        for (const std::uint8_t key : keys)
            input.PressKey(key);
        // Both advances come after the last press, so all the keys age together. An empty list
        // still advances the input by two frames.
        input.AdvanceFrame();
        input.AdvanceFrame();
    }

    // A player standing in a scene without physics steps: contacts come from touches only.
    struct Stage
    {
        // The scene is built first, in the initialiser list, because the player and the three
        // colliders are created inside it. The colliders touch nothing yet: until a test calls
        // Touch, the player hangs in the air.
        explicit Stage(const PlayerOptions& options = {}, double frameSeconds = 1.0 / 60.0)
            : scene(frameSeconds)
        {
            rig = scene.AddPlayer(options);
            floor = scene.ColliderEntity("Floor");
            ceiling = scene.ColliderEntity("Ceiling");
            wall = scene.ColliderEntity("Wall");
        }
        // These accessors look the component up again at every call and dereference the result
        // without a null check, so they may be used only for components the rig was given.
        cPlayerAttribute& attribute() { return *scene.Get<cPlayerAttribute>(rig.player); }
        cRigidBody& body() { return *scene.Get<cRigidBody>(rig.player); }
        cStamina& stamina() { return *scene.Get<cStamina>(rig.player); }
        cAnimation& animation() { return *scene.Get<cAnimation>(rig.player); }
        cSprite& sprite() { return *scene.Get<cSprite>(rig.player); }
        cAudioSource& audio() { return *scene.Get<cAudioSource>(rig.player); }
        PlayerMovementScript& script()
        {
            return *scene.Get<cScriptable>(rig.player)->GetScript<PlayerMovementScript>();
        }
        // The normal points from the other collider towards the player: up for a floor, down for a
        // ceiling, left for a wall on the right. The contact lasts until Untouch.
        void StandOnFloor() { scene.Touch(rig.player, floor, MathLib::Vector3D(0.0f, 1.0f, 0.0f)); }
        // Puts state on top of the stack as the running state.
        void Enter(PlayerMovementState state)
        {
            // IDLING lies beneath, so a state that pops itself has something to return to. The
            // stack and currentState are written together because the tests expect the top of the
            // stack and currentState to agree.
            attribute().movementStateStack = {IDLING, state};
            attribute().currentState = state;
        }
        // One frame's latch, then one fixed step.
        void Step()
        {
            // The order matters: UpdatePass latches the input that the fixed step then reads. A
            // test that calls FixedSteps alone runs on the input latched by the last pass.
            scene.UpdatePass();
            scene.FixedSteps(1);
        }
        float Parameter(const char* name)
        {
            // A parameter that is not found comes back as -1, a value no case expects, and the
            // failed expectation prints its name. The expectation is not fatal, so the calling
            // test goes on. A missing cMechanim also fails here, since the null test comes before
            // the lookup.
            float value = -1.0f;
            cMechanim* machine = scene.Get<cMechanim>(rig.player);
            EXPECT_TRUE(machine != nullptr && machine->TryGetParameter(name, value)) << name;
            return value;
        }

        // Members are constructed in the order they are declared, so the scene has to stay above
        // the rig and the entities that live in it.
        GameplayScene scene;
        PlayerRig rig;
        Entity floor = 0, ceiling = 0, wall = 0;
    };

    // Bits to be combined: FLOOR | CEILING is 3. AIR has no bit of its own, so it can't be tested
    // with &; in AIR | WALL_RIGHT it only tells the reader that no floor is touched.
    enum Contacts : unsigned
    {
        AIR = 0,
        FLOOR = 1,
        CEILING = 2,
        WALL_RIGHT = 4,
    };

    // One row describes a starting situation, one fixed step and what must hold afterwards. Each
    // row runs once with clips and once with the mechanim graph; clip is compared only in the
    // first run and params only in the second. The trailing members have defaults, so a row names
    // them only when it differs.
    struct Transition
    {
        const char* name;
        PlayerMovementState from;
        std::vector<std::uint8_t> keys;
        float stamina;
        unsigned contacts;
        MathLib::Vector3D velocity;
        PlayerMovementState to;
        const char* clip;   // without cMechanim; null: the clip stays
        const char* sound;  // playing afterwards; "" for none
        // Only the parameters listed are compared; one left out may have any value.
        const char* params; // with cMechanim: "Name=value ..." afterwards
        // Set before the step.
        bool armed = true;
        // At 1/60 s a step, 0.35 s last 21 steps. Rows that want the timer to run out set 0.01,
        // which is less than one step of 0.0167 s.
        float jumpTimeCounter = 0.35f;
        bool boosting = false;
    };

    const char* const IDLE = "Spritesheet_Zuz_Idle.anim";
    const char* const WALK = "Zuz_Walk.anim";
    const char* const JUMP = "Spritesheet_Zuz_JumpUp.anim";
    const char* const FALL = "Spritesheet_Zuz_JumpDown.anim";
    const char* const FLY = "Spritesheet_Zuz_Fly.anim";
    const MathLib::Vector3D STILL{0.0f, 0.0f, 0.0f};

    std::vector<Transition> Transitions()
    {
        // Many rows differ from a neighbour in one fact, which is then what decides the
        // transition. A fall with 50 stamina turns into flight, with 0.001 it doesn't. Flight with
        // 0.5 ends within the step, because one step costs 50 / 60 = 0.83. Walking starts from the
        // velocity alone, without a key. Landing leads from FREEMOVING to IDLING, but from JUMPING
        // or FLYING to WALKING, even when the body is still.
        return {
            {"idle takes off", IDLING, {KEY_UP}, 50, FLOOR, STILL, JUMPING, JUMP, "Jump_SFX.audio",
             "JumpTrigger=1 JumpBool=1 FlyBool=0 GroundBool=0"},
            {"idle without the jump armed", IDLING, {KEY_UP}, 50, FLOOR, STILL, IDLING, nullptr, "", "JumpTrigger=0",
             false},
            {"idle under a ceiling", IDLING, {KEY_UP}, 50, FLOOR | CEILING, STILL, IDLING, nullptr, "", "JumpTrigger=0"},
            {"idle without any contact falls", IDLING, {}, 50, AIR, STILL, FREEMOVING, FALL, "", "GroundBool=0"},
            {"idle starts walking", IDLING, {}, 50, FLOOR, {1, 0, 0}, WALKING, WALK, "Gravel2.audio",
             "WalkTrigger=1 GroundBool=1"},
            {"walk stops", WALKING, {}, 50, FLOOR, STILL, IDLING, IDLE, "", "IdleTrigger=1"},
            {"walk goes on", WALKING, {KEY_RIGHT}, 50, FLOOR, {1, 0, 0}, WALKING, nullptr, "Gravel2.audio",
             "WalkTrigger=1"},
            {"walk off an edge", WALKING, {}, 50, AIR, {1, 0, 0}, FREEMOVING, FALL, "", "GroundBool=0"},
            {"walk takes off", WALKING, {KEY_UP}, 50, FLOOR, {1, 0, 0}, JUMPING, JUMP, "Jump_SFX.audio",
             "JumpTrigger=1 JumpBool=1"},
            {"fall turns into flight", FREEMOVING, {KEY_UP}, 50, AIR, {0, -1, 0}, FLYING, FLY, "Jump_SFX.audio",
             "FlyTrigger=1 FlyBool=1 JumpBool=0 FlyLRBool=0 GroundBool=0"},
            {"fall with stamina 0.001 stays a fall", FREEMOVING, {KEY_UP}, 0.001f, AIR, {0, -1, 0}, FREEMOVING,
             nullptr, "", "FlyTrigger=0"},
            {"fall lands", FREEMOVING, {}, 50, FLOOR, STILL, IDLING, IDLE, "LandedSFX.audio",
             "IdleTrigger=1 GroundBool=1 CollideBool=0"},
            {"rising past a floor contact", FREEMOVING, {}, 50, FLOOR, {0, 1, 0}, FREEMOVING, nullptr, "",
             "IdleTrigger=0"},
            {"air control against a wall", FREEMOVING, {KEY_RIGHT}, 50, AIR | WALL_RIGHT, {0, -1, 0}, FREEMOVING,
             nullptr, "", "CollideBool=1 FlyLRBool=0"},
            {"air control to the right", FREEMOVING, {KEY_RIGHT}, 50, AIR, {0, -1, 0}, FREEMOVING, nullptr, "",
             "CollideBool=0 FlyLRBool=1"},
            {"held jump turns into flight", JUMPING, {KEY_UP}, 50, AIR, {0, 1, 0}, FLYING, FLY, "",
             "FlyTrigger=1 FlyBool=1 JumpBool=0 GroundBool=0", true, 0.01f},
            {"held jump without stamina", JUMPING, {KEY_UP}, 0, AIR, {0, 1, 0}, JUMPING, nullptr, "", "FlyTrigger=0",
             true, 0.01f},
            {"jump lands", JUMPING, {}, 50, FLOOR, STILL, WALKING, WALK, "LandedSFX.audio",
             "WalkTrigger=1 GroundBool=1 CollideBool=0 JumpBool=0"},
            {"top of a held jump", JUMPING, {KEY_UP}, 50, AIR, {0, -0.5f, 0}, FREEMOVING, FALL, "", "JumpBool=0",
             true, 0.35f, true},
            {"released jump stays a jump", JUMPING, {}, 50, AIR, {0, -1, 0}, JUMPING, nullptr, "", "JumpBool=0"},
            {"ceiling cuts a held jump", JUMPING, {KEY_UP}, 50, CEILING, {0, 1, 0}, JUMPING, nullptr, "",
             "JumpBool=0 GroundBool=0", true, 0.35f, true},
            {"flight goes on", FLYING, {KEY_UP}, 50, AIR, {0, 1, 0}, FLYING, nullptr, "", "FlyLRBool=0"},
            {"flight lands", FLYING, {KEY_UP}, 50, FLOOR, STILL, WALKING, WALK, "LandedSFX.audio",
             "WalkTrigger=1 GroundBool=1 FlyBool=0"},
            {"flight released", FLYING, {}, 50, AIR, {0, 1, 0}, FREEMOVING, FALL, "", "FlyBool=0"},
            {"flight out of stamina", FLYING, {KEY_UP}, 0.5f, AIR, {0, 1, 0}, FREEMOVING, FALL, "", "FlyBool=0"},
        };
    }

    void RunTransition(const Transition& t, bool withMechanim)
    {
        PlayerOptions options;
        options.mechanim = withMechanim;
        // These cases need no ball, so none is added to the rig.
        options.ball = false;
        options.stamina = t.stamina;
        Stage stage(options);
        stage.Enter(t.from);
        if (t.contacts & FLOOR)
            stage.StandOnFloor();
        if (t.contacts & CEILING)
            stage.scene.Touch(stage.rig.player, stage.ceiling, MathLib::Vector3D(0.0f, -1.0f, 0.0f));
        if (t.contacts & WALL_RIGHT)
            stage.scene.Touch(stage.rig.player, stage.wall, MathLib::Vector3D(-1.0f, 0.0f, 0.0f));
        // Set by hand because a state reads the velocity to choose its transition: with a floor
        // contact, FREEMOVING lands at 0 but keeps going at +1.
        stage.body().Velocity = t.velocity;
        stage.attribute().jumpTimeCounter = t.jumpTimeCounter;
        // A walking player already has its sound playing. Without this, a row that expects silence
        // after WALKING would pass even if the sound were never stopped.
        if (t.from == WALKING)
        {
            stage.audio().SetAudioFile(cPlayerAttribute::walkingAudio);
            stage.audio().SetisPlaying(true);
        }
        HoldKeys(stage.scene.Input(), t.keys);
        stage.scene.UpdatePass();
        // Written after UpdatePass and before the fixed step, so nothing in the pass can change
        // the values the step starts from.
        stage.script().isJumpArmed = t.armed;
        stage.script().isJumpBoosting = t.boosting;
        stage.script().jumpStartHeight = -100.0f; // far below: no boost unless a case wants it
        stage.scene.FixedSteps(1);

        EXPECT_EQ(stage.attribute().currentState, t.to);
        // Checked beside currentState because the state is kept in two places, and a transition
        // has to change both.
        EXPECT_EQ(stage.attribute().TopMovementState(), t.to);
        // A stopped source may still hold the name of its last file, so the name counts only while
        // it plays; silence compares as an empty string.
        const std::string playing = stage.audio().isPlaying ? stage.audio().Audio : "";
        EXPECT_EQ(playing, t.sound);
        if (withMechanim)
        {
            // Splits at spaces and then at the equals sign: "JumpTrigger=1 JumpBool=1" gives
            // JumpTrigger with 1 and JumpBool with 1. Every entry needs its equals sign, or stof
            // is handed the name and throws.
            std::istringstream params(t.params);
            std::string pair;
            while (params >> pair)
            {
                const std::size_t eq = pair.find('=');
                EXPECT_EQ(stage.Parameter(pair.substr(0, eq).c_str()), std::stof(pair.substr(eq + 1))) << pair;
            }
        }
        else
        {
            // The clip is not set to match the starting state, so a row whose clip is null expects
            // the idle clip, even for a player that starts out WALKING or FLYING.
            EXPECT_EQ(stage.animation().animationDataName, t.clip ? t.clip : IDLE);
        }
        // Only the way from JUMPING into FLYING sets the fly gravity scale. A fall that turns into
        // flight keeps 1, and so does a flight set up by Enter, which doesn't touch the body.
        if (t.to == FLYING)
        {
            EXPECT_EQ(stage.body().GravityScale, t.from == JUMPING ? stage.attribute().flyGravityScale : 1.0f);
        }
    }
}

TEST(PlayerMovementScript, TransitionsOfTheMovementStates)
{
    for (const Transition& t : Transitions())
    {
        // The player shows its state through clips or through graph parameters, depending on
        // whether it has a cMechanim. The state, the sound and the gravity must come out the same
        // either way.
        for (const bool withMechanim : {false, true})
        {
            SCOPED_TRACE(std::string(t.name) + (withMechanim ? " (graph)" : " (clips)"));
            RunTransition(t, withMechanim);
        }
    }
}

TEST(PlayerMovementScript, FlightDrainsAndWalkingRegenerates)
{
    Stage stage;
    stage.Enter(FLYING);
    // Each step costs 50 / 60 = 0.833, so 100 are used up in 120 steps.
    stage.stamina().currentStamina = 100.0f;
    HoldKeys(stage.scene.Input(), {KEY_UP});
    int steps = 0;
    // The limit of 200 steps makes a flight that never ends fail the count below instead of
    // hanging the test.
    while (stage.attribute().currentState == FLYING && steps < 200)
    {
        stage.Step();
        ++steps;
    }
    EXPECT_EQ(steps, 120) << "50 per second: 100 stamina last 2 s";
    // The comparison is exact: neither a small remainder nor a negative value may be left when
    // flight ends.
    EXPECT_EQ(stage.stamina().currentStamina, 0.0f);
    EXPECT_EQ(stage.attribute().currentState, FREEMOVING);

    stage.scene.Input().ReleaseKey(KEY_UP);
    // Latches the release. The fixed steps below run without another pass and would otherwise
    // still see the jump input held.
    stage.scene.UpdatePass();
    stage.Enter(WALKING);
    stage.StandOnFloor();
    stage.body().Velocity = MathLib::Vector3D(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 60; ++i)
    {
        // WALKING turns into IDLING once the body is still, so the velocity is renewed before each
        // step. Sixty steps are one second, which brings the stamina from 0 to 50.
        stage.body().Velocity = MathLib::Vector3D(1.0f, 0.0f, 0.0f);
        stage.scene.FixedSteps(1);
    }
    EXPECT_NEAR(stage.stamina().currentStamina, 50.0f, 1e-3f);
    stage.stamina().isRegenOn = false;
    stage.scene.FixedSteps(1);
    EXPECT_NEAR(stage.stamina().currentStamina, 50.0f, 1e-3f) << "no regeneration while it is switched off";
}

TEST(PlayerMovementScript, InputAndContactsAsTheyAreLatched)
{
    Stage stage;
    stage.StandOnFloor();
    stage.Enter(IDLING);
    const float force = stage.attribute().moveForce;

    // Both sides held: both forces, the left handled last.
    HoldKeys(stage.scene.Input(), {KEY_LEFT, KEY_RIGHT});
    stage.Step();
    // The two forces have the same size and opposite signs, so they cancel out; the direction and
    // the sprite show which side was handled last.
    EXPECT_EQ(stage.body().force.x, 0.0f);
    EXPECT_EQ(stage.attribute().currentDirection, LEFT_DIRECTION);
    EXPECT_FALSE(stage.sprite().mirrored);
    // In the air only the right input acts.
    stage.body().ClearForces();
    // No physics step uses up the forces here, so they are cleared before a new measurement. The
    // floor contact has to go as well, because a falling player that touches a floor lands instead
    // of steering.
    stage.Enter(FREEMOVING);
    stage.scene.Untouch(stage.rig.player, stage.floor);
    stage.body().Velocity = MathLib::Vector3D(0.0f, -1.0f, 0.0f);
    stage.Step();
    EXPECT_EQ(stage.body().force.x, force);
    EXPECT_EQ(stage.attribute().currentDirection, RIGHT_DIRECTION);
    stage.scene.Input().ReleaseKey(KEY_LEFT);
    stage.scene.Input().ReleaseKey(KEY_RIGHT);

    // A half stick walks off with half the force, to either side; the stick jumps only past 0.5.
    cPlayerInput& keys = *stage.scene.Get<cPlayerInput>(stage.rig.player);
    // The same value goes to the left and the right input, as from one stick axis whose sign gives
    // the side. With 0.5 the force is half of moveForce to the right, with -0.5 half of it to the
    // left.
    for (const float stick : {0.5f, -0.5f})
    {
        SCOPED_TRACE(stick);
        stage.body().ClearForces();
        stage.StandOnFloor();
        stage.Enter(IDLING);
        stage.scene.Input().SetControllerValue(keys.KEY_RIGHT2, stick);
        stage.scene.Input().SetControllerValue(keys.KEY_LEFT2, stick);
        // Exactly 0.5 is the edge of the jump threshold and must not count as held; 0.6 further
        // down must.
        stage.scene.Input().SetControllerValue(keys.KEY_UP2, 0.5f);
        stage.Step();
        EXPECT_EQ(stage.body().force.x, 0.5f * force * (stick > 0 ? 1.0f : -1.0f));
        EXPECT_FALSE(stage.script().isUpHeld);
    }
    // The stick values stay set until they are overwritten, so they go back to 0 before the next
    // check.
    stage.scene.Input().SetControllerValue(keys.KEY_RIGHT2, 0.0f);
    stage.scene.Input().SetControllerValue(keys.KEY_LEFT2, 0.0f);
    stage.scene.Input().SetControllerValue(keys.KEY_UP2, 0.6f);
    stage.scene.UpdatePass();
    EXPECT_TRUE(stage.script().isUpHeld);
    stage.scene.Input().SetControllerValue(keys.KEY_UP2, 0.0f);

    // A diagonal normal blocks two sides; a trigger blocks none.
    stage.scene.Untouch(stage.rig.player, stage.floor);
    // This normal points up and to the right, so the collider lies below and to the left, and
    // those are the sides it blocks. The floor was untouched first, so that the blocked lower side
    // can come only from this contact.
    stage.scene.Touch(stage.rig.player, stage.wall, MathLib::Vector3D(0.7071f, 0.7071f, 0.0f));
    const Entity trigger = stage.scene.ColliderEntity("Trigger", true);
    // This normal would block the right and upper sides if the collider were solid. The two flags
    // staying false show that the trigger is skipped.
    stage.scene.Touch(stage.rig.player, trigger, MathLib::Vector3D(-1.0f, -1.0f, 0.0f));
    stage.scene.UpdatePass();
    const cPlayerAttribute& a = stage.attribute();
    EXPECT_TRUE(a.isLeftBlocked && a.isDownBlocked);
    EXPECT_FALSE(a.isRightBlocked || a.isUpBlocked);
}

TEST(PlayerMovementScript, AJumpHeldAcrossALandingAndAHeldBackJumpWaitForARelease)
{
    Stage stage;
    stage.StandOnFloor();
    stage.Enter(IDLING);
    HoldKeys(stage.scene.Input(), {KEY_UP});
    stage.Step();
    ASSERT_EQ(stage.attribute().currentState, JUMPING);
    // Puts the state back by hand in place of a real landing. The input is never released in
    // between, so the jump that was used up stays disarmed.
    stage.Enter(IDLING); // landed, the key still held
    stage.Step();
    EXPECT_EQ(stage.attribute().currentState, IDLING);
    stage.scene.Input().ReleaseKey(KEY_UP);
    // This step is needed for its pass: the script has to see the input released once before it
    // arms the jump again. Releasing and pressing within the same frame would go unnoticed.
    stage.Step();
    HoldKeys(stage.scene.Input(), {KEY_UP});
    stage.Step();
    EXPECT_EQ(stage.attribute().currentState, JUMPING) << "released and held again: a new jump";

    // A script clearing canJump for one frame disarms the jump until the input is released.
    stage.Enter(IDLING);
    stage.scene.Input().ReleaseKey(KEY_UP);
    stage.Step();
    HoldKeys(stage.scene.Input(), {KEY_UP});
    stage.attribute().canJump = false;
    // The first step sees canJump false and disarms the jump. By the end of the second, canJump is
    // true again and the key is still held, so only the missing arming keeps the player in IDLING.
    stage.Step();
    stage.Step();
    EXPECT_EQ(stage.attribute().currentState, IDLING);
    EXPECT_TRUE(stage.attribute().canJump);
}

TEST(PlayerMovementScript, AStunFreezesForItsStepsAndStopsClipAndSound)
{
    for (const bool control : {true, false})
    {
        SCOPED_TRACE(control ? "with control" : "control withheld");
        Stage stage;
        stage.StandOnFloor();
        stage.Enter(WALKING);
        stage.animation().SetAnimation(WALK);
        stage.audio().SetAudioFile(cPlayerAttribute::walkingAudio);
        stage.audio().SetisPlaying(true);
        stage.attribute().stunTimeCounter = 0.4f;
        // With control withheld the end of the stun doesn't free the player: canMove stays false
        // for as long as canControl does.
        stage.attribute().canControl = control;
        HoldKeys(stage.scene.Input(), {KEY_RIGHT});
        // One pass is enough, since the right key stays latched for all 40 steps.
        stage.scene.UpdatePass();
        int frozen = 0;
        for (int i = 0; i < 40; ++i)
        {
            stage.body().Velocity = MathLib::Vector3D(1.0f, 0.0f, 0.0f);
            stage.scene.FixedSteps(1);
            frozen += stage.attribute().canMove ? 0 : 1;
            // The clip and the sound have to stop with the first frozen step, not when the stun is
            // over.
            if (i == 0)
            {
                EXPECT_EQ(stage.animation().animationDataName, IDLE);
                EXPECT_FALSE(stage.audio().isPlaying);
            }
        }
        // 0.4 s at 60 steps a second are 24 frozen steps, which leaves 16 of the 40 to move in.
        // Without control all 40 are frozen.
        EXPECT_EQ(frozen, control ? 24 : 40);
        // One comparison covers both runs: with control the 16 free steps push the body to the
        // right, so the force is not zero; without control it has to be exactly zero.
        EXPECT_EQ(stage.body().force.x == 0.0f, !control) << "no handler runs while frozen";
    }
}

TEST(PlayerMovementScript, AConversationHoldsTheStateBeneathAndResumesIt)
{
    PlayerOptions options;
    // The conversation is checked through graph parameters, which Parameter can read only from a
    // cMechanim.
    options.mechanim = true;
    options.ball = false;
    Stage stage(options);
    stage.Enter(JUMPING);
    // Starts facing left, so that turning to the speaker and turning back at the end both show.
    stage.sprite().mirrored = false;

    // Every Publish gets a record of its own, which the test doesn't touch again afterwards. The
    // result tells whether a handler accepted it.
    auto* other = new Events_Gameplay::OnInitateDialogue();
    other->playerEntityID = stage.rig.player + 100;
    EXPECT_FALSE(stage.scene.world().Publish(other)) << "a record naming another entity is not handled";
    EXPECT_EQ(stage.attribute().currentState, JUMPING);

    auto* start = new Events_Gameplay::OnInitateDialogue();
    start->playerEntityID = stage.rig.player;
    start->isPlayerFirst = false;
    start->isPlayerOnLeft = true;
    EXPECT_TRUE(stage.scene.world().Publish(start));
    EXPECT_EQ(stage.attribute().currentState, TALKING);
    EXPECT_EQ(stage.attribute().prevState, JUMPING);
    EXPECT_TRUE(stage.sprite().mirrored) << "faces the speaker on its right";
    EXPECT_EQ(stage.Parameter("TalkStartTrigger"), 2.0f);
    EXPECT_EQ(stage.Parameter("NPCTalkFirst"), 1.0f);
    // Read after the conversation has begun, so any change in the next two steps would mean that
    // JUMPING still runs beneath TALKING.
    const float counter = stage.attribute().jumpTimeCounter;
    stage.Step();
    stage.Step();
    EXPECT_EQ(stage.attribute().currentState, TALKING);
    EXPECT_EQ(stage.attribute().jumpTimeCounter, counter) << "the jump's timer is untouched";

    auto* reply = new Events_Gameplay::OnReplyDialogue();
    reply->playerEntityID = stage.rig.player;
    EXPECT_TRUE(stage.scene.world().Publish(reply));
    EXPECT_EQ(stage.Parameter("TalkReplyTrigger"), 2.0f);

    auto* end = new Events_Gameplay::OnEndDialogue();
    end->playerEntityID = stage.rig.player;
    EXPECT_TRUE(stage.scene.world().Publish(end));
    // The end record only replaces TALKING with FINISHEDTALKING. The next fixed step pops that and
    // uncovers the JUMPING that was held, so a second end record in between finds no conversation
    // to close.
    EXPECT_EQ(stage.attribute().currentState, FINISHEDTALKING);
    EXPECT_FALSE(stage.sprite().mirrored);
    auto* again = new Events_Gameplay::OnEndDialogue();
    again->playerEntityID = stage.rig.player;
    EXPECT_FALSE(stage.scene.world().Publish(again)) << "not TALKING any more";
    stage.scene.FixedSteps(1);
    EXPECT_EQ(stage.attribute().currentState, JUMPING);
    // The whole stack is compared, because a conversation state left beneath the top would not
    // show in currentState.
    EXPECT_EQ(stage.attribute().movementStateStack, (std::vector<PlayerMovementState>{IDLING, JUMPING}));
}

TEST(PlayerMovementScript, StunAndIdleTimersAtOtherFrameTimes)
{
    // The stun counts fixed steps, the idle timer the frame time at every fixed step.
    struct Case
    {
        double frameSeconds;
        int stunFrames; // frames of a 0.4 s stun
    };
    // The stun takes 24 fixed steps at either rate. At 30 frames a second each frame runs two
    // steps, so 12 frames are frozen; at 120 a step comes every second frame, so it is 48.
    for (const Case c : {Case{1.0 / 30.0, 12}, Case{1.0 / 120.0, 48}})
    {
        SCOPED_TRACE(c.frameSeconds);
        PlayerOptions options;
        options.ball = false;
        Stage stage(options, c.frameSeconds);
        // Frames runs real physics, unlike the single fixed steps of the other tests. A static
        // body keeps the player in place on its touched floor.
        stage.scene.Get<cRigidBody>(stage.rig.player)->BodyType = BodyType::Static;
        stage.StandOnFloor();
        stage.attribute().stunTimeCounter = 0.4f;
        int frozen = 0;
        for (int frame = 0; frame < 100; ++frame)
        {
            stage.scene.Frames(1);
            frozen += stage.attribute().canMove ? 0 : 1;
        }
        EXPECT_EQ(frozen, c.stunFrames);

        // Far more than the 12 frames can use up, so the timer doesn't run out and restart while
        // it is measured.
        stage.script().idleTimer = 10.0f;
        stage.scene.Frames(12);
        // At 1/30 s, 12 frames hold 24 steps, which take 24 / 30 = 0.8 from the timer. At 1/120 s
        // they hold 6 steps, which take 6 / 120 = 0.05.
        const double steps = 12 * c.frameSeconds * 60.0;
        EXPECT_NEAR(10.0f - stage.script().idleTimer, steps * c.frameSeconds, 1e-4);
    }
}

TEST(PlayerMovementScript, APanicStartLooksAboutUntilTheSecondIdleClip)
{
    PlayerOptions options;
    options.state = PANIC;
    options.ball = false;
    Stage stage(options);
    stage.attribute().canMove = false;
    stage.attribute().canControl = false;
    stage.animation().SetAnimation("SS_Zuz_Panic.anim");
    // With the timer already run out, the looking about need not wait for an earlier idle period
    // to end.
    stage.script().idleTimer = 0.0f;
    int flips = 0;
    bool facing = stage.sprite().mirrored;
    for (int i = 0; i < 600; ++i)
    {
        stage.scene.FixedSteps(1);
        // Counts changes of facing by comparing with the step before, over 600 steps or 10 s.
        flips += stage.sprite().mirrored != facing ? 1 : 0;
        facing = stage.sprite().mirrored;
    }
    EXPECT_GT(flips, 2) << "it looks about";
    EXPECT_EQ(stage.attribute().currentState, PANIC);
    // The name of the playing clip is what ends PANIC: 600 steps with the panic clip left the
    // state alone, and one step with this clip leads to IDLING. The player then faces right,
    // whichever way it looked last.
    stage.animation().SetAnimation("Spritesheet_Zuz_Idle2.anim");
    stage.scene.FixedSteps(1);
    EXPECT_EQ(stage.attribute().currentState, IDLING);
    EXPECT_TRUE(stage.sprite().mirrored);
}

TEST(PlayerMovementScript, BadSetUpsAreReportedAndLeftAlone)
{
    // A player lacking a component: one line naming it, and the script stays inactive.
    for (const char* missing : {"cStamina", "cCollider"})
    {
        SCOPED_TRACE(missing);
        GameplayScene scene;
        PlayerOptions options;
        // The scripts are held back so that the component is already gone when the movement script
        // starts.
        options.scripts = false;
        options.ball = false;
        const PlayerRig rig = scene.AddPlayer(options);
        scene.world().RemoveComponent(rig.player, std::string(missing) == "cStamina" ? COMPONENT_STAMINA
                                                                                     : COMPONENT_COLLIDER);
        // The capture has to begin before the script is added, or a line printed at that moment
        // would be missed. Three frames follow, so a report repeated every frame would break the
        // count of one.
        testing::internal::CaptureStdout();
        scene.AddScripts(rig.player, {"PlayerMovementScript"});
        scene.Frames(3);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(TestSupport::CountLines(out, std::string("[PlayerMovementScript]: entity ") +
                                                   std::to_string(rig.player) + " has no " + missing),
                  1)
            << out;
        // An empty stack shows that the script never set up its states.
        EXPECT_TRUE(scene.Get<cPlayerAttribute>(rig.player)->movementStateStack.empty());
    }

    // Conversation states set before Start: FINISHEDTALKING pops to IDLING, never to nothing;
    // an unknown state runs only the closing steps.
    for (const int state : {8, 42})
    {
        SCOPED_TRACE(state);
        PlayerOptions options;
        options.state = static_cast<PlayerMovementState>(state);
        options.ball = false;
        Stage stage(options);
        stage.StandOnFloor();
        // Three steps instead of one: a state that went on popping would have emptied the stack by
        // then. With 42 the value has to survive all three, still with IDLING at the bottom.
        stage.scene.FixedSteps(3);
        EXPECT_EQ(stage.attribute().currentState, state == 8 ? IDLING : 42);
        EXPECT_FALSE(stage.attribute().movementStateStack.empty());
        EXPECT_EQ(stage.attribute().movementStateStack.front(), IDLING);
    }
}

namespace
{
    // What a frame of the recorded run shows, taken at the start of the next frame.
    struct Snapshot
    {
        PlayerMovementState state;
        float stamina;
        float gravityScale;
        bool facingRight;
        std::vector<std::string> sounds;
        LightBallState ball;
        MathLib::Vector3D position;
        MathLib::Vector3D ballPosition;

        // Floats are compared exactly, without a tolerance. Both runs do the same arithmetic in
        // the same order, so the smallest difference means that something outside the recording
        // got in.
        bool operator==(const Snapshot& o) const
        {
            return state == o.state && stamina == o.stamina && gravityScale == o.gravityScale &&
                   facingRight == o.facingRight && sounds == o.sounds && ball == o.ball && position == o.position &&
                   ballPosition == o.ballPosition;
        }
    };

    bool Has(const std::vector<std::string>& sounds, const std::string& name)
    {
        return std::find(sounds.begin(), sounds.end(), name) != sounds.end();
    }

    struct RecordedRun
    {
        std::vector<Snapshot> frames;
        Entity torch = 0;
        int throwFrame = 0;
        bool torchLit = false;
        std::vector<Events_Gameplay::OnInitVFX> sparks;
        std::vector<std::int32_t> sparkLayers; // per frame while the spark lives
        bool ballHome = false;
    };

    // Walk right for 1 s, stop, hold the jump from 1.5 s to 7 s (jump, flight until the stamina
    // is gone, fall, landing, regeneration), then throw the ball at a torch to the right.
    RecordedRun RunRecording()
    {
        constexpr double THROW_AT = 8.0;
        // Times are in seconds, at 60 frames a second: the jump is held from frame 90 to frame
        // 420, and the throw comes at frame 480. The last entry repeats a release, so it changes
        // no key and only sets the recording's last time to 10 s.
        const std::string recording = TestSupport::KeyRecordingText({
            {KEY_RIGHT, true, 0.0},
            {KEY_RIGHT, false, 1.0},
            {KEY_UP, true, 1.5},
            {KEY_UP, false, 7.0},
            {88, true, THROW_AT},
            {88, false, THROW_AT + 0.1},
            {88, false, 10.0},
        });

        RecordedRun run;
        GameplayScene scene;
        scene.LoadVfxPrefab();
        scene.Floor(0.0f, 0.0f, 400.0f);
        PlayerOptions options;
        options.position = MathLib::Vector3D(0.0f, 0.5f, 1.0f);
        const PlayerRig rig = scene.AddPlayer(options);
        scene.Get<cPlayerAttribute>(rig.player)->moveForce = 20.0f;
        scene.Get<cLightBall>(rig.ball)->_homePivotOffSetFromPlayer = MathLib::Vector3D(0.0f, 1.5f, 0.0f);
        // Runs without the hook and before the recording, so the landing from the start position
        // doesn't appear in the frames and frame 0 begins at rest.
        scene.Frames(30); // settle on the floor
        TestSupport::EventProbe<Events_Gameplay::OnInitVFX> sparks(scene.world());

        const auto snapshot = [&] {
            Snapshot s;
            const cPlayerAttribute& a = *scene.Get<cPlayerAttribute>(rig.player);
            s.state = a.currentState;
            s.stamina = scene.Get<cStamina>(rig.player)->currentStamina;
            s.gravityScale = scene.Get<cRigidBody>(rig.player)->GravityScale;
            s.facingRight = scene.Get<cSprite>(rig.player)->mirrored;
            s.sounds = scene.PlayingSounds();
            s.ball = scene.Get<cLightBall>(rig.ball)->currentState;
            s.position = scene.Get<cTransform>(rig.player)->GetGlobalPosition();
            s.ballPosition = scene.Get<cTransform>(rig.ball)->GetGlobalPosition();
            return s;
        };
        const int throwFrame = static_cast<int>(THROW_AT * 60.0);
        // The hook runs at the start of a frame, when the frame before it is complete. Frame 0 has
        // none to show, so entry i of the frames is what frame i left behind.
        const auto hook = [&](int frame) {
            if (frame > 0)
                run.frames.push_back(snapshot());
            // Half a second before the throw, at frame 450. The torch is placed only now because
            // its position comes from where the ball is after the walk and the flight.
            if (frame == throwFrame - 30)
            {
                // A torch three units to the right of the ball, tall enough to meet it.
                const MathLib::Vector3D at = scene.Get<cTransform>(rig.ball)->GetGlobalPosition();
                TestSupport::BodyDesc desc =
                    TestSupport::Desc(at.x + 3.0f, 2.5f, BodyType::Static, MathLib::Vector3D(1.0f, 4.0f, 0.0f));
                run.torch = scene.Body(desc, "Torch");
                scene.world().AddComponent<cLightTrigger>(run.torch, std::make_unique<cLightTrigger>());
            }
            // The throw creates the spark while the run goes on, so its entity isn't known
            // beforehand and is looked for in every frame by its script. One entry is added per
            // frame it lives, which makes the list's length its lifetime.
            for (const Entity e : scene.world().GetLivingEntities())
            {
                const cScriptable* scripts = scene.Get<cScriptable>(e);
                if (scripts && scripts->GetScript<VFXInstanceScript>() != nullptr)
                    run.sparkLayers.push_back(scene.Get<cSprite>(e)->layer);
            }
        };
        scene.Play(recording, 700, hook);
        // Further frames after the recording, so that the spark's clip can end and the ball can
        // return before the results below are read.
        scene.Frames(240, hook);
        run.throwFrame = throwFrame;
        run.torchLit = scene.Get<cLightTrigger>(run.torch)->isTriggered;
        run.sparks = sparks.records;
        run.ballHome = scene.Get<cLightBall>(rig.ball)->currentState == LIGHTBALL_IDLING;
        return run;
    }

    // The first frame from `from` on whose state is `state`; -1 when none.
    int FirstFrame(const std::vector<Snapshot>& frames, PlayerMovementState state, int from = 0)
    {
        // The start must not be negative. A start past the end gives -1, which callers have to
        // rule out before using the result as an index.
        for (int i = from; i < static_cast<int>(frames.size()); ++i)
            if (frames[i].state == state)
                return i;
        return -1;
    }
}

TEST(PlayerMovementScript, ARecordedRunWithRealPhysics)
{
    const RecordedRun run = RunRecording();
    const std::vector<Snapshot>& f = run.frames;
    // Fatal, because fixed frame numbers are used as indices further down.
    ASSERT_GT(f.size(), 700u);

    // Walking right: facing right, the walking sound.
    const int walk = FirstFrame(f, WALKING);
    ASSERT_GE(walk, 0);
    EXPECT_LT(walk, 10);
    EXPECT_TRUE(f[walk + 10].facingRight);
    EXPECT_TRUE(Has(f[walk + 10].sounds, "Gravel2.audio"));
    // Frame 59 is the last one before the right key is released at 1 s.
    EXPECT_GT(f[59].position.x, f[walk].position.x + 1.0f);

    // Stopping: idle once still, the walking sound stopped. A resting body lifts off about one
    // step in ten (a landing then passes through IDLING while it still walks), so the stop is
    // the IDLING after the last WALKING step.
    const int jump = FirstFrame(f, JUMPING, 90);
    ASSERT_GE(jump, 90);
    // The jump key goes down at 1.5 s, which is frame 90. The two frames of leeway cover a step in
    // which the resting body has no floor contact to jump from.
    EXPECT_LE(jump, 92);
    int lastWalk = jump;
    // Searches backwards from the jump, so short spells of IDLING during the walk are passed over.
    while (lastWalk > 0 && f[lastWalk].state != WALKING)
        --lastWalk;
    const int idle = FirstFrame(f, IDLING, lastWalk);
    EXPECT_GT(idle, 60);
    EXPECT_LT(idle, 90);
    EXPECT_TRUE(Has(f[lastWalk].sounds, "Gravel2.audio"));
    // The held jump: 21 steps of JUMPING, then flight at the fly gravity scale.
    for (int i = idle; i < jump; ++i)
    {
        EXPECT_NE(f[i].state, WALKING) << i;
        EXPECT_FALSE(Has(f[i].sounds, "Gravel2.audio")) << i;
        // The position has to match exactly: IDLING means that the body no longer slides at all,
        // not merely slowly.
        EXPECT_EQ(f[i].position.x, f[idle].position.x) << i;
    }
    const int fly = FirstFrame(f, FLYING, jump);
    // 21 steps of 1/60 s are the 0.35 s a held jump lasts before it turns into flight.
    EXPECT_EQ(fly - jump, 21);
    EXPECT_TRUE(Has(f[jump].sounds, "Jump_SFX.audio"));
    EXPECT_EQ(f[fly].gravityScale, 0.5f);

    // 100 stamina last 120 steps of flight; then the fall at the normal scale.
    const int fall = FirstFrame(f, FREEMOVING, fly);
    // The same count as in the drain test: 100 stamina at 50 / 60 a step. Flight must therefore
    // begin with full stamina here.
    EXPECT_EQ(fall - fly, 120);
    EXPECT_EQ(f[fall].stamina, 0.0f);
    EXPECT_EQ(f[fall].gravityScale, 1.0f);
    EXPECT_GT(f[fall].position.y, 2.0f);

    // The landing, with the jump still held: IDLING, the landing sound, and no new jump.
    const int land = FirstFrame(f, IDLING, fall);
    ASSERT_GT(land, fall);
    EXPECT_TRUE(Has(f[land].sounds, "LandedSFX.audio"));
    EXPECT_LT(land, 420) << "the jump key is released at frame 420";
    // Searched to the end of the run: neither the landing nor a later lift-off may start another
    // jump, since the key that was held is never pressed again.
    EXPECT_EQ(FirstFrame(f, JUMPING, land), -1);
    // While the key stays held, each lift-off with stamina regained starts a short flight; once
    // it is released the player idles and regains 50 per second, less the lift-off steps.
    const int rest = FirstFrame(f, IDLING, 430);
    ASSERT_GT(rest, 0);
    const float gained = f[rest + 30].stamina - f[rest].stamina;
    EXPECT_GT(gained, 20.0f);
    // Thirty steps at 50 / 60 give at most 25. The lower limit allows for five steps without
    // regeneration, which leave 20.8; six would leave 20 and fail.
    EXPECT_LE(gained, 25.0f + 1e-3f);
    EXPECT_EQ(FirstFrame(f, FLYING, rest), -1);

    // The throw lights the torch with one spark at its collider, which goes when its clip
    // ends, and the ball comes back.
    const int thrown = run.throwFrame;
    EXPECT_NE(f[thrown + 1].ball, LIGHTBALL_IDLING);
    EXPECT_TRUE(run.torchLit);
    // Fatal, since the first record is read next. Exactly one also means that the ball doesn't
    // light the torch again while it touches it or on its way back.
    ASSERT_EQ(run.sparks.size(), 1u);
    EXPECT_EQ(run.sparks[0].vfxType, 2);
    ASSERT_FALSE(run.sparkLayers.empty());
    EXPECT_EQ(run.sparkLayers.front(), -10);
    EXPECT_NEAR(static_cast<double>(run.sparkLayers.size()), 18.0, 2.0) << "frames the spark lived";
    EXPECT_TRUE(run.ballHome);

    // Everything is injected: a second run matches frame for frame.
    const RecordedRun again = RunRecording();
    ASSERT_EQ(again.frames.size(), f.size());
    // Stops at the first frame that differs, as every later difference may only follow from that
    // one. The sizes are compared beforehand, so the index is valid in both runs.
    for (std::size_t i = 0; i < f.size(); ++i)
        ASSERT_TRUE(again.frames[i] == f[i]) << "frame " << i;
}
