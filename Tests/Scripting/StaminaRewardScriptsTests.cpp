// Moth torches lit by the thrown ball, totems levelling the player up, lamp plants refilling,
// dimming and relighting. Contacts come from the physics step: the reward objects are kinematic
// triggers, the player and the ball dynamic bodies standing on a floor.

#include "Scripting/StaminaScripts.h"

#include "Support/AssetTreeFixture.h"
#include "Support/ComponentJsonText.h"
#include "Support/GameplayScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <type_traits>
#include <typeinfo>
#include <memory>
#include <string>

using TestSupport::EventProbe;
using TestSupport::GameplayScene;
using TestSupport::PlayerOptions;
using TestSupport::PlayerRig;

namespace
{
    constexpr std::uint8_t KEY_USE = 88;
    // The player stands at the origin and the thrown ball rests at x = -12, so a reward parked
    // here is 12 units from one and 24 from the other and touches neither.
    const MathLib::Vector3D AWAY(12.0f, 0.0f, 1.0f);
    const MathLib::Vector3D AT_PLAYER(0.3f, 0.0f, 1.0f);

    // The clip and its sprite sheet share a base name and a frame count. The tests compare
    // animationDataName with the ".anim" form, so a name changed here must change there too.
    void Clip(GameplayScene& scene, const std::string& name, int frames, bool looping)
    {
        scene.anim.AddClip(name + ".anim", TestSupport::ClipText(frames, looping));
        scene.anim.AddSprite(name + ".sprite", frames);
    }

    // Moving the transform alone makes or ends no contact. That takes a physics step, so the tests
    // run Frames after a move before they rely on who touches whom.
    void MoveTo(GameplayScene& scene, Entity e, const MathLib::Vector3D& at)
    {
        scene.Get<cTransform>(e)->SetGlobalPosition(at, true);
    }

    // A kinematic trigger body, out of everyone's reach until moved.
    Entity Trigger(GameplayScene& scene, const std::string& name)
    {
        TestSupport::BodyDesc desc = TestSupport::Desc(AWAY.x, AWAY.y, BodyType::Kinematic);
        desc.trigger = true;
        return scene.Body(desc, name);
    }

    // The player standing at the origin on a wide floor, without its light ball.
    PlayerRig StandingPlayer(GameplayScene& scene, float stamina = 100.0f, bool scripts = false)
    {
        scene.Floor(0.0f, -0.5f, 60.0f);
        PlayerOptions options;
        // The torch tests bring their own ball through ThrownBall, so a second one from the rig
        // would only confuse the contacts.
        options.ball = false;
        options.scripts = scripts;
        options.stamina = stamina;
        return scene.AddPlayer(options);
    }

    // A thrown ball of the player's, resting on the floor far from everything.
    Entity ThrownBall(GameplayScene& scene, Entity owner)
    {
        const Entity ball = scene.Body(TestSupport::Desc(-AWAY.x, 0.0f, BodyType::Dynamic), "Ball");
        cLightBall& b = scene.Add<cLightBall>(ball);
        // The torch touches the ball and not the player, yet it is the player's experience that
        // grows. This handle is the tie between the two, and the save test checks that it points
        // at the reloaded player.
        b._attachedPlayerID.handleID = owner;
        b.currentState = THROWN;
        return ball;
    }

    void TorchComponents(GameplayScene& scene, Entity torch, bool savedOn)
    {
        // The switch doubles as the saved state. ON before the first frame stands for a torch lit
        // in an earlier session, which must come up lit and collected without granting anything.
        scene.Add<cTriggerSwitch>(torch).currentState = savedOn ? ON : OFF;
        scene.Add<cAnimation>(torch);
        scene.Add<cSprite>(torch);
        scene.Add<cAudioSource>(torch);
        scene.Add<cPointLight>(torch);
        scene.Add<cLightTrigger>(torch);
        // With 25 per torch, a player at 90 would reach 115, so the first torch case shows the cap
        // at 100, while one at 0 has room for a second grant to show.
        scene.Add<cStaminaExpAttribute>(torch)._expAmount = 25.0f;
        scene.AddScripts(torch, {"MothTorchScript"});
    }

    void TotemComponents(GameplayScene& scene, Entity totem, Entity text)
    {
        scene.Add<cLabel>(text);
        scene.Add<cFadeEffect>(text);
        // The label and its fade live on a separate text entity that the totem reaches through a
        // handle. The three texts differ so that a test can tell from the label alone which state
        // the totem is in.
        cTotemAttribute& t = scene.Add<cTotemAttribute>(totem);
        t._basicText = "basic";
        t._notEnoughStaminaText = "not enough";
        t._enoughStaminaText = "enough";
        t._attachedTextID.handleID = text;
        scene.Add<cLightTrigger>(totem);
        scene.Add<cAudioSource>(totem);
        scene.Add<cAnimation>(totem);
        scene.Add<cSprite>(totem);
        scene.AddScripts(totem, {"TotemScript"});
    }

    void PlantComponents(GameplayScene& scene, Entity plant, bool savedOn)
    {
        scene.Add<cTriggerSwitch>(plant).currentState = savedOn ? ON : OFF;
        // The plant starts on its idle clip, which has to be registered by then, so RewardClips
        // comes before this in each caller.
        scene.Add<cAnimation>(plant).SetAnimation("Spritesheet_Lamp_Idle_2.anim");
        scene.Add<cSprite>(plant);
        scene.Add<cAudioSource>(plant);
        // The expected values of the plant tests follow from this radius: dimming ends at a fifth
        // of it, 20 * 0.2 = 4, and relighting returns to 20.
        scene.Add<cPointLight>(plant).Radius = 20.0f;
        scene.AddScripts(plant, {"StaminaPlantScript"});
    }

    void RewardClips(GameplayScene& scene)
    {
        // The activation and lit clips do not loop, so they come to an end and the scripts can
        // move on to the next look. The idle clips loop and stay.
        Clip(scene, "SS_Torch_Activation_1", 3, false);
        Clip(scene, "SS_Torch_Idle_1", 4, true);
        Clip(scene, "SS_Totem_Activated_1", 3, false);
        Clip(scene, "SS_Totem_Idle_1", 4, true);
        Clip(scene, "Spritesheet_Lamp_Lit", 5, false);
        Clip(scene, "Spritesheet_Lamp_Idle_2", 4, true);
        scene.LoadVfxPrefab();
    }

    // Puts the torch onto the resting ball, with the player 12 units away. The constructor runs no
    // frame, so a test can still change the ball or the experience before the script first sees
    // them.
    struct TorchStage
    {
        explicit TorchStage(float exp, bool savedOn = false)
        {
            RewardClips(scene);
            rig = StandingPlayer(scene);
            scene.Get<cStamina>(rig.player)->currentExp = exp;
            ball = ThrownBall(scene, rig.player);
            torch = Trigger(scene, "Torch");
            MoveTo(scene, torch, MathLib::Vector3D(-AWAY.x, 0.0f, 1.0f));
            TorchComponents(scene, torch, savedOn);
        }
        GameplayScene scene;
        PlayerRig rig;
        Entity ball = 0;
        Entity torch = 0;
    };
}

// Each refusal has its own cause: no room for experience, a torch already lit, or a ball that is
// not in its thrown state. A player with full experience leaves the torch dark, so its reward is
// not used up.
TEST(MothTorchScript, TheThrownBallLightsItOnceUpToFullExperience)
{
    struct Case
    {
        const char* name;
        float exp;
        bool savedOn;
        bool thrown;
        bool lights;
        float expAfter;
    };
    const Case cases[] = {
        {"capped at the next level", 90.0f, false, true, true, 100.0f},
        {"full experience", 100.0f, false, true, false, 100.0f},
        {"saved lit", 0.0f, true, true, false, 0.0f},
        {"a ball at rest", 0.0f, false, false, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TorchStage s(c.exp, c.savedOn);
        if (!c.thrown)
            s.scene.Get<cLightBall>(s.ball)->currentState = LIGHTBALL_IDLING;
        s.scene.Frames(3);
        // Guards the cases where nothing is granted: without a contact they would pass for the
        // wrong reason.
        EXPECT_FALSE(s.scene.Get<cCollider>(s.torch)->contactMap.empty()) << "the ball rests in the torch";
        EXPECT_FLOAT_EQ(s.scene.Get<cStamina>(s.rig.player)->currentExp, c.expAfter);
        // isTriggered marks a lighting that happened in this run, so a torch saved lit leaves it
        // false, while the switch, the light and isCollected are true for both.
        EXPECT_EQ(s.scene.Get<cLightTrigger>(s.torch)->isTriggered, c.lights);
        EXPECT_EQ(s.scene.Get<cTriggerSwitch>(s.torch)->currentState == ON, c.lights || c.savedOn);
        EXPECT_EQ(s.scene.Get<cPointLight>(s.torch)->Visible, c.lights || c.savedOn);
        EXPECT_EQ(s.scene.Get<cStaminaExpAttribute>(s.torch)->isCollected, c.lights || c.savedOn);
    }
}

TEST(MothTorchScript, ShowsItsActivationClipThenIdles)
{
    TorchStage s(0.0f);
    s.scene.Frames(3);
    // A reference to the live component, so the checks after the next sixty frames read its new
    // state.
    const cAnimation& a = *s.scene.Get<cAnimation>(s.torch);
    EXPECT_EQ(a.animationDataName, "SS_Torch_Activation_1.anim");
    // The name alone would match even if no clip had been bound to it.
    ASSERT_NE(a.clip, nullptr);
    EXPECT_TRUE(a.playAnimationFlag);
    // The ball still lies in the lit torch: it grants nothing more.
    s.scene.Get<cStamina>(s.rig.player)->currentExp = 0.0f;
    // The experience was put back to 0 just before, so a second grant would show as 25 and could
    // not be hidden by the cap.
    s.scene.Frames(60);
    EXPECT_FALSE(s.scene.Get<cCollider>(s.torch)->contactMap.empty());
    EXPECT_FLOAT_EQ(s.scene.Get<cStamina>(s.rig.player)->currentExp, 0.0f);
    EXPECT_EQ(a.animationDataName, "SS_Torch_Idle_1.anim");
    EXPECT_TRUE(a.Loop);
    EXPECT_TRUE(a.playAnimationFlag);
}

namespace
{
    // Sets the totem on the player and runs three frames, so that the contact exists and the basic
    // text is showing before a test presses the key.
    struct TotemStage
    {
        TotemStage()
        {
            RewardClips(scene);
            rig = StandingPlayer(scene);
            text = scene.ColliderEntity("TotemText");
            totem = Trigger(scene, "Totem");
            MoveTo(scene, totem, AT_PLAYER);
            TotemComponents(scene, totem, text);
            scene.Frames(3);
        }
        // A single update pass sees the key go down, so what a test checks afterwards is the
        // effect of one press. The two input frames that follow let the next call count as a new
        // press. The contact must already exist from earlier frames.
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
    ASSERT_EQ(s.scene.Get<cCollider>(s.totem)->contactMap.count(s.rig.player), 1u);
    // Created before the press so that it is listening when the event is sent.
    EventProbe<Events_Gameplay::OnTriggerLevelUpEffect> probe(s.scene.world());
    EXPECT_EQ(s.Text(), "basic");
    cStamina& st = s.stamina();
    st.currentExp = 100.0f;
    st.currentStamina = 40.0f;
    s.PressUse();
    EXPECT_FLOAT_EQ(st.currentExp, 0.0f);
    // The refill goes from 40 to the old maximum of 100, although the maximum itself grows to 200
    // in the same press. The player therefore starts level 2 with a half-full bar.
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
    // The experience went to 0 with the first press, so the second one fails the same check as any
    // poor player's: no second event, and the text changes straight from "enough" to "not enough".
    EXPECT_EQ(probe.records.size(), 1u);
    EXPECT_EQ(st.staminaLevel, 2u);
    EXPECT_EQ(s.Text(), "not enough");
}

TEST(TotemScript, AtTheTopLevelOnlyTheTextShows)
{
    TotemStage s;
    EventProbe<Events_Gameplay::OnTriggerLevelUpEffect> probe(s.scene.world());
    cStamina& st = s.stamina();
    // Level 11 is the top, and its maximum of 1100 keeps to 100 per level. Stamina starts at 500,
    // well below that, so an unwanted refill would be seen.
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
    // Cleared by hand so that a sound started by the second press would show. While the "not
    // enough" text is still up, the press must stay silent.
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

TEST(TotemScript, AUseAwayFromThePlayerDoesNothing)
{
    TotemStage s;
    MoveTo(s.scene, s.totem, AWAY);
    // The stage's constructor had already made the contact. These frames let the physics step end
    // it, and only then does the press test a totem out of reach.
    s.scene.Frames(2);
    // Enough experience for a level, so the missing contact is the only thing left to stop the
    // totem.
    s.stamina().currentExp = 100.0f;
    s.PressUse();
    EXPECT_EQ(s.stamina().staminaLevel, 1u);
    EXPECT_EQ(s.Text(), "basic");
}

namespace
{
    struct PlantStage
    {
        explicit PlantStage(bool savedOn = false)
        {
            RewardClips(scene);
            rig = StandingPlayer(scene, 50.0f, true);
            // With regeneration off, a rise above the starting 50 can come only from the plant.
            scene.Get<cStamina>(rig.player)->isRegenOn = false;
            plant = Trigger(scene, "Plant");
            PlantComponents(scene, plant, savedOn);
            // One frame with the plant out of reach, so that its script has run at the full radius
            // of 20 before the first visit.
            scene.Frames(1);
        }
        // The plant brought to the player for a few frames, then taken away again.
        void Visit(int frames = 2)
        {
            MoveTo(scene, plant, AT_PLAYER);
            scene.Frames(frames);
            MoveTo(scene, plant, AWAY);
        }
        float Radius() { return scene.Get<cPointLight>(plant)->Radius; }
        GameplayScene scene;
        PlayerRig rig;
        Entity plant = 0;
    };
}

// For a plant, ON means spent: it turns ON as it refills the player and OFF once relit, whereas a
// torch stays ON for good. A plant saved as ON must still refill on the first visit and end in the
// same state as one saved OFF.
TEST(StaminaPlantScript, RefillsDimsAndRelights)
{
    for (const bool savedOn : {false, true})
    {
        SCOPED_TRACE(savedOn ? "saved on" : "saved off");
        PlantStage s(savedOn);
        cStamina& st = *s.scene.Get<cStamina>(s.rig.player);
        s.Visit();
        EXPECT_FLOAT_EQ(st.currentStamina, st.maxStamina);
        EXPECT_EQ(s.scene.Get<cTriggerSwitch>(s.plant)->currentState, ON);
        EXPECT_EQ(s.scene.Get<cAnimation>(s.plant)->animationDataName, "Spritesheet_Lamp_Lit.anim");
        EXPECT_TRUE(s.scene.Get<cAudioSource>(s.plant)->isPlaying);
        // The lit clip runs backwards for 0.5 s while the light shrinks toward a fifth.
        s.scene.Frames(35);
        // Below 10 means that more than half of the 20 is gone. The lower bound is the floor of
        // the dimming, 20 * 0.2 = 4.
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
    // Thirty frames of contact instead of two, so that a refill that is merely late would show as
    // well.
    s.Visit(30);
    EXPECT_EQ(s.scene.Get<cTriggerSwitch>(s.plant)->currentState, OFF);
    EXPECT_FLOAT_EQ(s.Radius(), 20.0f);
    EXPECT_FALSE(s.scene.Get<cAudioSource>(s.plant)->isPlaying);
}

TEST(StaminaPlantScript, AnUntimedClipDimsAtOnceWithoutNaN)
{
    PlantStage s;
    cAnimation& a = *s.scene.Get<cAnimation>(s.plant);
    s.Visit();
    // With a duration of 0, elapsed time divided by duration would be 0 / 0, which is NaN, and it
    // would spread into the radius. The light is expected to go directly to its floor of 4. The
    // finished flag is cleared so that the clip counts as still running.
    a.SetTotalAnimationDuration(0.0f);
    a.finishedAnimationFlag = false;
    s.scene.UpdatePass();
    EXPECT_FALSE(std::isnan(s.Radius()));
    EXPECT_FLOAT_EQ(s.Radius(), 4.0f);
}

namespace
{
    // The saved text of each component that the rewards keep, by entity name.
    template <typename T>
    void Keep(GameplayScene& scene, std::map<std::string, std::string>& texts, const std::string& name)
    {
        // Looked up by name, because loading creates the entities anew and an id from before the
        // save need not fit.
        const Entity e = scene.core().FindEntityByName(name);
        const T* component = scene.Get<T>(e);
        // A fatal assertion leaves only this helper, which has to return void for it. RewardTexts
        // carries on, and the missing entry is then absent from its map.
        ASSERT_NE(component, nullptr) << name;
        // The resets below are made on a copy, so taking the texts does not disturb the running
        // scene.
        T copy = *component;
        if constexpr (std::is_same_v<T, cAnimation>)
        {
            // Adding the loaded entity rebinds its clip, which starts again from its first frame.
            copy.frameCounter = 0;
            copy.currentAnimationDuration = 0.0f;
        }
        auto lock = Serializer::LockShared();
        // The type name differs between compilers, but it is compared only with keys made in the
        // same run.
        texts[name + " " + typeid(T).name()] = TestSupport::WriteComponentText(copy);
    }

    // Called once before the save and once after the load, so equal maps mean the same components
    // with the same text. The totem attribute and the ball hold entity handles and are not
    // included; the test checks those by looking up the entities they should point at.
    std::map<std::string, std::string> RewardTexts(GameplayScene& scene)
    {
        std::map<std::string, std::string> texts;
        for (const char* name : {"Torch", "Plant"})
        {
            Keep<cTriggerSwitch>(scene, texts, name);
            Keep<cPointLight>(scene, texts, name);
            Keep<cAnimation>(scene, texts, name);
            Keep<cSprite>(scene, texts, name);
        }
        Keep<cStaminaExpAttribute>(scene, texts, "Torch");
        Keep<cLightTrigger>(scene, texts, "Torch");
        Keep<cLightTrigger>(scene, texts, "Totem");
        Keep<cAnimation>(scene, texts, "Totem");
        Keep<cStamina>(scene, texts, "PlayerZuz");
        return texts;
    }
}

TEST(StaminaRewardScripts, ALitTorchADimmingPlantAndAnActivatedTotemComeBackAsSaved)
{
    GameplayScene scene;
    RewardClips(scene);
    const PlayerRig rig = StandingPlayer(scene, 50.0f);
    scene.Get<cStamina>(rig.player)->currentExp = 90.0f;
    ThrownBall(scene, rig.player);
    const Entity torch = Trigger(scene, "Torch");
    TorchComponents(scene, torch, false);
    const Entity plant = Trigger(scene, "Plant");
    PlantComponents(scene, plant, false);
    const Entity text = scene.ColliderEntity("TotemText");
    const Entity totem = Trigger(scene, "Totem");
    TotemComponents(scene, totem, text);
    // Set directly rather than by a level-up, so the player is still at level 1 and a later
    // level-up would be plain to see.
    scene.Get<cTotemAttribute>(totem)->isActivated = true;
    scene.Frames(1);

    // Played into the saved state: the ball lights the torch, the player dims the plant.
    MoveTo(scene, torch, MathLib::Vector3D(-AWAY.x, 0.0f, 1.0f));
    MoveTo(scene, plant, AT_PLAYER);
    scene.Frames(3);
    MoveTo(scene, plant, AWAY);
    // Ten frames leave the plant partway through its dimming, so the save catches a radius between
    // the floor of 4 and the full 20.
    scene.Frames(10);
    ASSERT_EQ(scene.Get<cTriggerSwitch>(torch)->currentState, ON);
    ASSERT_EQ(scene.Get<cTriggerSwitch>(plant)->currentState, ON);
    ASSERT_FLOAT_EQ(scene.Get<cStamina>(rig.player)->currentExp, 100.0f);
    const float dimmed = scene.Get<cPointLight>(plant)->Radius;
    ASSERT_LT(dimmed, 20.0f);
    const std::map<std::string, std::string> saved = RewardTexts(scene);
    // A copy by value, since the component itself is gone once the entities are destroyed.
    const cTotemAttribute savedTotem = *scene.Get<cTotemAttribute>(totem);

    const std::string path = scene.root.PathOf("Rewards.scene");
    ASSERT_TRUE(scene.core().SaveScene(path));
    // Without this, a search by name could find an old entity instead of the loaded one. From here
    // on the ids in rig, torch, plant, totem and text are stale, and the test looks everything up
    // again.
    scene.core().DestroyAllEntities();
    scene.core().LoadScene(path);

    // Field by field, as written.
    EXPECT_EQ(RewardTexts(scene), saved);
    Core& core = scene.core();
    const Entity player = core.FindEntityByName("PlayerZuz");
    const cTotemAttribute& t = *scene.Get<cTotemAttribute>(core.FindEntityByName("Totem"));
    EXPECT_TRUE(t.isActivated);
    EXPECT_EQ(t._basicText, savedTotem._basicText);
    EXPECT_EQ(t._notEnoughStaminaText, savedTotem._notEnoughStaminaText);
    EXPECT_EQ(t._enoughStaminaText, savedTotem._enoughStaminaText);
    EXPECT_EQ(t.currentTextState, savedTotem.currentTextState);
    EXPECT_EQ(t._attachedTextID.handleID, core.FindEntityByName("TotemText"));
    EXPECT_EQ(scene.Get<cLightBall>(core.FindEntityByName("Ball"))->_attachedPlayerID.handleID, player);

    // And as they were: the ball lying in the lit torch grants nothing, the plant relights to
    // the radius it was saved with, the activated totem levels no one up.
    cStamina& st = *scene.Get<cStamina>(player);
    st.currentExp = 0.0f;
    scene.Frames(2);
    const Entity torch2 = core.FindEntityByName("Torch");
    EXPECT_FALSE(scene.Get<cCollider>(torch2)->contactMap.empty());
    EXPECT_FLOAT_EQ(st.currentExp, 0.0f);
    EXPECT_TRUE(scene.Get<cPointLight>(torch2)->Visible);
    EXPECT_TRUE(scene.Get<cStaminaExpAttribute>(torch2)->isCollected);

    const Entity plant2 = core.FindEntityByName("Plant");
    // Long enough to finish the dimming, the wait and the relighting.
    scene.Frames(150);
    EXPECT_EQ(scene.Get<cTriggerSwitch>(plant2)->currentState, OFF);
    EXPECT_EQ(scene.Get<cAnimation>(plant2)->animationDataName, "Spritesheet_Lamp_Idle_2.anim");
    // The script takes the radius it finds after loading as the full one, so the light returns to
    // the dimmed value and not to 20.
    EXPECT_NEAR(scene.Get<cPointLight>(plant2)->Radius, dimmed, 1e-3f);

    EventProbe<Events_Gameplay::OnTriggerLevelUpEffect> probe(scene.world());
    MoveTo(scene, core.FindEntityByName("Totem"), AT_PLAYER);
    scene.Frames(2);
    // Given only now, after the contact is made, so that experience and reach are both in place
    // and isActivated is what holds the level-up back.
    st.currentExp = 100.0f;
    scene.Input().PressKey(KEY_USE);
    scene.UpdatePass();
    EXPECT_TRUE(probe.records.empty());
    EXPECT_EQ(st.staminaLevel, 1u);
}
