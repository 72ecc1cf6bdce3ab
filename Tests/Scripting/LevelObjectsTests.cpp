// A small level of switches, platforms and tiles played by the player's whole rig from a
// recording, with the real physics step at 1/60 s: a switch wakes a lift, the player rides it
// up, bounces on a bouncy tile onto a crumbling one, drops through it, and lights a
// light-activated tile with the thrown ball. States are checked at fixed frames.

#include "Support/GameplayScene.h"
#include "Support/SceneComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using TestSupport::Add;
using TestSupport::Desc;
using TestSupport::GameplayScene;

namespace
{
    constexpr int KEY_RIGHT = 39, KEY_THROW = 88;

    struct Level
    {
        Level()
        {
            scene.LoadVfxPrefab();
            scene.Floor(-4.5f, 0.0f, 7.0f, "Ground");      // x -8 to -1
            scene.Floor(8.0f, -4.0f, 30.0f, "Cellar");     // x -7 to 23, below everything
            scene.Floor(4.0f, 3.0f, 2.0f, "Ledge");        // x 3 to 5, beside the lift's top stop

            TestSupport::BodyDesc zone = Desc(-4.0f, 0.5f, BodyType::Static, MathLib::Vector3D(1.0f, 1.0f, 0.0f));
            zone.trigger = true;
            switchEntity = scene.Body(zone, "Switch");
            auto s = TestSupport::ContactSwitch("PlayerZuz");
            s->toggleBackMode = REMAIN_IN_STATE;
            s->_triggerDelayTime = 1.0f; // the player reaches the lift first
            Add<cTriggerSwitch>(scene, switchEntity, std::move(s));
            scene.AddScripts(switchEntity, {"ContactTriggerScript"});

            lift = scene.Body(Desc(1.0f, -0.5f, BodyType::Static, MathLib::Vector3D(4.0f, 1.0f, 0.0f)), "Lift");
            auto up = std::make_unique<cLinearMovementAttribute>();
            up->_endPosition = MathLib::Vector3D(1.0f, 2.5f, 1.0f);
            up->_speed = 2.0f;
            up->isAutoReturn = false;
            Add<cLinearMovementAttribute>(scene, lift, std::move(up));
            Add<cAttachAttribute>(scene, lift)._attachedEntityID.handleID = switchEntity;
            scene.AddScripts(lift, {"LinearMovementScript", "TriggerLinearMovementScript"});

            bouncy = scene.Floor(6.0f, 3.0f, 2.0f, "Bouncy");
            cBouncyAttribute& b = Add<cBouncyAttribute>(scene, bouncy);
            b.intensityX = 0.0f;
            b.intensityY = 8.0f;
            scene.AddScripts(bouncy, {"BouncyTileScript"});

            crumbling = scene.Floor(8.5f, 3.0f, 3.0f, "Crumbling");
            Add<cSprite>(scene, crumbling);
            auto c = std::make_unique<cCrumblingAttribute>();
            c->_crumblingTime = 1.0f;
            c->crumblingTimeCounter = 1.0f;
            c->_crumblingCooldownTime = 30.0f;
            c->crumblingCoolDownTimeCounter = 30.0f;
            Add<cCrumblingAttribute>(scene, crumbling, std::move(c));
            scene.AddScripts(crumbling, {"CrumblingTileScript"});

            lit = scene.Body(Desc(14.0f, -2.5f, BodyType::Static, MathLib::Vector3D(1.0f, 3.0f, 0.0f)), "LitTile");
            Add<cSprite>(scene, lit);
            Add<cLightTrigger>(scene, lit);
            auto away = std::make_unique<cLinearMovementAttribute>();
            away->_endPosition = MathLib::Vector3D(14.0f, 5.0f, 1.0f);
            away->_speed = 2.0f;
            away->isAutoReturn = false;
            Add<cLinearMovementAttribute>(scene, lit, std::move(away));
            scene.AddScripts(lit, {"LinearMovementScript", "LightActivatedTileScript"});

            TestSupport::PlayerOptions options;
            options.position = MathLib::Vector3D(-7.0f, 0.5f, 1.0f);
            rig = scene.AddPlayer(options);
            scene.Get<cPlayerAttribute>(rig.player)->moveForce = 20.0f;
        }

        GameplayScene scene;
        TestSupport::PlayerRig rig;
        Entity switchEntity = 0, lift = 0, bouncy = 0, crumbling = 0, lit = 0;
    };

    struct Snapshot
    {
        MathLib::Vector3D player;
        float liftY = 0.0f;
        bool switchOn = false;
        bool bouncyHit = false;
        bool stunned = false;
        int crumble = CRUMBLE_NORMAL;
        bool tileShown = true;
        bool tileSolid = true;
        int litState = ORIGINAL_POS;
        float litY = 0.0f;
    };
}

TEST(LinearMovementScript, ALevelOfSwitchPlatformAndTilesPlayedFromARecording)
{
    Level level;
    GameplayScene& scene = level.scene;
    scene.Frames(30); // settle on the ground
    // Walk onto the lift (crossing the switch), wait for the ride up, walk on over the bouncy
    // tile onto the crumbling one, and once fallen through it throw the ball at the lit tile.
    const std::string recording = TestSupport::KeyRecordingText({
        {KEY_RIGHT, true, 0.0},
        {KEY_RIGHT, false, 1.2},
        {KEY_RIGHT, true, 4.0},
        {KEY_RIGHT, false, 5.0},
        {KEY_THROW, true, 9.0},
        {KEY_THROW, false, 9.1},
        {KEY_THROW, false, 12.0},
    });
    std::vector<Snapshot> f;
    const auto hook = [&](int) {
        Snapshot s;
        s.player = scene.Get<cTransform>(level.rig.player)->GetGlobalPosition();
        s.liftY = scene.Get<cTransform>(level.lift)->GetGlobalPosition().y;
        s.switchOn = scene.Get<cTriggerSwitch>(level.switchEntity)->currentState == ON;
        s.bouncyHit = scene.Get<cBouncyAttribute>(level.bouncy)->isHit;
        s.stunned = !scene.Get<cPlayerAttribute>(level.rig.player)->canMove;
        s.crumble = scene.Get<cCrumblingAttribute>(level.crumbling)->currentState;
        s.tileShown = scene.Get<cSprite>(level.crumbling)->visible;
        s.tileSolid = !scene.Get<cCollider>(level.crumbling)->isTrigger;
        s.litState = scene.Get<cLinearMovementAttribute>(level.lit)->currentState;
        s.litY = scene.Get<cTransform>(level.lit)->GetGlobalPosition().y;
        f.push_back(s);
    };
    scene.Play(recording, 800, hook);
    ASSERT_GT(f.size(), 700u);

    // 1.7 s: on the lift, the switch crossed a second ago still waiting out its delay.
    EXPECT_FALSE(f[100].switchOn);
    EXPECT_EQ(f[100].liftY, -0.5f);
    EXPECT_GT(f[100].player.x, -0.5f);
    EXPECT_LT(f[100].player.x, 2.5f);
    EXPECT_NEAR(f[100].player.y, 0.5f, 0.05f);
    // 2.1 s: the switch is on and the lift rises at 2 units a second, the player standing on it.
    EXPECT_TRUE(f[125].switchOn);
    EXPECT_GT(f[150].liftY, 0.3f);
    EXPECT_LT(f[150].liftY, 1.0f);
    EXPECT_NEAR(f[150].player.y - f[150].liftY, 1.0f, 0.05f);
    // 3.6 s: the lift snapped to its end, the player on top.
    EXPECT_EQ(f[215].liftY, 2.5f);
    EXPECT_NEAR(f[215].player.y, 3.5f, 0.05f);
    EXPECT_FALSE(f[215].bouncyHit);

    // The bouncy tile throws the player up and stuns it for 24 frames (one step each).
    int firstStun = -1, stunFrames = 0;
    float highest = 0.0f;
    for (int i = 215; i < 300; ++i)
    {
        if (f[i].stunned && firstStun < 0)
            firstStun = i;
        stunFrames += f[i].stunned ? 1 : 0;
        highest = std::fmax(highest, f[i].player.y);
    }
    EXPECT_GE(firstStun, 250);
    EXPECT_LE(firstStun, 280);
    EXPECT_TRUE(f[firstStun].bouncyHit);
    EXPECT_EQ(stunFrames, 24);
    EXPECT_GT(highest, 4.5f);

    // 5.7 s: landed on the crumbling tile, which shakes; 6.3 s: gone, the player falling.
    EXPECT_EQ(f[340].crumble, CRUMBLING);
    EXPECT_NEAR(f[340].player.y, 3.5f, 0.05f);
    EXPECT_GT(f[340].player.x, 7.5f);
    EXPECT_EQ(f[380].crumble, CRUMBLED);
    EXPECT_FALSE(f[380].tileShown);
    EXPECT_FALSE(f[380].tileSolid);
    EXPECT_LT(f[380].player.y, 3.4f);
    // 7.5 s: in the cellar.
    EXPECT_NEAR(f[450].player.y, -3.5f, 0.05f);

    // The ball thrown at 9 s lights the tile, which travels up.
    EXPECT_EQ(f[540].litState, ORIGINAL_POS);
    EXPECT_EQ(f[540].litY, -2.5f);
    EXPECT_EQ(f[700].litState, TRAVELLING_TO_END);
    EXPECT_GT(f[700].litY, -1.0f);
}
