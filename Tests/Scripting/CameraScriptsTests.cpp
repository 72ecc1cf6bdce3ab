// The camera scripts: the damped follow, the shakes, the fade sprite and the cinematic bars.

#include "Scripting/CameraScripts.h"

#include "Support/GameplayScene.h"
#include "Support/PlacedEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using TestSupport::GameplayScene;

namespace
{
    // Sets up a player named "PlayerZuz" and a camera entity carrying the requested scripts, then
    // runs one frame so the scripts have started before a test touches them. Tests set switches on
    // the shared cCamera component, step with UpdatePass and read back the transform, sprite or
    // mask the scripts wrote. A fresh rig per test keeps damping and shake progress from carrying
    // over.
    struct CameraRig
    {
        explicit CameraRig(const std::vector<std::string>& scripts = {"CameraSmoothDamp"})
        {
            // The player must exist before the scripts start: the follow test expects the camera
            // to hold its handle after the constructor's single frame.
            player = Place("PlayerZuz", {0.0f, 0.0f, 1.0f});
            camera = Place("Game Camera Entity", {0.0f, 0.0f, 1.0f});
            scene.world().AddComponent<cCamera>(camera, std::make_unique<cCamera>());
            scene.AddScripts(camera, scripts);
            scene.Frames(1); // scripts start; the frame time becomes 1/60 s
        }

        Entity Place(const std::string& name, const MathLib::Vector3D& at)
        {
            return TestSupport::PlaceEntity(scene.world(), name, at);
        }
        cCamera& Cam() { return *scene.Get<cCamera>(camera); }
        cTransform& CamTransform() { return *scene.Get<cTransform>(camera); }
        // The result is dereferenced unchecked, so ask only for a script that was attached to this
        // entity.
        template <typename T>
        T& Script(Entity e)
        {
            return *scene.Get<cScriptable>(e)->GetScript<T>();
        }

        GameplayScene scene;
        Entity player = 0;
        Entity camera = 0;
    };
}

TEST(CameraScripts, FollowCoversThreePointTwoPercentAFrameUnlessLocked)
{
    CameraRig rig;
    EXPECT_EQ(rig.Cam().playerEntity.handleID, rig.player);
    // Puts the camera back at x 0, so the gap to the player is exactly 100 when the measured pass
    // runs.
    rig.CamTransform().SetLocalPosition({0.0f, 0.0f, 1.0f});
    rig.scene.Get<cTransform>(rig.player)->SetGlobalPosition({100.0f, 0.0f, 1.0f}, true);
    rig.scene.UpdatePass();
    // One pass closes 3.2 % of the gap: 0.032 * 100 = 3.2.
    EXPECT_NEAR(rig.CamTransform().localPosition.x, 3.2f, 0.011f);

    rig.Cam().lockFollow = true;
    // The player is still almost 97 units away, so an unchanged position can only come from the
    // lock, not from having arrived.
    const MathLib::Vector3D held = rig.CamTransform().localPosition;
    rig.scene.UpdatePass();
    EXPECT_EQ(rig.CamTransform().localPosition, held);
}

TEST(CameraScripts, ShakeFadesFromFullToNothingOncePerEntry)
{
    CameraRig rig;
    CameraSmoothDamp& damp = rig.Script<CameraSmoothDamp>(rig.camera);
    damp._shakeStrength = 1.0f;
    rig.Cam().shakeCamera = true;
    float early = 0.0f;
    // Frame 239 is the last one inside the shake, as 240 frames at 1/60 s make 4 s.
    for (int frame = 1; frame < 240; ++frame)
    {
        rig.scene.UpdatePass();
        const MathLib::Vector3D p = rig.CamTransform().localPosition;
        // Full strength at the start, falling linearly to nothing at 4 s.
        const float envelope = 1.0f - static_cast<float>(frame) / 240.0f + 1e-4f;
        // Player and camera both rest at x 0 and y 0, so the position is the shake offset alone.
        // At frame 60 the bound is 1 - 60/240 = 0.75, plus a little slack for rounding.
        ASSERT_LE(std::fabs(p.x), envelope) << frame;
        ASSERT_LE(std::fabs(p.y), envelope) << frame;
        if (frame <= 30)
            early = std::max(early, std::fabs(p.x) + std::fabs(p.y));
    }
    // The envelope is only an upper bound and a camera that never moved would pass it, so some
    // offset in the first 30 frames must be clearly visible.
    EXPECT_GT(early, 0.1f);
    rig.scene.UpdatePass();
    rig.scene.UpdatePass(); // past 4 s: over until the switch drops
    EXPECT_FALSE(damp._isShaking);
    // Dropping the switch rearms the shake: the flag returns to true although none is requested,
    // so it does not mean that the camera is moving.
    rig.Cam().shakeCamera = false;
    rig.scene.UpdatePass();
    EXPECT_TRUE(damp._isShaking);
}

TEST(CameraScripts, ZeroDurationShakeEndsAtOnce)
{
    CameraRig rig({"CameraShake"});
    // The room type of the same name hides the class.
    class CameraShake& shake = rig.Script<class CameraShake>(rig.camera);
    // A fade worked out as elapsed time over duration would divide by zero here, hence the check
    // for finite coordinates.
    shake._shakeDuration = 0.0f;
    rig.Cam().shakeCamera = true;
    rig.scene.UpdatePass();
    const MathLib::Vector3D p = rig.CamTransform().GetGlobalPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_FALSE(shake._isShaking);
}

TEST(CameraScripts, FadeTargetsAndSwipe)
{
    // Pairs the two camera switches with the alpha the sprite should head for. The veil alone
    // stops at 0.65; with both set, black wins and the target is 1.
    struct Case
    {
        bool black;
        bool veil;
        float alpha;
    };
    const Case cases[] = {{false, false, 0.0f}, {false, true, 0.65f}, {true, false, 1.0f}, {true, true, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alpha);
        CameraRig rig;
        const Entity fade = rig.scene.world().CreateEntity("CinematicFade", true);
        rig.scene.world().AddComponent<cRectTransform>(fade, std::make_unique<cRectTransform>());
        rig.scene.world().AddComponent<cSprite>(fade, std::make_unique<cSprite>());
        rig.scene.Get<cSprite>(fade)->SetSpriteColor(MathLib::Vector4D(0.0f, 0.0f, 0.0f, 0.5f));
        rig.scene.AddScripts(fade, {"CameraEffectsFadeScript"});
        rig.scene.Frames(1);
        rig.Cam().fadeToBlack = c.black;
        rig.Cam().uiBlur = c.veil;
        // Read after the start frame, which may already have moved the alpha away from 0.5.
        const float before = rig.scene.Get<cSprite>(fade)->SpriteColor.w;
        rig.scene.UpdatePass();
        // Each pass closes 5 % of the gap: from 0.5 towards 0.65 that gives 0.5 + 0.05 * 0.15 =
        // 0.5075.
        EXPECT_NEAR(rig.scene.Get<cSprite>(fade)->SpriteColor.w, before + 0.05f * (c.alpha - before), 1e-5f);
    }

    CameraRig rig;
    const Entity fade = rig.scene.world().CreateEntity("CinematicFade", true);
    rig.scene.world().AddComponent<cRectTransform>(fade, std::make_unique<cRectTransform>());
    rig.scene.world().AddComponent<cSprite>(fade, std::make_unique<cSprite>());
    rig.scene.AddScripts(fade, {"CameraEffectsFadeScript"});
    rig.scene.Frames(1);
    rig.Cam().swipeDirection = 3;
    rig.scene.UpdatePass();
    // The direction is a one-shot request that the script clears in the pass that serves it. The
    // alpha jumps to 1 in that same pass instead of closing by 5 %.
    EXPECT_EQ(rig.Cam().swipeDirection, 0);
    EXPECT_FLOAT_EQ(rig.scene.Get<cSprite>(fade)->SpriteColor.w, 1.0f);
    EXPECT_NEAR(rig.scene.Get<cRectTransform>(fade)->Position.x, 4.5f, 1e-5f); // (5, 0, 0), then a tenth back
}

TEST(CameraScripts, BarsCloseTowardTheirTargets)
{
    CameraRig rig;
    const Entity bars = rig.scene.world().CreateEntity("CinematicBars", true);
    rig.scene.world().AddComponent<cSprite>(bars, std::make_unique<cSprite>());
    rig.scene.world().AddComponent<cMask>(bars, std::make_unique<cMask>());
    rig.scene.AddScripts(bars, {"CameraEffectsCinematicScript"});
    rig.scene.Frames(1);
    rig.Cam().showCinematicBars = true;
    // The mask only approaches its target, so it gets 400 passes to come within the 0.001
    // tolerance.
    for (int i = 0; i < 400; ++i)
        rig.scene.UpdatePass();
    EXPECT_NEAR(rig.scene.Get<cMask>(bars)->MinUV.y, 0.15f, 1e-3f);
    EXPECT_NEAR(rig.scene.Get<cMask>(bars)->MaxUV.y, 0.85f, 1e-3f);
    rig.Cam().showCinematicBars = false;
    for (int i = 0; i < 400; ++i)
        rig.scene.UpdatePass();
    // Without bars the mask settles at 0.25 to 0.75, a narrower span than the 0.15 to 0.85 with
    // them.
    EXPECT_NEAR(rig.scene.Get<cMask>(bars)->MinUV.y, 0.25f, 1e-3f);
    EXPECT_NEAR(rig.scene.Get<cMask>(bars)->MaxUV.y, 0.75f, 1e-3f);
}

TEST(CameraScripts, NoPlayerMeansNoFollow)
{
    // Built by hand because CameraRig would place a player.
    GameplayScene scene;
    const Entity camera = scene.world().CreateEntity("Game Camera Entity", true);
    auto transform = std::make_unique<cTransform>();
    transform->SetGlobalPosition({3.0f, 4.0f, 1.0f}, true);
    scene.world().AddComponent<cTransform>(camera, std::move(transform));
    scene.world().AddComponent<cCamera>(camera, std::make_unique<cCamera>());
    scene.AddScripts(camera, {"CameraSmoothDamp", "CameraShake"});
    scene.Frames(3);
    EXPECT_EQ(scene.Get<cCamera>(camera)->playerEntity.handleID, 0u);
    // Compared exactly: without a player neither script may shift the camera, not even by a
    // rounding error.
    EXPECT_EQ(scene.Get<cTransform>(camera)->GetGlobalPosition(), MathLib::Vector3D(3.0f, 4.0f, 1.0f));
}
