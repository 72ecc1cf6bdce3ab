// The scripts that react to a switch: edges seen once, fades, sounds, animations, the global
// light blend, waking platforms, stuns, the stamina gate, highlights and light puffs.

#include "Scripting/Gameplay/TriggerEffectScripts.h"
#include "Scripting/Gameplay/TriggerSwitchScripts.h"

#include "Support/GameplayScene.h"
#include "Support/SceneComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using TestSupport::Add;
using TestSupport::GameplayScene;

namespace
{
    // The id is stored as given and not checked here, which lets a test attach to an id that names
    // no entity.
    void Attach(GameplayScene& scene, Entity e, Entity to)
    {
        Add<cAttachAttribute>(scene, e)._attachedEntityID.handleID = to;
    }

    // Drives a switch as a driver would, from a test: the state for the n-th frame the hook runs
    // in (counted over every Frames call it is given to), previousState the state before.
    TestSupport::SceneFrameDriver::FrameHook Drive(GameplayScene& scene, Entity switchEntity, std::function<bool(int)> on)
    {
        // The counter is shared, so copies of the hook continue one count and a test can split its
        // run over several Frames calls. The hook's own int argument is ignored for that reason.
        auto frame = std::make_shared<int>(0);
        return [&scene, switchEntity, on, frame](int) {
            cTriggerSwitch& s = *scene.Get<cTriggerSwitch>(switchEntity);
            // The old state has to be saved before it is overwritten. With on = (frame >= 3),
            // frame 3 shows OFF then ON, which is the edge, and frame 4 already shows ON and ON.
            s.previousState = s.currentState;
            s.currentState = on((*frame)++) ? ON : OFF;
        };
    }
}

TEST(TriggerLinearMovementScript, SeesEachEdgeOnceWhateverTheEntityOrder)
{
    for (const bool consumerFirst : {true, false})
    {
        SCOPED_TRACE(consumerFirst ? "consumer first" : "driver first");
        GameplayScene scene;
        const Entity key = scene.ColliderEntity("Key");
        // Scripts run in entity order: the consumer is made before or after the driver.
        const Entity early = consumerFirst ? scene.ColliderEntity("Platform") : 0;
        const Entity driver = scene.ColliderEntity("Switch");
        auto s = std::make_unique<cTriggerSwitch>();
        s->triggerType = BY_ENTITY_NAME;
        s->entityName = "Key";
        Add<cTriggerSwitch>(scene, driver, std::move(s));
        scene.AddScripts(driver, {"ContactTriggerScript"});
        const Entity consumer = consumerFirst ? early : scene.ColliderEntity("Platform");
        Add<cLinearMovementAttribute>(scene, consumer);
        Attach(scene, consumer, driver);
        scene.AddScripts(consumer, {"TriggerLinearMovementScript"});

        int wakes = 0;
        // Two separate contacts: two edges.
        for (int frame = 0; frame < 30; ++frame)
        {
            // The key touches at frames 2 and 15 and leaves at 5 and 18, so the switch has time to
            // fall back between the contacts and the second one makes a new edge.
            if (frame == 2 || frame == 15)
                scene.Touch(driver, key, MathLib::Vector3D(1, 0, 0));
            if (frame == 5 || frame == 18)
                scene.Untouch(driver, key);
            scene.Frames(1);
            cLinearMovementAttribute& movement = *scene.Get<cLinearMovementAttribute>(consumer);
            // The flag is taken back after each frame, so a script that saw the same edge in two
            // frames would be counted twice and the total would exceed 2.
            wakes += movement.isAwake ? 1 : 0;
            movement.isAwake = false;
        }
        EXPECT_EQ(wakes, 2);
    }
}

TEST(TriggerLinearMovementScript, RemovesItsEntityAtTheEnd)
{
    {
        GameplayScene scene;
        const Entity sw = scene.ColliderEntity("Switch");
        Add<cTriggerSwitch>(scene, sw);
        const Entity platform = scene.ColliderEntity("Platform");
        // The platform already stands at its end position when the edge comes, which is the
        // condition for removal under test.
        Add<cLinearMovementAttribute>(scene, platform).currentState = END_POS;
        Attach(scene, platform, sw);
        scene.AddScripts(platform, {"TriggerLinearMovementScript"});
        // The switch turns on in frame 2, the last of the three frames, so the removal has to
        // happen in the same frame as the edge. The component lookup then gives null.
        scene.Frames(3, Drive(scene, sw, [](int frame) { return frame >= 2; }));
        EXPECT_EQ(scene.Get<cLinearMovementAttribute>(platform), nullptr);
    }

    // Bad input: an attached id naming no entity, and no attach at all.
    for (const Entity attachedTo : {Entity{4000}, Entity{0}})
    {
        GameplayScene other;
        const Entity e = other.ColliderEntity("Platform");
        Add<cLinearMovementAttribute>(other, e);
        // Id 0 stands for the case with no attach attribute at all, while 4000 is attached but was
        // never created in this scene.
        if (attachedTo != 0)
            Attach(other, e, attachedTo);
        other.AddScripts(e, {"TriggerLinearMovementScript"});
        other.Frames(3);
        EXPECT_FALSE(other.Get<cLinearMovementAttribute>(e)->isAwake);
    }
}

TEST(TriggerTextScript, FadesInAfterTheEdgeAndOutAfterTheDisplayTime)
{
    struct Case
    {
        double heldSeconds;
        // Times have to rise within a case, because the scene runs forward from one sample to the
        // next and can't go back.
        std::vector<std::pair<double, float>> samples; // seconds after the edge, level
    };
    // With a delay of 0.5 s and a fade of 1 s the text is full at 1.5 s. The 2 s of display start
    // at that moment or at the release, whichever is later. Held for 1 s, the fade out runs from
    // 3.5 to 4.5 s, so 4.0 s gives 0.5. Held for 10 s, it runs from 12 to 13 s, so 12.5 s gives
    // 0.5.
    const Case cases[] = {
        {1.0, {{0.25, 0.0f}, {1.0, 0.5f}, {2.0, 1.0f}, {3.4, 1.0f}, {4.0, 0.5f}, {4.7, 0.0f}}},
        {10.0, {{5.0, 1.0f}, {11.9, 1.0f}, {12.5, 0.5f}, {13.2, 0.0f}}},
    };
    constexpr int EDGE = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.heldSeconds);
        GameplayScene scene;
        const Entity text = scene.ColliderEntity("Sign");
        Add<cTriggerSwitch>(scene, text);
        Add<cLabel>(scene, text);
        auto fade = std::make_unique<cFadeEffect>();
        fade->fadeEffectType = FADE_IN;
        fade->_fadeDelayTime = 0.5f;
        fade->_fadeTime = 1.0f;
        fade->_displayTime = 2.0f;
        Add<cFadeEffect>(scene, text, std::move(fade));
        scene.AddScripts(text, {"TriggerTextScript"});
        // Rounding, not truncating, keeps a product that falls just below a whole number from
        // losing a frame.
        const int held = static_cast<int>(std::lround(c.heldSeconds * 60.0));
        const auto hook = Drive(scene, text, [held](int frame) { return frame >= EDGE && frame < EDGE + held; });
        // This runs frames 0 to 2, all with the switch off. The edge is the first frame of the
        // next Frames call.
        scene.Frames(EDGE, hook);
        EXPECT_EQ(scene.Get<cLabel>(text)->DrawColor.w, 0.0f) << "hidden before the edge";
        int done = 0;
        for (const auto& [seconds, level] : c.samples)
        {
            // The edge frame itself counts as time 0, hence the extra one: 0.25 s is 15 frames
            // after it, so 16 frames are run. Only the difference from the frames already done is
            // added.
            const int target = static_cast<int>(std::lround(seconds * 60.0)) + 1;
            scene.Frames(target - done, hook);
            done = target;
            // The tolerance of 0.1 is six frames of the one-second fade, so the test pins the
            // timing without fixing the exact frame on which a phase changes.
            EXPECT_NEAR(scene.Get<cLabel>(text)->DrawColor.w, level, 0.1f) << seconds << " s";
        }
    }
}

TEST(TriggerSpriteScript, AFadeOutSpriteIsShownThenHidden)
{
    GameplayScene scene;
    const Entity e = scene.ColliderEntity("Scenery");
    Add<cTriggerSwitch>(scene, e);
    // The sprite starts at 0.3 so that the full level checked below can only come from the script
    // and not from the starting value.
    Add<cSprite>(scene, e).SetFadeLevel(0.3f);
    auto fade = std::make_unique<cFadeEffect>();
    fade->fadeEffectType = FADE_OUT;
    fade->_fadeTime = 0.5f;
    fade->_displayTime = 5.0f;
    Add<cFadeEffect>(scene, e, std::move(fade));
    scene.AddScripts(e, {"TriggerSpriteScript"});
    const auto hook = Drive(scene, e, [](int frame) { return frame >= 10; });
    scene.Frames(5, hook);
    EXPECT_EQ(scene.Get<cSprite>(e)->SpriteColor.w, 1.0f);
    // Frames 10 to 64 follow the edge, about 0.9 s. That covers the 0.5 s fade but not the 5 s
    // display time, so the test also shows that a fade out doesn't wait for the display time.
    scene.Frames(60, hook);
    EXPECT_LT(scene.Get<cSprite>(e)->SpriteColor.w, 0.05f);
}

TEST(TriggerPlayerTextScript, CopiesTheTextOnTheEdgeOnlyAtAnyFrameTime)
{
    for (const double frameSeconds : {1.0 / 30.0, 1.0 / 120.0})
    {
        SCOPED_TRACE(frameSeconds);
        GameplayScene scene(frameSeconds);
        const Entity player = scene.ColliderEntity("PlayerZuz");
        Add<cLabel>(scene, player).SetText("before");
        Add<cFadeEffect>(scene, player);
        const Entity zone = scene.ColliderEntity("Thought");
        Add<cTriggerSwitch>(scene, zone);
        Add<cLabel>(scene, zone).SetText("A thought");
        Attach(scene, zone, player);
        scene.AddScripts(zone, {"TriggerPlayerTextScript"});
        // The edge lasts for two frames, so a fixed step sees it even at 1/120 s.
        auto counter = std::make_shared<int>(0);
        // Drive is not used here because its edge lasts a single frame, which a fixed step at
        // 1/120 s could miss.
        const auto hook = [&scene, zone, counter](int) {
            const int frame = (*counter)++;
            cTriggerSwitch& s = *scene.Get<cTriggerSwitch>(zone);
            // Frames 6 and 7 both show OFF then ON. From frame 8 on, the previous state is the one
            // left by the frame before, which is ON, so the edge is over.
            s.previousState = frame >= 6 && frame < 8 ? OFF : s.currentState;
            s.currentState = frame >= 6 ? ON : OFF;
        };
        scene.Frames(6, hook);
        EXPECT_EQ(scene.Get<cLabel>(player)->Text, "before");
        EXPECT_EQ(scene.Get<cLabel>(player)->DrawColor.w, 0.0f) << "the target starts hidden";
        scene.Frames(4, hook);
        EXPECT_EQ(scene.Get<cLabel>(player)->Text, "A thought");
        // The switch stays on while the source text changes. A script that copied on the state
        // instead of the edge would bring "Changed" to the player.
        scene.Get<cLabel>(zone)->SetText("Changed");
        scene.Frames(10, hook);
        EXPECT_EQ(scene.Get<cLabel>(player)->Text, "A thought");
    }
}

namespace
{
    // Counts the fixed steps in which TriggerPlayerTextScript copied its text, and takes the copy
    // back each time, so that a second sighting of the edge shows as well. Runs after the
    // consumer: its entity is made later.
    class TextCopyCounter : public KVR_Behaviour
    {
    public:
        // The fields are static because the registry creates the script and the test holds no
        // pointer to it. They survive from scene to scene, so each run has to set both again.
        static inline Entity target = 0;
        static inline int copies = 0;
        void FixedUpdate() override
        {
            cLabel* label = Core::Get().GetComponent<cLabel>(target);
            // The comparison relies on the player's label starting as "before". Another starting
            // text would be counted as a copy in the first fixed step.
            if (label != nullptr && label->Text != "before")
            {
                ++copies;
                label->Text = "before";
            }
        }
    };
}

TEST(TriggerPlayerTextScript, SeesARealDriversEdgeInTheFixedStepsOfOneFrame)
{
    // The contact driver raises the edge in an update and clears it in its next one, so the
    // consumer sees it in the fixed steps of the frame in between: none or one at 1/120 s (a
    // step every other frame), one at 1/60 s, two at 1/30 s.
    struct Case
    {
        double frameSeconds;
        // A value of -1 means that the count depends on the start frame, and the pair is then
        // checked together instead of one by one.
        int copiesByStart[2]; // contact starting in an even or an odd frame
    };
    const Case cases[] = {{1.0 / 120.0, {-1, -1}}, {1.0 / 60.0, {1, 1}}, {1.0 / 30.0, {2, 2}}};
    for (const Case& c : cases)
    {
        int copies[2] = {};
        for (const int start : {0, 1})
        {
            SCOPED_TRACE(std::to_string(c.frameSeconds) + " from frame " + std::to_string(start));
            GameplayScene scene(c.frameSeconds);
            // Each run has a scene with its own registry, so the counter has to be registered
            // again before its name can be given to AddScripts.
            scene.scripts.registry.Register<TextCopyCounter>("TextCopyCounter");
            const Entity player = scene.ColliderEntity("PlayerZuz");
            Add<cLabel>(scene, player).SetText("before");
            Add<cFadeEffect>(scene, player);
            const Entity key = scene.ColliderEntity("Key");
            const Entity zone = scene.ColliderEntity("Thought");
            Add<cTriggerSwitch>(scene, zone, TestSupport::ContactSwitch());
            Add<cLabel>(scene, zone).SetText("A thought");
            Attach(scene, zone, player);
            scene.AddScripts(zone, {"ContactTriggerScript", "TriggerPlayerTextScript"});
            const Entity counter = scene.ColliderEntity("Counter");
            scene.AddScripts(counter, {"TextCopyCounter"});
            TextCopyCounter::target = player;
            TextCopyCounter::copies = 0;
            // One more frame of lead moves the contact to the other parity. At 1/120 s this
            // decides whether a fixed step falls in the frame that carries the edge.
            scene.Frames(4 + start);
            scene.Touch(zone, key, MathLib::Vector3D(1, 0, 0));
            scene.Frames(12);
            // The driver must have switched on. Without this check a count of 0 could mean that
            // the contact was missed and not the edge.
            EXPECT_EQ(scene.Get<cTriggerSwitch>(zone)->currentState, ON);
            copies[start] = TextCopyCounter::copies;
        }
        if (c.copiesByStart[0] < 0)
        {
            // The counts {1, 0} and {0, 1} are both accepted, so the test doesn't depend on which
            // parity the fixed steps fall on.
            EXPECT_EQ(copies[0] + copies[1], 1) << "one start parity sees the edge once, the other misses it";
            EXPECT_EQ(copies[0] * copies[1], 0);
        }
        else
        {
            EXPECT_EQ(copies[0], c.copiesByStart[0]) << c.frameSeconds;
            EXPECT_EQ(copies[1], c.copiesByStart[1]) << c.frameSeconds;
        }
    }
}

TEST(TriggerAudioScript, PlaysOncePerActivation)
{
    GameplayScene scene;
    const Entity e = scene.ColliderEntity("Bell");
    Add<cTriggerSwitch>(scene, e);
    Add<cAudioSource>(scene, e);
    scene.AddScripts(e, {"TriggerAudioScript"});
    scene.Frames(1);
    // ON for updates 3-12 and 20-25; the sound request is read right after each update.
    int plays = 0;
    for (int update = 0; update < 30; ++update)
    {
        // The states are set by hand, since UpdatePass is called directly and takes no frame hook.
        cTriggerSwitch& s = *scene.Get<cTriggerSwitch>(e);
        s.previousState = s.currentState;
        s.currentState = (update >= 3 && update < 13) || (update >= 20 && update < 26) ? ON : OFF;
        scene.UpdatePass();
        cAudioSource& audio = *scene.Get<cAudioSource>(e);
        // Clearing the flag makes every request visible. The switch is on in 10 + 6 = 16 of the
        // updates, so a script that asked for the sound while on would give 16 and not 2.
        plays += audio.isPlaying ? 1 : 0;
        audio.isPlaying = false;
    }
    EXPECT_EQ(plays, 2);
}

TEST(GlobalLightingTriggerScript, BlendsOver120StepsAndASecondTriggerTakesOver)
{
    GameplayScene scene;
    const Entity lightEntity = scene.ColliderEntity("GlobalLight");
    cGlobalLight& light = Add<cGlobalLight>(scene, lightEntity);
    light.AmbienceColor = MathLib::Vector4D(0, 0, 0, 1);
    light.AmbienceIntensity = 0.0f;
    light.FogColor = MathLib::Vector4D(0, 0, 0, 0);
    // The value sets the brightness that the light is led to: 1 makes a trigger that brightens, 0
    // one that darkens. Both aim at the same light entity, so their blends can collide.
    const auto makeTrigger = [&](float value) {
        const Entity e = scene.ColliderEntity("LightTrigger");
        Add<cTriggerSwitch>(scene, e);
        auto t = std::make_unique<cGlobalLightTrigger>();
        t->AmbienceColor = MathLib::Vector4D(value, value, value, 1);
        t->AmbienceIntensity = value;
        t->FogColor = MathLib::Vector4D(value, 0, 0, 1);
        t->_transitionTime = 2.0f;
        t->realGlobalLightID.handleID = lightEntity;
        Add<cGlobalLightTrigger>(scene, e, std::move(t));
        scene.AddScripts(e, {"GlobalLightingTriggerScript"});
        return e;
    };
    const Entity first = makeTrigger(1.0f);
    const Entity second = makeTrigger(0.0f);
    scene.Frames(2);
    // An edge seen by one fixed step.
    const auto fire = [&](Entity e) {
        // The edge is put up for a single fixed step and then closed by setting the previous state
        // to ON. Left open, it would be seen in each later step and could start the blend again.
        cTriggerSwitch& s = *scene.Get<cTriggerSwitch>(e);
        s.previousState = OFF;
        s.currentState = ON;
        scene.FixedSteps(1);
        s.previousState = ON;
    };
    fire(first);
    // The step inside fire counts as the first, so 1 + 119 = 120 steps make up the 2 s of the
    // blend.
    scene.FixedSteps(119);
    EXPECT_NEAR(scene.Get<cGlobalLight>(lightEntity)->AmbienceIntensity, 1.0f, 1e-4f);
    EXPECT_NEAR(scene.Get<cGlobalLight>(lightEntity)->FogColor.x, 1.0f, 1e-4f);

    // Back to dark, then the second trigger fires half-way through the first's blend.
    cGlobalLight& l = *scene.Get<cGlobalLight>(lightEntity);
    l.AmbienceIntensity = 0.0f;
    l.AmbienceColor = MathLib::Vector4D(0, 0, 0, 1);
    scene.Get<cTriggerSwitch>(first)->currentState = OFF;
    fire(first);
    // Here 1 + 59 = 60 of the 120 steps have run, which brings the intensity from 0 to 0.5.
    scene.FixedSteps(59);
    EXPECT_NEAR(l.AmbienceIntensity, 0.5f, 1e-4f);
    // From about half-way (the first still blends in the step the second takes over) to dark.
    fire(second);
    // Half of the second blend leads from about 0.5 to 0.25. If the first trigger adds one more
    // step, the start is 61 / 120 = 0.508 and the result 0.254, which the tolerance of 0.01 allows
    // for.
    scene.FixedSteps(59);
    EXPECT_NEAR(l.AmbienceIntensity, 0.25f, 0.01f);
    EXPECT_NEAR(l.AmbienceColor.x, 0.25f, 0.01f);
    // The second blend needs 60 more steps. The rest gives the first trigger time to pull the
    // light back towards 1 if it were still running.
    scene.FixedSteps(200);
    EXPECT_NEAR(l.AmbienceIntensity, 0.0f, 1e-4f) << "the first trigger no longer blends";
}

TEST(GlobalLightingTriggerScript, BadInputNeverBlendsOrCrashes)
{
    // Each pass has one bad input and keeps the other good: a transition time of 0 with a real
    // light, then a time of 2 s with an id that names no entity.
    for (const bool zeroTime : {true, false})
    {
        GameplayScene scene;
        const Entity lightEntity = scene.ColliderEntity("GlobalLight");
        Add<cGlobalLight>(scene, lightEntity).AmbienceIntensity = 0.25f;
        const Entity e = scene.ColliderEntity("LightTrigger");
        Add<cTriggerSwitch>(scene, e);
        auto t = std::make_unique<cGlobalLightTrigger>();
        t->_transitionTime = zeroTime ? 0.0f : 2.0f;
        t->AmbienceIntensity = 1.0f;
        t->realGlobalLightID.handleID = zeroTime ? lightEntity : 4000;
        Add<cGlobalLightTrigger>(scene, e, std::move(t));
        scene.AddScripts(e, {"GlobalLightingTriggerScript"});
        // The edge comes at frame 3 and 26 more frames follow, enough for a blend that did start
        // to move the intensity away from 0.25.
        scene.Frames(30, Drive(scene, e, [](int f) { return f >= 3; }));
        EXPECT_EQ(scene.Get<cGlobalLight>(lightEntity)->AmbienceIntensity, 0.25f);
    }
}

TEST(PreventMovementTriggerScript, StunsOncePerEdge)
{
    GameplayScene scene;
    const Entity player = scene.ColliderEntity("PlayerZuz");
    Add<cPlayerAttribute>(scene, player);
    const Entity zone = scene.ColliderEntity("Freeze", true);
    // The delay doubles as the stun length: the test looks for this same 1.5 in the player's stun
    // counter.
    Add<cTriggerSwitch>(scene, zone)._toggleBackDelayTime = 1.5f;
    scene.AddScripts(zone, {"PreventMovementTriggerScript"});
    scene.Touch(zone, player, MathLib::Vector3D(0, 1, 0));
    int stuns = 0;
    // The switch is on in frames 3 to 9 and again from 15, which gives two rising edges, while the
    // contact with the player lasts throughout.
    const auto hook = Drive(scene, zone, [](int f) { return (f >= 3 && f < 10) || f >= 15; });
    for (int frame = 0; frame < 20; ++frame)
    {
        scene.Frames(1, hook);
        cPlayerAttribute& attribute = *scene.Get<cPlayerAttribute>(player);
        // The comparison can be exact because 1.5 has an exact float form. Setting the counter to
        // 0 afterwards shows repeats: the switch is on in 12 of the 20 frames, so a stun per frame
        // would give 12.
        stuns += attribute.stunTimeCounter == 1.5f ? 1 : 0;
        attribute.stunTimeCounter = 0.0f;
    }
    EXPECT_EQ(stuns, 2);
}

TEST(ConditionStaminaTriggerScript, EnablesAboveTheWholePartUnderEveryComparator)
{
    struct Case
    {
        float value;
        std::uint32_t firstEnabledLevel; // 0: never
    };
    // The fraction is cut off towards zero: 2.9 becomes 2 and level 3 is the first above it, and
    // -0.5 becomes 0 and enables from 1. A whole part below 0, a value too large for 32 bits and
    // NaN never enable the switch.
    const Case cases[] = {{2.9f, 3}, {0.0f, 1}, {-1.0f, 0}, {-0.5f, 1}, {-5.0e9f, 0}, {1.0e10f, 0}, {NAN, 0}};
    for (const Case& c : cases)
        for (const ConditionComparator comparator : {LESSER_THAN, MORE_THAN, EQUAL_TO})
        {
            SCOPED_TRACE(std::to_string(c.value) + " comparator " + std::to_string(comparator));
            GameplayScene scene;
            const Entity target = scene.ColliderEntity("PlayerZuz");
            Add<cStamina>(scene, target).staminaLevel = 0;
            const Entity gate = scene.ColliderEntity("Gate");
            Add<cTriggerSwitch>(scene, gate);
            auto conditions = std::make_unique<cConditions>();
            conditions->_value = c.value;
            conditions->_targetEntityID = target;
            conditions->_conditionComparator = comparator;
            Add<cConditions>(scene, gate, std::move(conditions));
            scene.AddScripts(gate, {"ConditionStaminaTriggerScript"});
            for (std::uint32_t level = 0; level <= 11; ++level)
            {
                scene.Get<cStamina>(target)->staminaLevel = level;
                // One frame per level has to be enough. Level 0 is expected to disable in every
                // case, so the script must write false as well as true and can't lean on the
                // starting value.
                scene.Frames(1);
                const bool expected = c.firstEnabledLevel != 0 && level >= c.firstEnabledLevel;
                EXPECT_EQ(scene.Get<cTriggerSwitch>(gate)->isActive, expected) << "level " << level;
            }
        }

    // No target stamina: isActive is left as it is.
    GameplayScene scene;
    const Entity gate = scene.ColliderEntity("Gate");
    // The flag is set to false beforehand, so a script that enabled the switch for want of a
    // target would be caught.
    Add<cTriggerSwitch>(scene, gate).isActive = false;
    Add<cConditions>(scene, gate)._targetEntityID = 4000;
    scene.AddScripts(gate, {"ConditionStaminaTriggerScript"});
    scene.Frames(3);
    EXPECT_FALSE(scene.Get<cTriggerSwitch>(gate)->isActive);
}

TEST(InteractableHighlightScript, SwapsTheTextureOnEachChangeUntilTriggered)
{
    GameplayScene scene;
    const Entity ball = scene.ColliderEntity("LightBall");
    const Entity e = scene.ColliderEntity("Highlight", true);
    Add<cTriggerSwitch>(scene, e);
    Add<cSprite>(scene, e);
    auto light = std::make_unique<cLightTrigger>();
    light->lightTriggerEntityName = "LightBall";
    Add<cLightTrigger>(scene, e, std::move(light));
    scene.AddScripts(e, {"InteractableHighlightScript"});
    scene.Frames(2);
    cLightTrigger& trigger = *scene.Get<cLightTrigger>(e);
    // Both names filled from the sprite's sheet name.
    EXPECT_EQ(trigger.inRangeSprite, scene.Get<cSprite>(e)->SpriteMetaName);
    EXPECT_EQ(trigger.outRangeSprite, scene.Get<cSprite>(e)->SpriteMetaName);
    scene.Touch(e, ball, MathLib::Vector3D(1, 0, 0));
    scene.Frames(3);
    EXPECT_TRUE(trigger.isWithinDetectionRadius);
    // The mark is set by hand before the contact ends. Without the freeze, losing the contact
    // would turn the detection flag off again.
    trigger.isTriggered = true;
    scene.Untouch(e, ball);
    scene.Frames(2);
    EXPECT_TRUE(trigger.isWithinDetectionRadius) << "a triggered highlight is frozen";
}

TEST(InteractablesLightPuffsScript, FleeFromThePlayerWhileOnThenDrift)
{
    GameplayScene scene;
    const Entity player = scene.ColliderEntity("PlayerZuz");
    scene.Get<cTransform>(player)->SetGlobalPosition(MathLib::Vector3D(0, 0, 1), true);
    const Entity puffs = scene.ColliderEntity("Puffs");
    scene.Get<cTransform>(puffs)->SetGlobalPosition(MathLib::Vector3D(2, 0, 1), true);
    // The switch's entity id tells the puffs whom to flee from. The player stands at x = 0 and the
    // puffs at x = 2, so away means a growing x.
    Add<cTriggerSwitch>(scene, puffs).entityID.handleID = player;
    auto p = std::make_unique<cLightPuffs>();
    p->maxDistanceFromPlayer = 1.0f;
    p->speedFactor = 1.0f;
    Add<cLightPuffs>(scene, puffs, std::move(p));
    scene.AddScripts(puffs, {"InteractablesLightPuffsScript"});
    scene.Frames(1);
    scene.Get<cTriggerSwitch>(puffs)->currentState = ON;
    scene.Frames(10);
    cLightPuffs& state = *scene.Get<cLightPuffs>(puffs);
    const MathLib::Vector3D at = scene.Get<cTransform>(puffs)->GetGlobalPosition();
    EXPECT_EQ(state.puffState, TRANSITING_AWAY);
    EXPECT_GT(at.x, 2.0f) << "away from the player";
    // Aimed at the point mirrored from the player through where the frame's flight began.
    EXPECT_FLOAT_EQ(state.lerpEndPosition.x, 2.0f * state.lerpStartPosition.x);
    scene.Get<cTriggerSwitch>(puffs)->currentState = OFF;
    // The switch is off now, yet the flight in progress is not cut short. These frames let it
    // finish before the idle state is checked.
    scene.Frames(120);
    EXPECT_EQ(state.puffState, PUFF_IDLE) << "the last flight ran its course";
    EXPECT_FALSE(std::isnan(scene.Get<cTransform>(puffs)->GetGlobalPosition().x));
}

TEST(PlayerAnimTrigger, PlaysAOneShotOnThePlayerAndRestoresItsLook)
{
    GameplayScene scene;
    const Entity player = scene.ColliderEntity("PlayerZuz");
    cSprite& sprite = Add<cSprite>(scene, player);
    sprite.SetSpriteMetaData("Spritesheet_Zuz_Idle.sprite");
    cAnimation& animation = Add<cAnimation>(scene, player);
    animation.SetAnimation("Spritesheet_Zuz_Idle.anim");
    // Looping is turned on so that both changes can be seen: off during the one-shot and on again
    // once the old look is back.
    animation.SetLoopAnimationFlag(true);
    const Entity trigger = TestSupport::PanicAnimTrigger(scene, player);
    const auto hook = Drive(scene, trigger, [](int f) { return f >= 3; });
    // The edge falls in frame 3, the last of these four, so the one-shot has to be in place by the
    // end of that same frame.
    scene.Frames(4, hook);
    EXPECT_EQ(scene.Get<cAnimation>(player)->animationDataName, "SS_Zuz_Panic.anim");
    EXPECT_EQ(scene.Get<cSprite>(player)->SpriteMetaName, "SS_Zuz_Panic.sprite");
    EXPECT_FALSE(scene.Get<cAnimation>(player)->Loop);
    // The switch stays on through all these frames, so the old look comes back because the
    // one-shot has ended and not because the trigger was released.
    scene.Frames(240, hook);
    EXPECT_EQ(scene.Get<cAnimation>(player)->animationDataName, "Spritesheet_Zuz_Idle.anim");
    EXPECT_EQ(scene.Get<cSprite>(player)->SpriteMetaName, "Spritesheet_Zuz_Idle.sprite");
    EXPECT_TRUE(scene.Get<cAnimation>(player)->Loop);
}

TEST(TriggerAnimationScript, WaitsOnItsFirstFrameAndPlaysOnTheEdge)
{
    GameplayScene scene;
    const Entity e = scene.ColliderEntity("Door");
    Add<cTriggerSwitch>(scene, e);
    Add<cSprite>(scene, e).SetSpriteMetaData("Zuz_Walk.sprite");
    cAnimation& animation = Add<cAnimation>(scene, e);
    animation.SetAnimation("Zuz_Walk.anim");
    scene.AddScripts(e, {"TriggerAnimationScript"});
    const auto hook = Drive(scene, e, [](int f) { return f >= 10; });
    // Frames 0 to 9 run with the switch off. A counter still at 0 after ten frames shows that the
    // animation is held and not merely slow.
    scene.Frames(10, hook);
    EXPECT_FALSE(scene.Get<cAnimation>(e)->playAnimationFlag);
    EXPECT_EQ(scene.Get<cAnimation>(e)->frameCounter, 0);
    scene.Frames(1, hook);
    EXPECT_TRUE(scene.Get<cAnimation>(e)->playAnimationFlag);
    EXPECT_EQ(scene.Get<cAnimation>(e)->animationDataName, "Zuz_Walk.anim");
}
