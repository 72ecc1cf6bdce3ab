// The three switch drivers over injected contacts at 1/60 s, and the two rules by which the
// consumers read a switch.

#include "Scripting/Gameplay/SwitchRules.h"
#include "Scripting/Gameplay/TriggerSwitchScripts.h"

#include "Support/GameplayScene.h"
#include "Support/SceneComponents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using TestSupport::GameplayScene;

namespace
{
    // This code goes straight to PressKey, so it has to stay equal to the code the input side
    // reads as use.
    constexpr std::uint8_t KEY_USE = 88;

    // A switch entity with its driver, and one entity that may touch it.
    struct SwitchStage
    {
        // setUp edits the switch before it moves into the world and before the driver is attached,
        // so the driver meets finished settings from its first update.
        SwitchStage(const std::string& driver, const std::function<void(cTriggerSwitch&)>& setUp,
                    const std::string& toucherName = "Key")
        {
            toucher = scene.ColliderEntity(toucherName);
            entity = scene.ColliderEntity("Switch");
            auto s = TestSupport::ContactSwitch();
            setUp(*s);
            scene.world().AddComponent<cTriggerSwitch>(entity, std::move(s));
            scene.AddScripts(entity, {driver});
        }
        cTriggerSwitch& Switch() { return *scene.Get<cTriggerSwitch>(entity); }

        // One frame per character of contact ("1" touching); the switch state after each frame.
        std::string Run(const std::string& contact)
        {
            std::string states;
            for (const char c : contact)
            {
                // The contact is set again before each frame, also while it lasts, and state i is
                // read after frame i. The two strings therefore line up column by column: a driver
                // that reacts one update late turns "0111000" into "0011100".
                if (c == '1')
                    scene.Touch(entity, toucher, MathLib::Vector3D(1.0f, 0.0f, 0.0f));
                else
                    scene.Untouch(entity, toucher);
                scene.Frames(1);
                states += Switch().currentState == ON ? '1' : '0';
            }
            return states;
        }

        GameplayScene scene;
        Entity toucher = 0;
        Entity entity = 0;
    };

    // Counts OFF to ON steps and takes the state before the first frame as OFF: "0110100" gives 2,
    // and so does "1101". An empty string gives 0, because the loop starts at index 1.
    int RisingEdges(const std::string& states)
    {
        int edges = 0;
        for (std::size_t i = 1; i < states.size(); ++i)
            edges += states[i] == '1' && states[i - 1] == '0' ? 1 : 0;
        return edges + (!states.empty() && states[0] == '1' ? 1 : 0);
    }

    std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }
}

TEST(ContactTriggerScript, TurnsOnAndOffByItsModes)
{
    struct Case
    {
        const char* name;
        std::function<void(cTriggerSwitch&)> setUp;
        std::string contact;
        std::string expected;
        std::string toucherName = "Key";
    };
    const auto none = [](cTriggerSwitch&) {};
    const Case cases[] = {
        // ON the update after the contact began; OFF once an update sees no contact before it.
        {"delay 0, on exit", none, "011100000", "001110000"},
        {"remain in state", [](cTriggerSwitch& s) { s.toggleBackMode = REMAIN_IN_STATE; }, "010000000", "001111111"},
        {"interaction toggle back stays on", [](cTriggerSwitch& s) { s.toggleBackMode = INTERACTION_TOGGLE_BACK; },
         "010000000", "001111111"},
        // A lasting contact reloads the counter; 0.05 s after the last match the switch goes OFF.
        {"auto toggle back held by the contact",
         [](cTriggerSwitch& s) {
             // 0.05 s is three frames. The last touching frame is index 6, the driver still
             // matches it at index 7, and the counter runs out at index 10, the first OFF.
             s.toggleBackMode = AUTO_TOGGLE_BACK;
             s._toggleBackDelayTime = 0.05f;
         },
         "0111111000000", "0011111111000"},
        {"by id",
         [](cTriggerSwitch& s) {
             s.triggerType = BY_ENTITY_ID;
             // A name the toucher does not have, so a match can come only from the handle.
             s.entityName = "Other";
         },
         "0110000", "0011000"},
        {"trigger type 7 matches nothing", [](cTriggerSwitch& s) { s.triggerType = static_cast<TriggerType>(7); },
         "011110", "000000"},
        {"one time use", [](cTriggerSwitch& s) { s._isOneTimeUse = true; }, "0110001100", "0010000000"},
        {"inactive does nothing", [](cTriggerSwitch& s) { s.isActive = false; }, "011110", "000000"},
        {"name differing in case", none, "0110", "0000", "key"},
        {"name with a trailing space", none, "0110", "0000", "Key "},
        {"name a prefix", none, "0110", "0000", "Ke"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SwitchStage stage("ContactTriggerScript", c.setUp, c.toucherName);
        // The toucher gets its handle inside the stage's constructor, where setUp sees only the
        // switch, so the by-id case is completed here, before the first frame.
        if (stage.Switch().triggerType == BY_ENTITY_ID)
            stage.Switch().entityID.handleID = stage.toucher;
        EXPECT_EQ(stage.Run(c.contact), c.expected);
        // This holds for the inactive switch and for the cases that never match too: the driver
        // makes the collider a trigger whatever the settings.
        EXPECT_TRUE(stage.scene.Get<cCollider>(stage.entity)->isTrigger);
    }
}

TEST(ContactTriggerScript, TheDelayRunsOutWithOrWithoutTheContact)
{
    for (const bool lasting : {true, false})
    {
        SCOPED_TRACE(lasting ? "contact lasts" : "contact ends during the delay");
        SwitchStage stage("ContactTriggerScript", [](cTriggerSwitch& s) {
            s._triggerDelayTime = 0.5f;
            // Needed for the run whose contact lasts a single frame: toggling back on exit would
            // turn the switch OFF again, and the two runs could not share one expectation.
            s.toggleBackMode = REMAIN_IN_STATE;
        });
        const std::string states = stage.Run("01" + Repeat(lasting ? '1' : '0', 40));
        // The contact begins in frame 1; 0.5 s is subtracted by frame 31.
        EXPECT_EQ(states.substr(0, 31), Repeat('0', 31));
        // Indices 31 and 32 are not compared, since thirty subtractions of 1/60 s may leave a
        // rounding remainder that moves the change by a frame. The run has 42 frames, so this
        // checks the last nine.
        EXPECT_EQ(states.substr(33), Repeat('1', static_cast<int>(states.size()) - 33));
    }
}

TEST(ContactTriggerScript, TheCooldownGateMakesALastingContactCountAgain)
{
    // Without the gate a lasting contact triggers once; with it the check is skipped while the
    // state holds, so the contact counts as new after every cooldown.
    for (const bool gate : {false, true})
    {
        SCOPED_TRACE(gate ? "cooldown gate" : "no gate");
        SwitchStage stage("ContactTriggerScript", [gate](cTriggerSwitch& s) {
            s.toggleBackMode = AUTO_TOGGLE_BACK;
            s._isWaitCooldown = gate;
            s._cooldownTime = 0.1f;
        });
        // One second of contact. A cooldown of 0.1 s takes about six frames, so asking for five
        // edges leaves room for the frames each cycle spends on changing state.
        const std::string states = stage.Run("0" + Repeat('1', 60));
        if (gate)
            EXPECT_GE(RisingEdges(states), 5) << states;
        else
            EXPECT_EQ(RisingEdges(states), 1) << states;
    }
}

TEST(ContactTriggerScript, AFrozenSwitchKeepsItsEdge)
{
    SwitchStage stage("ContactTriggerScript", [](cTriggerSwitch& s) { s.toggleBackMode = REMAIN_IN_STATE; });
    // The driver sees the contact in the third frame, so the run ends on the very update that
    // turned the switch ON, with previousState still OFF.
    stage.Run("011");
    ASSERT_TRUE(RisingEdge(stage.Switch()));
    stage.Switch().isActive = false;
    // An inactive driver does not bring previousState up to currentState, so the edge is still
    // there after three frames and a consumer that polls RisingEdge can meet it more than once.
    stage.Run("000");
    EXPECT_TRUE(RisingEdge(stage.Switch()));
    stage.Switch().isActive = true;
    stage.Run("0");
    EXPECT_FALSE(RisingEdge(stage.Switch()));
}

TEST(InteractionTriggerScript, TurnsOnWhileAPlayerHoldsUse)
{
    for (const bool held : {false, true})
    {
        SCOPED_TRACE(held ? "use held" : "use not held");
        SwitchStage stage("InteractionTriggerScript", [](cTriggerSwitch& s) { s.toggleBackMode = AUTO_TOGGLE_BACK; });
        stage.scene.world().AddComponent<cPlayerInput>(stage.toucher, std::make_unique<cPlayerInput>());
        // Runs one frame with the key up, so that the press falls in the first frame of the run
        // and counts as held from the second.
        stage.scene.Frames(1);
        if (held)
            stage.scene.Input().PressKey(KEY_USE);
        const std::string states = stage.Run("11111");
        // Held from the frame after the key went down; the switch is ON in that same update.
        EXPECT_EQ(states, held ? "01111" : "00000");
        EXPECT_TRUE(stage.Switch().isContactedByTriggerEntity);
        EXPECT_EQ(stage.Switch().isNoMoreUse, held);
        // The collider is left as the scene set it.
        EXPECT_FALSE(stage.scene.Get<cCollider>(stage.entity)->isTrigger);
    }
}

TEST(LightPuffTriggerScript, OnlyAThrownBallTurnsItOn)
{
    struct Case
    {
        LightBallState state;
        bool on;
    };
    for (const Case c : {Case{LIGHTBALL_IDLING, false}, Case{THROWN, true}, Case{RETURNING, false}})
    {
        SCOPED_TRACE(c.state);
        // REMAIN_IN_STATE keeps the effect of a single touching frame visible to the end: a thrown
        // ball gives "0111", where a driver one update late would give "0011".
        SwitchStage stage("LightPuffTriggerScript", [](cTriggerSwitch& s) { s.toggleBackMode = REMAIN_IN_STATE; });
        auto ball = std::make_unique<cLightBall>();
        ball->currentState = c.state;
        stage.scene.world().AddComponent<cLightBall>(stage.toucher, std::move(ball));
        // ON in the same update that sees the ball.
        EXPECT_EQ(stage.Run("0100"), c.on ? "0111" : "0000");
        EXPECT_TRUE(stage.scene.Get<cCollider>(stage.entity)->isTrigger);
    }
}

TEST(SwitchRules, RisingEdgeAndSwitchEntity)
{
    cTriggerSwitch s;
    const std::pair<TriggerState, TriggerState> cases[] = {{OFF, OFF}, {OFF, ON}, {ON, OFF}, {ON, ON}};
    for (const auto& [previous, current] : cases)
    {
        s.previousState = previous;
        s.currentState = current;
        EXPECT_EQ(RisingEdge(s), previous == OFF && current == ON);
    }

    GameplayScene scene;
    const Entity plain = scene.ColliderEntity("Plain");
    const Entity zero = scene.ColliderEntity("Zero");
    // An attach attribute left at its defaults names no other entity, so SwitchEntity has to fall
    // back to the entity itself.
    scene.world().AddComponent<cAttachAttribute>(zero, std::make_unique<cAttachAttribute>());
    const Entity attached = scene.ColliderEntity("Attached");
    auto attach = std::make_unique<cAttachAttribute>();
    attach->_attachedEntityID.handleID = plain;
    scene.world().AddComponent<cAttachAttribute>(attached, std::move(attach));
    // SwitchEntity gets no world argument, so the world it searches has to be made current first.
    WorldScope scope(0);
    EXPECT_EQ(SwitchEntity(plain), plain);
    EXPECT_EQ(SwitchEntity(zero), zero);
    EXPECT_EQ(SwitchEntity(attached), plain);
}
