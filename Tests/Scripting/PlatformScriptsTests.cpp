// Moving platforms over real physics, squeezes, bouncy and crumbling tiles, air vents and the
// platforms a spot light makes passable.

#include "Scripting/Gameplay/PlatformScripts.h"

#include "Support/GameplayScene.h"
#include "Support/SceneComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using TestSupport::Desc;
using TestSupport::Add;
using TestSupport::GameplayScene;

namespace
{
    // A 1x1 platform at the origin, travelling to (10, 0) when woken.
    Entity MovingPlatform(GameplayScene& scene, float speed = 2.0f, const std::string& extraScript = "")
    {
        // The body is made Static on purpose: the first test below expects LinearMovementScript to
        // have turned it Kinematic within two frames.
        const Entity e = scene.Body(Desc(0.0f, 0.0f, BodyType::Static), "Platform");
        auto movement = std::make_unique<cLinearMovementAttribute>();
        // The depth of 1 equals the depth the platform starts at, so the travel is along x only.
        movement->_endPosition = MathLib::Vector3D(10.0f, 0.0f, 1.0f);
        movement->_speed = speed;
        // Without auto return the platform waits at the end until isAwake is set again.
        movement->isAutoReturn = false;
        Add<cLinearMovementAttribute>(scene, e, std::move(movement));
        if (extraScript.empty())
            scene.AddScripts(e, {"LinearMovementScript"});
        else
            scene.AddScripts(e, {"LinearMovementScript", extraScript});
        return e;
    }
}

// Covers a full round trip: 10 units at speed 2 take 5 s, which is 300 steps of 1/60 s. Both
// arrivals must land exactly on their point, and a request made on the way must be honoured at the
// end.
TEST(LinearMovementScript, TravelsTenUnitsInAbout300StepsAndSnaps)
{
    GameplayScene scene;
    const Entity e = MovingPlatform(scene);
    scene.Frames(2);
    EXPECT_EQ(scene.Get<cRigidBody>(e)->BodyType, BodyType::Kinematic);
    cLinearMovementAttribute& movement = *scene.Get<cLinearMovementAttribute>(e);
    movement.isAwake = true;
    scene.Frames(1);
    ASSERT_EQ(movement.currentState, TRAVELLING_TO_END);
    EXPECT_FALSE(movement.isAwake) << "used up on leaving the start";
    int steps = 0;
    // The limit of 400 ends the loop if the platform does not arrive; the step count then fails
    // the bounds below.
    while (movement.currentState == TRAVELLING_TO_END && steps < 400)
    {
        // An isAwake during the travel brings it back from the end at once.
        if (steps == 100)
            movement.isAwake = true;
        scene.Frames(1);
        ++steps;
        const float x = scene.Get<cTransform>(e)->GetGlobalPosition().x;
        // Checked after each step, because a snap at the end would hide an overshoot in the step
        // before it.
        ASSERT_LE(x, 10.0f) << "never overshoots";
    }
    // One step of slack either way covers rounding in the summed positions.
    EXPECT_GE(steps, 299);
    EXPECT_LE(steps, 301);
    // Exact equality holds only if the position is set to the end point on arrival; summed steps
    // would leave a small remainder.
    EXPECT_EQ(scene.Get<cTransform>(e)->GetGlobalPosition(), MathLib::Vector3D(10.0f, 0.0f, 1.0f));
    scene.Frames(1);
    EXPECT_EQ(movement.currentState, TRAVELLING_TO_START);
    // steps goes on counting from about 300, so the limit of 800 leaves some 500 steps for the way
    // back.
    while (movement.currentState == TRAVELLING_TO_START && steps < 800)
    {
        scene.Frames(1);
        ++steps;
    }
    EXPECT_EQ(scene.Get<cTransform>(e)->GetGlobalPosition(), MathLib::Vector3D(0.0f, 0.0f, 1.0f));
    scene.Frames(1);
    // The first request was cleared on leaving the start, but the one made at step 100 is not used
    // up by leaving the end, so it also begins a second trip.
    EXPECT_EQ(movement.currentState, TRAVELLING_TO_END) << "the request still stands";
}

TEST(LinearMovementScript, EndEqualToStartArrivesAtOnceAndSpeedZeroStays)
{
    GameplayScene scene;
    const Entity same = MovingPlatform(scene);
    // The end is moved before the first frame runs, so the script sees a path of zero length from
    // the beginning.
    scene.Get<cLinearMovementAttribute>(same)->_endPosition = MathLib::Vector3D(0.0f, 0.0f, 1.0f);
    const Entity stuck = MovingPlatform(scene, 0.0f);
    scene.Frames(2);
    scene.Get<cLinearMovementAttribute>(same)->isAwake = true;
    scene.Get<cLinearMovementAttribute>(stuck)->isAwake = true;
    scene.Frames(2);
    EXPECT_EQ(scene.Get<cLinearMovementAttribute>(same)->currentState, END_POS);
    // A path of zero length has no direction to normalise. The result must be a plain zero vector,
    // as dividing by the length would give NaN.
    EXPECT_EQ(scene.Get<cLinearMovementAttribute>(same)->currentDirection, MathLib::Vector3D(0.0f, 0.0f, 0.0f));
    scene.Frames(50);
    const MathLib::Vector3D p = scene.Get<cTransform>(stuck)->GetGlobalPosition();
    EXPECT_EQ(p, MathLib::Vector3D(0.0f, 0.0f, 1.0f));
    // With speed 0 the platform does leave its start state, yet it makes no progress and so
    // remains in travel.
    EXPECT_EQ(scene.Get<cLinearMovementAttribute>(stuck)->currentState, TRAVELLING_TO_END);
}

// The same squeeze is run twice, with and without a triggered cLightTrigger, because that
// component decides between stopping and turning back.
TEST(LinearMovementScript, ASqueezedPlayerStopsAPlainPlatformAndReversesALitOne)
{
    for (const bool lit : {false, true})
    {
        SCOPED_TRACE(lit ? "lit" : "plain");
        GameplayScene scene;
        const Entity e = MovingPlatform(scene);
        if (lit)
            Add<cLightTrigger>(scene, e).isTriggered = true;
        const Entity player = scene.ColliderEntity("PlayerZuz");
        Add<cPlayerAttribute>(scene, player);
        const Entity wall = scene.ColliderEntity("Wall");
        scene.Frames(2);
        scene.Get<cLinearMovementAttribute>(e)->isAwake = true;
        // Ten frames bring the platform well into its travel before the contacts appear, so there
        // is a movement to stop or reverse.
        scene.Frames(10);
        // The player stands right of the platform and left of the wall.
        scene.Touch(player, e, MathLib::Vector3D(1, 0, 0));
        // The two contacts of the player have opposite normals along the travel axis, and that is
        // what makes a squeeze; one contact alone leaves room to move away.
        scene.Touch(player, wall, MathLib::Vector3D(-1, 0, 0));
        scene.Frames(1);
        // The position is taken one frame after the contacts, when the script has had a chance to
        // react. Five more frames then show whether the platform stands still or goes back.
        const float x = scene.Get<cTransform>(e)->GetGlobalPosition().x;
        scene.Frames(5);
        cLinearMovementAttribute& movement = *scene.Get<cLinearMovementAttribute>(e);
        if (lit)
        {
            EXPECT_EQ(movement.currentState, TRAVELLING_TO_START);
            EXPECT_LT(scene.Get<cTransform>(e)->GetGlobalPosition().x, x);
        }
        else
        {
            EXPECT_TRUE(movement.isCrushingPlayer);
            // Exact equality, since a stopped platform must not creep even by a fraction of a
            // step.
            EXPECT_EQ(scene.Get<cTransform>(e)->GetGlobalPosition().x, x);
        }
        // Nothing was entered into the player's map by the look-ups.
        EXPECT_EQ(scene.Get<cCollider>(player)->contactMap.size(), 2u);
    }
}

TEST(LinearMovementScript, MissingComponentsAreReportedAndLeftAlone)
{
    GameplayScene scene;
    // The entity has a transform and a collider, but no cLinearMovementAttribute is added, so the
    // script has nothing to work on.
    const Entity e = scene.ColliderEntity("Platform");
    testing::internal::CaptureStdout();
    scene.AddScripts(e, {"LinearMovementScript"});
    scene.Frames(3);
    const std::string out = testing::internal::GetCapturedStdout();
    // The message must name the entity id, so that the badly set up object can be found in a
    // level.
    EXPECT_NE(out.find("[LinearMovementScript]: entity " + std::to_string(e) + " has no cLinearMovementAttribute"),
              std::string::npos)
        << out;
    EXPECT_EQ(scene.Get<cTransform>(e)->GetGlobalPosition(), MathLib::Vector3D(0.0f, 0.0f, 1.0f));
}

TEST(LightActivatedTileScript, LightingItSendsThePlatformOff)
{
    GameplayScene scene;
    const Entity e = scene.Body(Desc(0.0f, 0.0f, BodyType::Static), "Platform");
    Add<cSprite>(scene, e);
    Add<cLightTrigger>(scene, e);
    Add<cLinearMovementAttribute>(scene, e)._endPosition = MathLib::Vector3D(10.0f, 0.0f, 1.0f);
    // Both scripts sit on one entity and meet in its components: the light script turns a trigger
    // into a departure, which the movement script carries out.
    scene.AddScripts(e, {"LinearMovementScript", "LightActivatedTileScript"});
    scene.Frames(3);
    cLightTrigger& light = *scene.Get<cLightTrigger>(e);
    EXPECT_TRUE(light.isAttractLightPuff) << "waiting at the start";
    EXPECT_EQ(light.inRangeSprite, scene.Get<cSprite>(e)->SpriteMetaName);
    light.isTriggered = true;
    scene.Frames(2);
    EXPECT_EQ(scene.Get<cLinearMovementAttribute>(e)->currentState, TRAVELLING_TO_END);
    // The trigger is used up by the departure, and the platform stops attracting the light puff
    // once it is no longer waiting at the start.
    EXPECT_FALSE(light.isTriggered);
    EXPECT_FALSE(light.isAttractLightPuff);
}

// Two bodies fall onto one tile at different times. The first must be thrown up and, being a
// player, stunned; the second arrives while the tile still wobbles and must be left alone.
TEST(BouncyTileScript, KnocksTheFirstBodyBackAndStunsAPlayer)
{
    GameplayScene scene;
    const Entity tile = scene.Floor(0.0f, 0.0f, 4.0f, "Bouncy");
    Add<cBouncyAttribute>(scene, tile);
    scene.AddScripts(tile, {"BouncyTileScript"});
    const Entity first = scene.Body(Desc(-1.0f, 0.55f, BodyType::Dynamic), "PlayerZuz");
    Add<cPlayerAttribute>(scene, first);
    // The crate starts at 0.9 against 0.55 for the player, so it lands later, within the 0.5 s
    // wobble.
    const Entity second = scene.Body(Desc(1.0f, 0.9f, BodyType::Dynamic), "Crate");
    // -1 means that no hit was seen. The loop leaves in the very frame of the hit, so the velocity
    // is read before gravity has worn it down.
    int hitFrame = -1;
    for (int frame = 0; frame < 40 && hitFrame < 0; ++frame)
    {
        scene.Frames(1);
        if (scene.Get<cBouncyAttribute>(tile)->isHit)
            hitFrame = frame;
    }
    ASSERT_GE(hitFrame, 0);
    // The slack of 1 allows for what the rest of the physics step does to the velocity after the
    // strike.
    EXPECT_NEAR(scene.Get<cRigidBody>(first)->Velocity.y, 20.0f, 1.0f);
    EXPECT_EQ(scene.Get<cPlayerAttribute>(first)->stunTimeCounter, 0.4f);
    EXPECT_FALSE(scene.Get<cPlayerAttribute>(first)->canMove);
    // The crate lands during the wobble and is not struck.
    float crateTop = 0.0f;
    float angleRange = 0.0f;
    // 29 frames follow the frame of the hit, which makes 30 in total, or 0.5 s. The wobble has to
    // be over by the last of them.
    for (int frame = 0; frame < 29; ++frame)
    {
        scene.Frames(1);
        crateTop = std::fmax(crateTop, scene.Get<cRigidBody>(second)->Velocity.y);
        // The absolute value catches the swing to either side.
        angleRange = std::fmax(angleRange, std::fabs(scene.Get<cTransform>(tile)->GetGlobalRotation()));
    }
    // A struck crate would reach about 20, as the player did, so anything below 1 is only the
    // ordinary contact with the floor.
    EXPECT_LT(crateTop, 1.0f);
    EXPECT_NEAR(angleRange, 0.5f, 0.11f);
    EXPECT_FALSE(scene.Get<cBouncyAttribute>(tile)->isHit) << "the wobble ends after 0.5 s";
    // The rotation must be put back to exactly 0, or a small tilt would be left after each bounce.
    // The body must also be locked against rotation again.
    EXPECT_EQ(scene.Get<cTransform>(tile)->GetGlobalRotation(), 0.0f);
    EXPECT_EQ(scene.Get<cRigidBody>(tile)->RotateType, RotateType::NonRotatable);
}

TEST(BouncyTileScript, TheStunOfAPlayerRigLastsTwentyFourSteps)
{
    // The whole rig: the player's movement script counts the 0.4 s down in fixed steps.
    GameplayScene scene;
    const Entity tile = scene.Floor(0.0f, 0.0f, 4.0f, "Bouncy");
    Add<cBouncyAttribute>(scene, tile);
    scene.AddScripts(tile, {"BouncyTileScript"});
    TestSupport::PlayerOptions options;
    options.position = MathLib::Vector3D(0.0f, 1.5f, 1.0f);
    // The bare player of the test before has no script to end its stun; here the rig brings the
    // movement script that does.
    const TestSupport::PlayerRig rig = scene.AddPlayer(options);
    const cPlayerAttribute& player = *scene.Get<cPlayerAttribute>(rig.player);
    int frames = 0;
    // The player is given up to 120 frames to fall onto the tile, and the check below tells a miss
    // from a hit.
    while (!scene.Get<cBouncyAttribute>(tile)->isHit && frames++ < 120)
        scene.Frames(1);
    ASSERT_TRUE(scene.Get<cBouncyAttribute>(tile)->isHit);
    EXPECT_GT(scene.Get<cRigidBody>(rig.player)->Velocity.y, 15.0f);
    // The tile strikes before the player's script runs in the same step, which may count already.
    int stunnedSteps = player.stunTimeCounter < 0.4f ? 1 : 0;
    float last = player.stunTimeCounter;
    // The loop runs until the player may move again; 60 frames are more than twice the expected
    // stun.
    for (int frame = 0; frame < 60 && !player.canMove; ++frame)
    {
        scene.Frames(1); // one fixed step each
        // Only a frame in which the counter really fell is counted, so a frame without a countdown
        // does not inflate the result.
        if (player.stunTimeCounter < last)
            ++stunnedSteps;
        last = player.stunTimeCounter;
    }
    // 0.4 s at 60 steps a second is 24 steps.
    EXPECT_EQ(stunnedSteps, 24);
    EXPECT_TRUE(player.canMove);
    EXPECT_EQ(player.stunTimeCounter, 0.0f);
}

// Two separate reasons for doing nothing: a switched-off tile touched by a real body, and a
// working tile touched by an entity without cRigidBody.
TEST(BouncyTileScript, AnInactiveTileOrABodylessContactIsLeftAlone)
{
    for (const bool inactive : {true, false})
    {
        GameplayScene scene;
        const Entity tile = scene.ColliderEntity("Bouncy");
        Add<cBouncyAttribute>(scene, tile).isBounceActive = !inactive;
        scene.AddScripts(tile, {"BouncyTileScript"});
        const Entity ghost = scene.ColliderEntity("Ghost");
        // Only one condition is broken per run, so a failure points at the guard that is missing.
        const Entity body = inactive ? scene.Body(Desc(5.0f, 5.0f, BodyType::Dynamic)) : ghost;
        scene.Touch(tile, body, MathLib::Vector3D(0, -1, 0));
        scene.Frames(3);
        EXPECT_FALSE(scene.Get<cBouncyAttribute>(tile)->isHit);
        // wasBounceActive has to follow isBounceActive even though no bounce took place.
        EXPECT_EQ(scene.Get<cBouncyAttribute>(tile)->wasBounceActive, !inactive);
    }
}

// Follows a tile through its whole cycle: touched, shaking for 1 s, gone for 0.5 s, then either
// back in place or out of use for good.
TEST(CrumblingTileScript, ShakesVanishesAndReturnsOrStaysGone)
{
    for (const bool oneTime : {false, true})
    {
        SCOPED_TRACE(oneTime ? "one time" : "returns");
        GameplayScene scene;
        const Entity tile = scene.ColliderEntity("Crumbling");
        // A place away from the origin shows that the shake is an offset from the tile's own
        // position and that the tile returns there.
        scene.Get<cTransform>(tile)->SetGlobalPosition(MathLib::Vector3D(3.0f, 2.0f, 1.0f), true);
        Add<cSprite>(scene, tile);
        auto c = std::make_unique<cCrumblingAttribute>();
        c->crumblingTimeCounter = 1.0f;
        c->crumblingCoolDownTimeCounter = 0.5f;
        c->isOneTimeUse = oneTime;
        Add<cCrumblingAttribute>(scene, tile, std::move(c));
        scene.AddScripts(tile, {"CrumblingTileScript"});
        const Entity player = scene.ColliderEntity("PlayerZuz");
        Add<cPlayerAttribute>(scene, player);
        scene.Frames(2);
        EXPECT_FLOAT_EQ(scene.Get<cSprite>(tile)->MaxUV.x, 0.13f);
        scene.Touch(tile, player, MathLib::Vector3D(0, -1, 0));
        scene.Frames(1);
        // The player leaves after one frame; the crumbling must run on without the contact.
        scene.Untouch(tile, player);
        cCrumblingAttribute& state = *scene.Get<cCrumblingAttribute>(tile);
        ASSERT_EQ(state.currentState, CRUMBLING);
        std::string offsets;
        // 1 s is about 60 frames, so 100 is reached only if the crumbling fails to end.
        while (state.currentState == CRUMBLING && offsets.size() < 100)
        {
            scene.Frames(1);
            const MathLib::Vector3D p = scene.Get<cTransform>(tile)->GetGlobalPosition();
            EXPECT_EQ(p.z, 1.0f) << "keeps its depth";
            // 3.25 lies halfway between the resting x of 3 and the shifted x of 3.5, so R marks a
            // shifted frame and o a resting one.
            offsets += p.x > 3.25f ? 'R' : 'o';
        }
        // 0.5 right on the first shake step, back 0.2 s (12 or 13 frames) later, and so on for 1 s.
        ASSERT_FALSE(offsets.empty());
        EXPECT_EQ(offsets[0], 'R');
        // Counts stretches of equal letters, beginning with the first. If each full stretch lasts
        // 13 frames, changes come at 13, 26, 39 and 52, which makes five stretches within 60
        // frames.
        int runs = 1;
        std::size_t runStart = 0;
        // The last change is the vanishing, which may cut the last shake short.
        for (std::size_t i = 1; i + 1 < offsets.size(); ++i)
            if (offsets[i] != offsets[i - 1])
            {
                EXPECT_GE(i - runStart, 12u) << offsets;
                EXPECT_LE(i - runStart, 13u) << offsets;
                runStart = i;
                ++runs;
            }
        EXPECT_EQ(runs, 5) << offsets;
        // The last frame is the vanishing, and it must already have put the tile back in its
        // place.
        EXPECT_EQ(offsets.back(), 'o');
        EXPECT_EQ(scene.Get<cTransform>(tile)->GetGlobalPosition(), MathLib::Vector3D(3.0f, 2.0f, 1.0f));
        EXPECT_FALSE(scene.Get<cSprite>(tile)->visible);
        // A vanished tile becomes a trigger, so that bodies can pass through where it was.
        EXPECT_TRUE(scene.Get<cCollider>(tile)->isTrigger);
        // 40 frames are about 0.67 s, past the cool-down of 0.5 s.
        scene.Frames(40);
        // The state returns to normal in both runs, so it cannot tell a spent tile from a fresh
        // one; isNoMoreUse, the sprite and the collider do.
        EXPECT_EQ(state.currentState, CRUMBLE_NORMAL);
        EXPECT_EQ(scene.Get<cSprite>(tile)->visible, !oneTime);
        EXPECT_EQ(scene.Get<cCollider>(tile)->isTrigger, oneTime);
        EXPECT_EQ(state.isNoMoreUse, oneTime);
        scene.Touch(tile, player, MathLib::Vector3D(0, -1, 0));
        scene.Frames(2);
        // A new touch starts the cycle again only for the tile that came back.
        EXPECT_EQ(state.currentState, oneTime ? CRUMBLE_NORMAL : CRUMBLING);
    }
}

TEST(CrumblingTileScript, ABallStartsItOnlyFromItsSide)
{
    struct Case
    {
        CrumbleMode mode;
        float velocityX;
        LightBallState previous;
        bool starts;
    };
    // A ball flying right, with positive x, strikes the left side, so it starts the LEFT mode and
    // not the RIGHT one. The last two rows fail for other reasons: the ball is returning rather
    // than thrown, or the tile reacts to players only.
    const Case cases[] = {
        {LEFT_PUFF_ACTIVATED, 3.0f, THROWN, true},    {LEFT_PUFF_ACTIVATED, -3.0f, THROWN, false},
        {RIGHT_PUFF_ACTIVATED, -3.0f, THROWN, true},  {RIGHT_PUFF_ACTIVATED, 3.0f, THROWN, false},
        {LEFT_PUFF_ACTIVATED, 3.0f, RETURNING, false}, {PLAYER_CONTACT_ACTIVATED, 3.0f, THROWN, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.velocityX));
        GameplayScene scene;
        const Entity tile = scene.ColliderEntity("Crumbling");
        Add<cCrumblingAttribute>(scene, tile).crumbleMode = c.mode;
        scene.AddScripts(tile, {"CrumblingTileScript"});
        const Entity ball = scene.ColliderEntity("LightBall", true);
        Add<cLightBall>(scene, ball).previousState = c.previous;
        // The direction is given through the velocity alone; the contact normal below is the same
        // for every case.
        Add<cRigidBody>(scene, ball).Velocity = MathLib::Vector3D(c.velocityX, 0.0f, 0.0f);
        scene.Touch(tile, ball, MathLib::Vector3D(1, 0, 0));
        scene.Frames(2);
        // Compared with the normal state, so it does not matter how far a started tile has got
        // after two frames.
        EXPECT_EQ(scene.Get<cCrumblingAttribute>(tile)->currentState != CRUMBLE_NORMAL, c.starts);
    }
}

TEST(AirVentScript, AddsItsForceEveryFrameEvenWithoutAStep)
{
    // At 1/120 s half the frames run no step: their force is carried into the next step, so a
    // body gains twice the speed of the 1/60 s run in the same time.
    float gained[2] = {};
    int run = 0;
    for (const double frameSeconds : {1.0 / 60.0, 1.0 / 120.0})
    {
        GameplayScene scene(frameSeconds);
        const Entity vent = scene.ColliderEntity("Vent", true);
        auto push = std::make_unique<cPushForceAttribute>();
        push->_pushForce = 5.0f;
        push->_pushDirection = MathLib::Vector3D(1.0f, 0.0f, 0.0f);
        Add<cPushForceAttribute>(scene, vent, std::move(push));
        scene.AddScripts(vent, {"AirVentScript"});
        // The body is far from the vent, so the contact comes from Touch alone and lasts for the
        // whole run.
        const Entity body = scene.Body(Desc(50.0f, 50.0f, BodyType::Dynamic));
        scene.Get<cRigidBody>(body)->GravityScale = 0.0f;
        // An entity without cRigidBody shares the vent's contacts and must be passed over without
        // stopping the push on the real body.
        const Entity ghost = scene.ColliderEntity("NoBody");
        scene.Touch(vent, body, MathLib::Vector3D(0, 1, 0));
        scene.Touch(vent, ghost, MathLib::Vector3D(0, 1, 0));
        // Rounding matters, as 1.0 / (1.0 / 60.0) may fall just short of a whole number and a bare
        // cast would then lose a frame. The runs take 61 and 121 frames, about one second each.
        scene.Frames(static_cast<int>(std::lround(1.0 / frameSeconds)) + 1);
        gained[run++] = scene.Get<cRigidBody>(body)->Velocity.x;
    }
    EXPECT_GT(gained[0], 0.0f);
    // The 10 percent margin covers the extra frame and forces still waiting for a step when the
    // run ends.
    EXPECT_NEAR(gained[1], 2.0f * gained[0], 0.1f * gained[0]);
}

// The platform touches a lamp and a crate, and only the lamp carries cSpotLight. Both orders are
// tried, because a script that let the last contact decide would pass one and fail the other.
TEST(LightActivatedPlatformScript, FollowsTheSpotLightAndFadesOncePerChange)
{
    for (const bool lightFirst : {true, false})
    {
        SCOPED_TRACE(lightFirst ? "light first in the map" : "light last in the map");
        GameplayScene scene;
        const Entity platform = scene.ColliderEntity("Platform");
        Add<cSprite>(scene, platform);
        Add<cTriggerSwitch>(scene, platform);
        Add<cFadeEffect>(scene, platform)._fadeTime = 0.2f;
        scene.AddScripts(platform, {"LightActivatedPlatformScript"});
        const Entity crate = scene.ColliderEntity("Crate");
        const Entity lamp = scene.ColliderEntity("Lamp", true);
        Add<cSpotLight>(scene, lamp);
        scene.Frames(2);
        if (!lightFirst)
            scene.Touch(platform, crate, MathLib::Vector3D(0, 1, 0));
        scene.Touch(platform, lamp, MathLib::Vector3D(0, 1, 0));
        if (lightFirst)
            scene.Touch(platform, crate, MathLib::Vector3D(0, 1, 0));
        scene.Frames(1);
        EXPECT_EQ(scene.Get<cTriggerSwitch>(platform)->currentState, ON);
        EXPECT_TRUE(scene.Get<cCollider>(platform)->isTrigger);
        EXPECT_EQ(scene.Get<cFadeEffect>(platform)->fadeEffectType, FADE_IN);
        // Held lit: no new fade is started.
        scene.Get<cFadeEffect>(platform)->fadeEffectType = FADE_OUT;
        scene.Frames(3);
        EXPECT_EQ(scene.Get<cFadeEffect>(platform)->fadeEffectType, FADE_OUT);
        scene.Untouch(platform, lamp);
        scene.Untouch(platform, crate);
        // The test clears the collided flag itself, so the platform is seen as touching nothing.
        scene.Get<cCollider>(platform)->isCollided = false;
        // Another marker, so that the FADE_OUT found below must have been written by the change to
        // unlit.
        scene.Get<cFadeEffect>(platform)->fadeEffectType = FADE_IN;
        scene.Frames(1);
        EXPECT_EQ(scene.Get<cTriggerSwitch>(platform)->currentState, OFF);
        // Without the light the collider is solid again.
        EXPECT_FALSE(scene.Get<cCollider>(platform)->isTrigger);
        EXPECT_EQ(scene.Get<cFadeEffect>(platform)->fadeEffectType, FADE_OUT);
    }
}
