// Moth torches lit by the thrown ball, totems levelling the player up, lamp plants refilling,
// dimming and relighting.

#include "Scripting/StaminaScripts.h"

#include "Support/AssetTreeFixture.h"
#include "Support/GameplayScene.h"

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
    constexpr std::uint8_t KEY_USE = 88;

    template <typename T>
    T& Add(GameplayScene& scene, Entity e)
    {
        scene.world().AddComponent<T>(e, std::make_unique<T>());
        return *scene.Get<T>(e);
    }

    void Clip(GameplayScene& scene, const std::string& name, int frames, bool looping)
    {
        scene.anim.AddClip(name + ".anim", TestSupport::ClipText(frames, looping));
        scene.anim.AddSprite(name + ".sprite", frames);
    }

    // A player that no step moves, without its light ball.
    PlayerRig StillPlayer(GameplayScene& scene, float stamina = 100.0f)
    {
        PlayerOptions options;
        options.ball = false;
        options.stamina = stamina;
        PlayerRig rig = scene.AddPlayer(options);
        scene.Get<cRigidBody>(rig.player)->BodyType = BodyType::Static;
        return rig;
    }

    struct TorchStage
    {
        explicit TorchStage(float exp, bool savedOn = false)
        {
            Clip(scene, "SS_Torch_Activation_1", 3, false);
            Clip(scene, "SS_Torch_Idle_1", 4, true);
            scene.LoadVfxPrefab();
            rig = StillPlayer(scene);
            scene.Get<cStamina>(rig.player)->currentExp = exp;
            ball = scene.ColliderEntity("Ball", true);
            cLightBall& b = Add<cLightBall>(scene, ball);
            b._attachedPlayerID.handleID = rig.player;
            b.currentState = THROWN;
            torch = scene.ColliderEntity("Torch", true);
            Add<cTriggerSwitch>(scene, torch).currentState = savedOn ? ON : OFF;
            Add<cAnimation>(scene, torch);
            Add<cSprite>(scene, torch);
            Add<cAudioSource>(scene, torch);
            Add<cPointLight>(scene, torch);
            Add<cLightTrigger>(scene, torch);
            Add<cStaminaExpAttribute>(scene, torch)._expAmount = 25.0f;
            scene.AddScripts(torch, {"MothTorchScript"});
        }
        GameplayScene scene;
        PlayerRig rig;
        Entity ball = 0;
        Entity torch = 0;
    };
}

TEST(MothTorchScript, TheThrownBallLightsItOnceUpToFullExperience)
{
    struct Case
    {
        const char* name;
        float exp;
        bool savedOn;
        bool lights;
        float expAfter;
    };
    const Case cases[] = {
        {"capped at the next level", 90.0f, false, true, 100.0f},
        {"full experience", 100.0f, false, false, 100.0f},
        {"saved lit", 0.0f, true, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TorchStage s(c.exp, c.savedOn);
        s.scene.Frames(1);
        EXPECT_EQ(s.scene.Get<cPointLight>(s.torch)->Visible, c.savedOn);
        s.scene.Touch(s.torch, s.ball, MathLib::Vector3D(1.0f, 0.0f, 0.0f));
        s.scene.Frames(2);
        EXPECT_FLOAT_EQ(s.scene.Get<cStamina>(s.rig.player)->currentExp, c.expAfter);
        EXPECT_EQ(s.scene.Get<cLightTrigger>(s.torch)->isTriggered, c.lights);
        EXPECT_EQ(s.scene.Get<cTriggerSwitch>(s.torch)->currentState == ON, c.lights || c.savedOn);
        EXPECT_EQ(s.scene.Get<cPointLight>(s.torch)->Visible, c.lights || c.savedOn);
        EXPECT_EQ(s.scene.Get<cStaminaExpAttribute>(s.torch)->isCollected, c.lights || c.savedOn);
    }
}

TEST(MothTorchScript, ShowsItsActivationClipThenIdles)
{
    TorchStage s(0.0f);
    s.scene.Touch(s.torch, s.ball, MathLib::Vector3D(1.0f, 0.0f, 0.0f));
    s.scene.Frames(2);
    const cAnimation& a = *s.scene.Get<cAnimation>(s.torch);
    EXPECT_EQ(a.animationDataName, "SS_Torch_Activation_1.anim");
    ASSERT_NE(a.clip, nullptr);
    EXPECT_TRUE(a.playAnimationFlag);
    // A second throw at a lit torch grants nothing more.
    s.scene.Get<cStamina>(s.rig.player)->currentExp = 0.0f;
    s.scene.Frames(60);
    EXPECT_FLOAT_EQ(s.scene.Get<cStamina>(s.rig.player)->currentExp, 0.0f);
    EXPECT_EQ(a.animationDataName, "SS_Torch_Idle_1.anim");
    EXPECT_TRUE(a.Loop);
    EXPECT_TRUE(a.playAnimationFlag);
}

namespace
{
    struct TotemStage
    {
        TotemStage()
        {
            Clip(scene, "SS_Totem_Activated_1", 3, false);
            Clip(scene, "SS_Totem_Idle_1", 4, true);
            rig = StillPlayer(scene);
            text = scene.ColliderEntity("TotemText");
            Add<cLabel>(scene, text);
            Add<cFadeEffect>(scene, text);
            totem = scene.ColliderEntity("Totem", true);
            cTotemAttribute& t = Add<cTotemAttribute>(scene, totem);
            t._basicText = "basic";
            t._notEnoughStaminaText = "not enough";
            t._enoughStaminaText = "enough";
            t._attachedTextID.handleID = text;
            Add<cLightTrigger>(scene, totem);
            Add<cAudioSource>(scene, totem);
            Add<cAnimation>(scene, totem);
            Add<cSprite>(scene, totem);
            scene.AddScripts(totem, {"TotemScript"});
            scene.Touch(totem, rig.player, MathLib::Vector3D(1.0f, 0.0f, 0.0f));
            scene.Frames(1);
        }
        void PressUse()
        {
            scene.Input().PressKey(KEY_USE);
            scene.UpdatePass();
            scene.Input().AdvanceFrame();
            scene.Input().AdvanceFrame();
        }
        cStamina& stamina() { return *scene.Get<cStamina>(rig.player); }
        std::string Text() { return scene.Get<cLabel>(text)->Text; }

        GameplayScene scene;
        PlayerRig rig;
        Entity text = 0;
        Entity totem = 0;
    };
}

TEST(TotemScript, FullExperienceLevelsThePlayerUpOnce)
{
    TotemStage s;
    EventProbe<Events_Gameplay::OnTriggerLevelUpEffect> probe(s.scene.world());
    EXPECT_EQ(s.Text(), "basic");
    cStamina& st = s.stamina();
    st.currentExp = 100.0f;
    st.currentStamina = 40.0f;
    s.PressUse();
    EXPECT_FLOAT_EQ(st.currentExp, 0.0f);
    EXPECT_FLOAT_EQ(st.currentStamina, 100.0f);
    EXPECT_EQ(st.staminaLevel, 2u);
    EXPECT_FLOAT_EQ(st.maxStamina, 200.0f);
    EXPECT_TRUE(st.isLevellingUp);
    ASSERT_EQ(probe.records.size(), 1u);
    EXPECT_EQ(probe.records[0].playerEntityID, s.rig.player);
    EXPECT_EQ(s.Text(), "enough");
    EXPECT_TRUE(s.scene.Get<cLightTrigger>(s.totem)->isTriggered);
    EXPECT_EQ(s.scene.Get<cAnimation>(s.totem)->animationDataName, "SS_Totem_Activated_1.anim");

    // Holding on: the next press finds the experience spent.
    s.PressUse();
    EXPECT_EQ(probe.records.size(), 1u);
    EXPECT_EQ(st.staminaLevel, 2u);
    EXPECT_EQ(s.Text(), "not enough");
}

TEST(TotemScript, AtTheTopLevelOnlyTheTextShows)
{
    TotemStage s;
    EventProbe<Events_Gameplay::OnTriggerLevelUpEffect> probe(s.scene.world());
    cStamina& st = s.stamina();
    st.staminaLevel = 11;
    st.currentExp = 100.0f;
    st.maxStamina = 1100.0f;
    st.currentStamina = 500.0f;
    s.PressUse();
    EXPECT_EQ(s.Text(), "enough");
    EXPECT_TRUE(s.scene.Get<cLightTrigger>(s.totem)->isTriggered);
    EXPECT_TRUE(probe.records.empty());
    EXPECT_EQ(st.staminaLevel, 11u);
    EXPECT_FLOAT_EQ(st.currentExp, 100.0f);
    EXPECT_FLOAT_EQ(st.currentStamina, 500.0f);
    EXPECT_FALSE(st.isLevellingUp);
}

TEST(TotemScript, TooLittleExperienceSoundsOnceForTwoPresses)
{
    TotemStage s;
    s.stamina().currentExp = 50.0f;
    cAudioSource& audio = *s.scene.Get<cAudioSource>(s.totem);
    s.PressUse();
    EXPECT_EQ(s.Text(), "not enough");
    EXPECT_TRUE(audio.isPlaying);
    audio.isPlaying = false;
    s.PressUse();
    EXPECT_FALSE(audio.isPlaying);
    EXPECT_FALSE(s.scene.Get<cLightTrigger>(s.totem)->isTriggered);
    // Once the fade is over the basic text is back and a press sounds again.
    s.scene.Get<cFadeEffect>(s.text)->isPlayingEffect = false;
    s.scene.UpdatePass();
    EXPECT_EQ(s.Text(), "basic");
    s.PressUse();
    EXPECT_TRUE(audio.isPlaying);
}

namespace
{
    struct PlantStage
    {
        explicit PlantStage(bool savedOn = false)
        {
            Clip(scene, "Spritesheet_Lamp_Lit", 5, false);
            Clip(scene, "Spritesheet_Lamp_Idle_2", 4, true);
            scene.LoadVfxPrefab();
            rig = StillPlayer(scene, 50.0f);
            plant = scene.ColliderEntity("Plant", true);
            Add<cTriggerSwitch>(scene, plant).currentState = savedOn ? ON : OFF;
            cAnimation& a = Add<cAnimation>(scene, plant);
            a.SetAnimation("Spritesheet_Lamp_Idle_2.anim");
            Add<cSprite>(scene, plant);
            Add<cAudioSource>(scene, plant);
            Add<cPointLight>(scene, plant).Radius = 20.0f;
            scene.AddScripts(plant, {"StaminaPlantScript"});
            scene.Frames(1);
        }
        float Radius() { return scene.Get<cPointLight>(plant)->Radius; }
        GameplayScene scene;
        PlayerRig rig;
        Entity plant = 0;
    };
}

TEST(StaminaPlantScript, RefillsDimsAndRelights)
{
    for (const bool savedOn : {false, true})
    {
        SCOPED_TRACE(savedOn ? "saved on" : "saved off");
        PlantStage s(savedOn);
        cStamina& st = *s.scene.Get<cStamina>(s.rig.player);
        st.isRegenOn = false;
        s.scene.Touch(s.plant, s.rig.player, MathLib::Vector3D(0.0f, 1.0f, 0.0f));
        s.scene.Frames(1);
        s.scene.Untouch(s.plant, s.rig.player);
        EXPECT_FLOAT_EQ(st.currentStamina, st.maxStamina);
        EXPECT_EQ(s.scene.Get<cTriggerSwitch>(s.plant)->currentState, ON);
        EXPECT_EQ(s.scene.Get<cAnimation>(s.plant)->animationDataName, "Spritesheet_Lamp_Lit.anim");
        EXPECT_TRUE(s.scene.Get<cAudioSource>(s.plant)->isPlaying);
        // The lit clip runs backwards for 0.5 s while the light shrinks toward a fifth.
        s.scene.Frames(36);
        EXPECT_LT(s.Radius(), 10.0f);
        EXPECT_GE(s.Radius(), 4.0f);
        // 0.6 s away, then 0.5 s of relighting: the idle look and the full radius again.
        s.scene.Frames(120);
        EXPECT_FALSE(std::isnan(s.Radius()));
        EXPECT_NEAR(s.Radius(), 20.0f, 1e-3f);
        EXPECT_EQ(s.scene.Get<cTriggerSwitch>(s.plant)->currentState, OFF);
        EXPECT_EQ(s.scene.Get<cAnimation>(s.plant)->animationDataName, "Spritesheet_Lamp_Idle_2.anim");
    }
}

TEST(StaminaPlantScript, AFullPlayerChangesNothing)
{
    PlantStage s;
    s.scene.Get<cStamina>(s.rig.player)->currentStamina = 100.0f;
    s.scene.Touch(s.plant, s.rig.player, MathLib::Vector3D(0.0f, 1.0f, 0.0f));
    s.scene.Frames(30);
    EXPECT_EQ(s.scene.Get<cTriggerSwitch>(s.plant)->currentState, OFF);
    EXPECT_FLOAT_EQ(s.Radius(), 20.0f);
    EXPECT_FALSE(s.scene.Get<cAudioSource>(s.plant)->isPlaying);
}

TEST(StaminaPlantScript, AnUntimedClipDimsAtOnceWithoutNaN)
{
    PlantStage s;
    cAnimation& a = *s.scene.Get<cAnimation>(s.plant);
    s.scene.Touch(s.plant, s.rig.player, MathLib::Vector3D(0.0f, 1.0f, 0.0f));
    s.scene.Frames(1);
    a.SetTotalAnimationDuration(0.0f);
    a.finishedAnimationFlag = false;
    s.scene.UpdatePass();
    EXPECT_FALSE(std::isnan(s.Radius()));
    EXPECT_FLOAT_EQ(s.Radius(), 4.0f);
}
