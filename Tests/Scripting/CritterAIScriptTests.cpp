// A critter's patrol, rests and defence, at the fixed step.

#include "Scripting/CritterScripts.h"

#include "Support/GameplayScene.h"
#include "Support/OutputLines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using TestSupport::GameplayScene;
using TestSupport::PlayerOptions;
using TestSupport::PlayerRig;

namespace
{
    // Builds a kinematic critter with everything its script needs, a marker to turn at and a
    // player far away. Contacts are mostly injected with TouchMarker and TouchPlayer, after which
    // FixedSteps runs the script at 1/60 s. Tests then read state and timers from cCritterAI,
    // velocity from the body, and the sheet and clip to see which phase it is in. Timers and the
    // finished flag are often written directly to skip waiting.
    struct CritterStage
    {
        // The seed goes to the scene and makes the random choice of direction after a rest
        // repeatable.
        explicit CritterStage(CritterAIMovementType axis = LEFT_RIGHT, CritterAIState state = MOVING_LEFT,
                              std::uint32_t seed = 1)
            : scene(1.0 / 60.0, seed)
        {
            for (const char* clip : {"SS_Mob_Walk", "SS_Mob_Hide", "SS_Mob_Defensive"})
            {
                // Wrapping one side in std::string compares the text; two plain char pointers
                // would compare addresses. The flag is true for the walk clip only.
                scene.anim.AddClip(std::string(clip) + ".anim", TestSupport::ClipText(3, clip == std::string("SS_Mob_Walk")));
            }
            // Hiding has two sheets, so tests tell going into hiding (SS_Mob_Hide1) from emerging
            // (SS_Mob_Hide2) by the sheet name.
            for (const char* sheet : {"SS_Mob_Walk", "SS_Mob_Hide1", "SS_Mob_Hide2", "SS_Mob_Defensive"})
                scene.anim.AddSprite(std::string(sheet) + ".sprite", 3);
            PlayerOptions options;
            options.ball = false;
            options.scripts = false;
            // The defence sets StunBool on the player's mechanim, so this player needs one.
            options.mechanim = true;
            options.position = MathLib::Vector3D(-20.0f, 0.0f, 1.0f);
            rig = scene.AddPlayer(options);
            TestSupport::BodyDesc desc = TestSupport::Desc(0.0f, 5.0f, BodyType::Kinematic);
            critter = scene.Body(desc, "Critter");
            cCritterAI& ai = scene.Add<cCritterAI>(critter);
            ai.movementType = axis;
            ai.currentState = state;
            // With no cooldown left over, the very first marker contact may turn the critter.
            ai.stateChangeCooldown = 0.0f;
            // 100 s of walking keeps a rest from starting in tests that do not ask for one.
            ai.walkTimeCounter = 100.0f;
            ai.speed = 4.0f;
            // Half a second is 30 fixed steps.
            ai._defenseTime = 0.5f;
            scene.Add<cBouncyAttribute>(critter);
            scene.Add<cAnimation>(critter).SetAnimation("SS_Mob_Walk.anim");
            scene.Add<cSprite>(critter).SetSpriteMetaData("SS_Mob_Walk.sprite");
            scene.Add<cAudioSource>(critter);
            marker = scene.ColliderEntity("AITrigger", true);
            scene.Add<cAITrigger>(marker);
            scene.AddScripts(critter, {"CritterAIScript"});
            // This pass starts the script, which already sets the walking velocity: tests read a
            // speed of -4 before any fixed step.
            scene.UpdatePass();
        }
        cCritterAI& ai() { return *scene.Get<cCritterAI>(critter); }
        float Speed() // along the critter's axis
        {
            const MathLib::Vector3D v = scene.Get<cRigidBody>(critter)->Velocity;
            // The left and right states serve both axes: for UP_DOWN, MOVING_LEFT means a negative
            // y velocity.
            return ai().movementType == UP_DOWN ? v.y : v.x;
        }
        float Across()
        {
            const MathLib::Vector3D v = scene.Get<cRigidBody>(critter)->Velocity;
            return ai().movementType == UP_DOWN ? v.x : v.y;
        }
        bool Mirrored() { return scene.Get<cSprite>(critter)->mirrored; }
        cAnimation& clip() { return *scene.Get<cAnimation>(critter); }
        const std::string& Sheet() { return scene.Get<cSprite>(critter)->SpriteMetaName; }
        // The contact lasts until Untouch, so one call can cause a further turn once the cooldown
        // has run out.
        void TouchMarker() { scene.Touch(critter, marker, MathLib::Vector3D(1.0f, 0.0f, 0.0f)); }
        void TouchPlayer() { scene.Touch(critter, rig.player, MathLib::Vector3D(1.0f, 0.0f, 0.0f)); }

        GameplayScene scene;
        PlayerRig rig;
        Entity critter = 0;
        Entity marker = 0;
    };
}

TEST(CritterAIScript, TurnsAtMarkersAtMostOnceInHalfASecondOnBothAxes)
{
    for (const CritterAIMovementType axis : {LEFT_RIGHT, UP_DOWN})
    {
        CritterStage s(axis);
        EXPECT_FLOAT_EQ(s.Speed(), -4.0f) << axis;
        EXPECT_FALSE(s.Mirrored());
        s.TouchMarker();
        s.scene.FixedSteps(1);
        EXPECT_EQ(s.ai().currentState, MOVING_RIGHT) << axis;
        EXPECT_FLOAT_EQ(s.Speed(), 4.0f);
        EXPECT_FLOAT_EQ(s.Across(), 0.0f);
        EXPECT_TRUE(s.Mirrored());
        // Only 20 of the 30 cooldown steps have passed, so the lasting contact is ignored.
        s.scene.FixedSteps(20);
        EXPECT_EQ(s.ai().currentState, MOVING_RIGHT) << "the cooldown holds the second contact";
        // Now 20 + 12 = 32 steps have passed since the turn, more than the half second, and the
        // same contact turns the critter back.
        s.scene.FixedSteps(12);
        EXPECT_EQ(s.ai().currentState, MOVING_LEFT) << axis;
        EXPECT_FLOAT_EQ(s.Speed(), -4.0f);
    }
}

TEST(CritterAIScript, RestsWhenTheWalkEndsAndWalksOnEitherWay)
{
    bool wentLeft = false;
    bool wentRight = false;
    // The way taken after a rest is random, so a single seed cannot show both. Over these 12 fixed
    // seeds each direction has to turn up at least once.
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
    {
        CritterStage s(LEFT_RIGHT, MOVING_LEFT, seed);
        s.ai().walkTimeCounter = 0.0f;
        s.scene.FixedSteps(1);
        ASSERT_EQ(s.ai().currentState, MOVING_IDLE) << "a walk counter at 0 rests on the first step";
        EXPECT_FLOAT_EQ(s.Speed(), 0.0f);
        EXPECT_EQ(s.Sheet(), "SS_Mob_Hide1.sprite");
        EXPECT_FALSE(s.clip().Loop);
        EXPECT_GE(s.ai().idleTimeCounter, s.ai()._idleTimeMin);
        EXPECT_LE(s.ai().idleTimeCounter, s.ai()._idleTimeMax);
        // Ends the rest at once instead of waiting for the drawn time.
        s.ai().idleTimeCounter = 0.0f;
        s.scene.FixedSteps(1);
        ASSERT_NE(s.ai().currentState, MOVING_IDLE);
        EXPECT_TRUE(s.clip().Loop);
        EXPECT_EQ(s.Sheet(), "SS_Mob_Walk.sprite");
        EXPECT_GE(s.ai().walkTimeCounter, s.ai()._walkTimeMin);
        (s.ai().currentState == MOVING_LEFT ? wentLeft : wentRight) = true;
        EXPECT_FLOAT_EQ(s.Speed(), s.ai().currentState == MOVING_LEFT ? -4.0f : 4.0f);
    }
    EXPECT_TRUE(wentLeft && wentRight);
}

TEST(CritterAIScript, DefendsAgainstThePlayerThenResumesWhatItDid)
{
    for (const CritterAIMovementType axis : {LEFT_RIGHT, UP_DOWN})
    {
        CritterStage s(axis);
        // Both contacts are present in the same step, so the outcome depends on which one the
        // script puts first.
        s.TouchMarker();
        s.TouchPlayer();
        s.scene.FixedSteps(1);
        EXPECT_EQ(s.ai().currentState, DEFENSIVE) << "the player wins over the marker";
        EXPECT_FLOAT_EQ(s.Speed(), 0.0f);
        EXPECT_EQ(s.Sheet(), "SS_Mob_Defensive.sprite");
        EXPECT_TRUE(s.scene.Get<cAudioSource>(s.critter)->isPlaying);
        float stun = 0.0f;
        EXPECT_TRUE(s.scene.Get<cMechanim>(s.rig.player)->TryGetParameter("StunBool", stun));
        EXPECT_EQ(stun, 1.0f);
        // A remaining player contact would start another defence, and a remaining marker contact
        // could turn the critter after it resumes.
        s.scene.Untouch(s.critter, s.rig.player);
        s.scene.Untouch(s.critter, s.marker);

        s.scene.FixedSteps(5);
        EXPECT_EQ(s.Sheet(), "SS_Mob_Defensive.sprite") << "the defensive clip plays out";
        // Raised by hand in place of playing the clip to its end; the script moves from defending
        // to hiding on this flag.
        s.clip().finishedAnimationFlag = true;
        s.scene.FixedSteps(1);
        EXPECT_EQ(s.Sheet(), "SS_Mob_Hide1.sprite");
        EXPECT_FALSE(s.scene.Get<cBouncyAttribute>(s.critter)->isBounceActive) << "no bounce while hidden";
        // 31 steps are about 0.517 s, just past the 0.5 s defence time.
        s.scene.FixedSteps(31);
        EXPECT_EQ(s.Sheet(), "SS_Mob_Hide2.sprite") << "emerging once the defence time is over";
        // The flag has to be down again here, or the one left from the previous clip would end the
        // emerging clip at once.
        EXPECT_FALSE(s.clip().finishedAnimationFlag);
        s.scene.FixedSteps(3);
        EXPECT_EQ(s.ai().currentState, DEFENSIVE);
        // The defence ends only when the emerging clip has finished; the three steps before this
        // left the state unchanged.
        s.clip().finishedAnimationFlag = true;
        s.scene.FixedSteps(1);
        EXPECT_EQ(s.ai().currentState, MOVING_LEFT) << axis;
        EXPECT_FLOAT_EQ(s.Speed(), -4.0f);
        EXPECT_EQ(s.Sheet(), "SS_Mob_Walk.sprite");
        EXPECT_EQ(s.clip().animationDataName, "SS_Mob_Walk.anim");
        EXPECT_TRUE(s.clip().Loop);
        EXPECT_TRUE(s.scene.Get<cBouncyAttribute>(s.critter)->isBounceActive);
        EXPECT_FLOAT_EQ(s.ai().walkTimeCounter, 100.0f) << "the walk timer stood still";
    }
}

TEST(CritterAIScript, ARestingCritterKeepsItsRestAcrossADefence)
{
    CritterStage s(LEFT_RIGHT, MOVING_IDLE);
    s.ai().idleTimeCounter = 1.0f;
    // With no time to spend in hiding, Hide1 is passed over within the step and Hide2 is the first
    // sheet the test can see.
    s.ai()._defenseTime = 0.0f;
    s.clip().finishedAnimationFlag = true; // its hide clip has ended
    s.TouchPlayer();
    s.scene.FixedSteps(1);
    // The finished flag survives the new clip: the defensive step is left at once, and with no
    // defence time the emerging clip follows in the same step.
    EXPECT_EQ(s.ai().currentState, DEFENSIVE);
    EXPECT_EQ(s.Sheet(), "SS_Mob_Hide2.sprite");
    s.scene.Untouch(s.critter, s.rig.player);
    s.clip().finishedAnimationFlag = true;
    s.scene.FixedSteps(1);
    EXPECT_EQ(s.ai().currentState, MOVING_IDLE);
    // Exactly 1 s is left, so neither the defence nor the step that resumes the rest took time
    // from it.
    EXPECT_FLOAT_EQ(s.ai().idleTimeCounter, 1.0f);
    EXPECT_FLOAT_EQ(s.Speed(), 0.0f);
    // A player still there starts a new defence, saving the resumed state.
    s.TouchPlayer();
    s.scene.FixedSteps(1);
    s.scene.Untouch(s.critter, s.rig.player);
    s.clip().finishedAnimationFlag = true;
    s.scene.FixedSteps(1);
    // Raised once more so that neither the defensive nor the emerging clip holds up the return.
    // The rest must come back, which fails if the script had saved DEFENSIVE as the state to
    // resume.
    s.clip().finishedAnimationFlag = true;
    s.scene.FixedSteps(1);
    EXPECT_EQ(s.ai().currentState, MOVING_IDLE);
}

TEST(CritterAIScript, MissingComponentsLeaveItInactive)
{
    GameplayScene scene;
    const Entity critter = scene.Body(TestSupport::Desc(0.0f, 5.0f, BodyType::Kinematic), "Critter");
    // An active script would begin a rest on its first step with this counter, so MOVING_LEFT at
    // the end proves that it did nothing.
    scene.Add<cCritterAI>(critter).walkTimeCounter = 0.0f;
    testing::internal::CaptureStdout();
    scene.AddScripts(critter, {"CritterAIScript"});
    const std::string atStart = testing::internal::GetCapturedStdout();
    EXPECT_GE(TestSupport::CountLines(atStart, "[CritterAIScript]"), 1) << atStart;
    // Captured separately from the start: the problem is reported there, and later frames and
    // steps must not repeat it.
    testing::internal::CaptureStdout();
    scene.Frames(3);
    scene.FixedSteps(2);
    const std::string later = testing::internal::GetCapturedStdout();
    EXPECT_EQ(TestSupport::CountLines(later, "[CritterAIScript]"), 0) << later;
    EXPECT_EQ(scene.Get<cCritterAI>(critter)->currentState, MOVING_LEFT) << "inactive: no rest begun";
}

TEST(CritterAIScript, APlayerBodyRunningIntoItIsDefendedAgainstThroughThePhysicsStep)
{
    CritterStage s;
    s.scene.Floor(-20.0f, -0.5f, 60.0f);
    // Only 0.8 units from the player at x -20, so the contact comes from the physics step instead
    // of TouchPlayer.
    s.scene.Get<cTransform>(s.critter)->SetGlobalPosition(MathLib::Vector3D(-19.2f, 0.0f, 1.0f), true);
    s.scene.Frames(3);
    EXPECT_EQ(s.ai().currentState, DEFENSIVE);
    float stun = 0.0f;
    EXPECT_TRUE(s.scene.Get<cMechanim>(s.rig.player)->TryGetParameter("StunBool", stun));
    EXPECT_EQ(stun, 1.0f);
}
