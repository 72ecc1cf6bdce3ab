// Effect instances made from "Prefab_VFX.prefab": placing and dressing by OnInitVFX, the timed
// change of OnCustomiseVFX, and destruction at the end of the clip or of the change.

#include "Scripting/Gameplay/VFXInstanceScript.h"

#include "Support/GameplayScene.h"

#include <gtest/gtest.h>

#include <string>

using TestSupport::GameplayScene;

namespace
{
    // A scene with the effect prefab loaded. Each test, and each case of the first test, builds
    // its own, so an instance still alive from an earlier run cannot take an event meant for the
    // one under test.
    struct Effects
    {
        // Loading comes first because Make asks for the prefab by its file name. The scene member
        // is already constructed when this body runs.
        Effects() { scene.LoadVfxPrefab(); }

        Entity Make() { return scene.prefabs.Instantiate("Prefab_VFX.prefab"); }
        // Returns what Publish reports. The tests read true as an instance having taken the event,
        // and false as nobody having taken it.
        bool Init(float x, float y, std::int32_t kind)
        {
            auto* event = new Events_Gameplay::OnInitVFX();
            event->posX = x;
            event->posY = y;
            event->vfxType = kind;
            return scene.world().Publish(event);
        }
        // Looks the entity up again on each call, so it can be asked after a destruction, when a
        // component reference kept from before must no longer be used.
        bool Alive(Entity e) { return scene.Get<cEntityInfo>(e) != nullptr; }

        GameplayScene scene;
    };
}

TEST(VFXInstanceScript, InitPlacesAndDressesTheInstanceOnce)
{
    // A kind to send and the look expected after it. Kind 2 changes clip, sprite and layer, kind 8
    // keeps the prefab's look including layer 3, and 42 keeps the clip and sprite but still moves
    // to layer -10.
    struct Case
    {
        std::int32_t kind;
        const char* clip;   // afterwards
        const char* sprite; // afterwards
        std::int32_t layer;
    };
    // The prefab's own look: a jump-dust clip on layer 3.
    const Case cases[] = {
        {2, "SS_PuffSparkVFX_1.anim", "SS_PuffSparkVFX_1.sprite", -10},
        {8, "SS_JumpDustVFX_1.anim", "SS_JumpDustVFX_1.sprite", 3},
        {42, "SS_JumpDustVFX_1.anim", "SS_JumpDustVFX_1.sprite", -10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Effects fx;
        const Entity e = fx.Make();
        ASSERT_NE(e, 0u);
        cAnimation& animation = *fx.scene.Get<cAnimation>(e);
        // Cleared first so that its value after Init shows whether the script set it: true for
        // kinds 2 and 42, still false for 8.
        animation.playAnimationFlag = false;
        EXPECT_TRUE(fx.Init(3.0f, 4.0f, c.kind));
        const cTransform& transform = *fx.scene.Get<cTransform>(e);
        // The event carries only x and y; a z of 1 is expected whatever the kind.
        EXPECT_EQ(transform.GetGlobalPosition(), MathLib::Vector3D(3.0f, 4.0f, 1.0f));
        EXPECT_EQ(transform.GetGlobalScale(), MathLib::Vector3D(0.75f, 0.75f, 0.0f));
        const cSprite& sprite = *fx.scene.Get<cSprite>(e);
        EXPECT_EQ(animation.animationDataName, c.clip);
        EXPECT_EQ(sprite.SpriteMetaName, c.sprite);
        EXPECT_EQ(sprite.layer, c.layer);
        EXPECT_EQ(animation.playAnimationFlag, c.kind != 8) << "kind 8 leaves the animation as it is";

        // A second OnInitVFX does not reach a placed instance.
        EXPECT_FALSE(fx.Init(9.0f, 9.0f, 2));
        // Read through the same reference as before, so a move to (9, 9) by the second event would
        // show here.
        EXPECT_EQ(transform.GetGlobalPosition(), MathLib::Vector3D(3.0f, 4.0f, 1.0f));
    }
}

TEST(VFXInstanceScript, ASparkPlaysOnceAndGoesWhenItsClipEnds)
{
    Effects fx;
    const Entity e = fx.Make();
    fx.Init(3.0f, 4.0f, 2);
    EXPECT_FALSE(fx.scene.Get<cAnimation>(e)->Loop);
    int frames = 0;
    // The limit of 100 frames ends the loop if the instance is never destroyed; the Alive check
    // after it then fails instead of the test hanging.
    while (fx.Alive(e) && frames < 100)
    {
        fx.scene.Frames(1);
        ++frames;
    }
    EXPECT_FALSE(fx.Alive(e));
    // The fixture clip has 3 frames of 0.1 s.
    EXPECT_NEAR(frames, 18, 2);
}

TEST(VFXInstanceScript, CustomisedChangeAfterItsDelay)
{
    Effects fx;
    const Entity e = fx.Make();
    fx.Init(0.0f, 0.0f, 8);
    fx.scene.Get<cAnimation>(e)->Loop = true; // the change, not the clip, ends it here
    fx.scene.Get<cAnimation>(e)->finishedAnimationFlag = false;
    auto* event = new Events_Gameplay::OnCustomiseVFX();
    event->rotationSpeed = 0.1f;
    event->targetScaleX = 2.0f;
    event->targetScaleY = 4.0f;
    event->targetColor = 0.0f;
    event->delayTime = 0.5f;
    event->duration = 1.0f;
    event->layer = 7;
    event->initialScaleX = 1.0f;
    event->initialScaleY = 1.0f;
    EXPECT_TRUE(fx.scene.world().Publish(event));
    const cSprite& sprite = *fx.scene.Get<cSprite>(e);
    const cTransform& transform = *fx.scene.Get<cTransform>(e);
    // Layer, initial scale and hiding take effect while the event is handled, before any update
    // has run.
    EXPECT_EQ(sprite.layer, 7);
    EXPECT_EQ(transform.GetGlobalScale(), MathLib::Vector3D(1.0f, 1.0f, 0.0f));
    EXPECT_FALSE(sprite.visible);

    // 0.5 s of frames of 1/60 s: hidden until the update in which the delay runs out.
    int hiddenUpdates = 0;
    while (!sprite.visible && hiddenUpdates < 100)
    {
        fx.scene.UpdatePass();
        ++hiddenUpdates;
    }
    EXPECT_NEAR(hiddenUpdates, 30, 1);
    EXPECT_EQ(transform.GetGlobalScale(), MathLib::Vector3D(1.0f, 1.0f, 0.0f)) << "the change starts after";
    fx.scene.UpdatePass();
    // One update turns by the whole 0.1, so the speed is an amount per update and is not
    // multiplied by the frame time.
    EXPECT_FLOAT_EQ(transform.GetGlobalRotation(), 0.1f);
    EXPECT_EQ(transform.GetGlobalScale(), MathLib::Vector3D(1.0f, 1.0f, 0.0f)) << "t is 0 in the first update";
    fx.scene.UpdatePass();
    EXPECT_GT(transform.GetGlobalScale().x, 1.0f);
    EXPECT_LT(sprite.SpriteColor.x, 1.0f);

    // A customisation goes to one instance only.
    auto* second = new Events_Gameplay::OnCustomiseVFX();
    EXPECT_FALSE(fx.scene.world().Publish(second));
    // Starts at 2 for the two animated updates already run above. The elapsed time is 0 in the
    // first, so 1 s of 1/60 s steps is reached in about the 61st.
    int updates = 2;
    while (fx.Alive(e) && updates < 200)
    {
        fx.scene.Frames(1);
        ++updates;
    }
    EXPECT_NEAR(updates, 62, 2) << "destroyed when the elapsed time reaches the duration";
}

TEST(VFXInstanceScript, AZeroDurationEndsInTheFirstAnimatedUpdateAtTheTargets)
{
    Effects fx;
    const Entity e = fx.Make();
    fx.Init(0.0f, 0.0f, 8);
    fx.scene.Get<cAnimation>(e)->Loop = true;
    // Delay and duration are left as the event sets them by default.
    auto* event = new Events_Gameplay::OnCustomiseVFX();
    event->targetScaleX = 2.0f;
    event->targetScaleY = 3.0f;
    event->targetColor = 0.5f;
    event->initialScaleX = 1.0f;
    event->initialScaleY = 1.0f;
    fx.scene.world().Publish(event);

    // The script's update called on its own: the entity is still there to be read.
    VFXInstanceScript& script = *fx.scene.Get<cScriptable>(e)->GetScript<VFXInstanceScript>();
    script.Update();
    EXPECT_TRUE(script.IsDestroyRequested());
    // The targets must be reached exactly. Dividing an elapsed 0 by a duration of 0 would give
    // NaN, which compares unequal to everything and would fail here.
    EXPECT_EQ(fx.scene.Get<cTransform>(e)->GetGlobalScale(), MathLib::Vector3D(2.0f, 3.0f, 0.0f));
    EXPECT_EQ(fx.scene.Get<cSprite>(e)->SpriteColor.x, 0.5f);

    fx.scene.Frames(1);
    EXPECT_FALSE(fx.Alive(e));
}

TEST(VFXInstanceScript, AnInstanceStartedLateMissesTheEventsBeforeItsStart)
{
    Effects fx;
    // The third flag is true while the instance is made and false again before the start event is
    // sent by hand; in between, the script does not hear OnInitVFX.
    fx.scene.core().SetWorldFlags(0, false, true, true);
    const Entity e = fx.Make();
    ASSERT_NE(e, 0u);
    // A copy, not a reference, so the later comparison is against the position from before the
    // start.
    const MathLib::Vector3D prefabPosition = fx.scene.Get<cTransform>(e)->GetGlobalPosition();
    EXPECT_FALSE(fx.Init(3.0f, 4.0f, 2));
    fx.scene.core().SetWorldFlags(0, false, false, true);
    auto* start = new Events_Engine::OnCPPScriptInit();
    start->entity = e;
    fx.scene.world().Publish(start);
    EXPECT_EQ(fx.scene.Get<cTransform>(e)->GetGlobalPosition(), prefabPosition);
    EXPECT_EQ(fx.scene.Get<cAnimation>(e)->animationDataName, "SS_JumpDustVFX_1.anim");
    EXPECT_TRUE(fx.Init(3.0f, 4.0f, 2)) << "the next one reaches it";
}
