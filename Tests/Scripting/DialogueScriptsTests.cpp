// Conversations stepped on the use key, speech bubbles, thoughts and Zev's greeting.

#include "Scripting/CritterScripts.h"
#include "Scripting/DialogueScripts.h"

#include "Support/GameplayScene.h"
#include "Support/OutputLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using TestSupport::EventProbe;
using TestSupport::GameplayScene;
using TestSupport::PlayerOptions;
using TestSupport::PlayerRig;

namespace
{
    // Every entity is made with its hierarchy record.
    void SetParent(GameplayScene& scene, Entity child, Entity parent)
    {
        // Only the child's link is written; the parent's own record is left as it was.
        scene.Get<cHeirachy>(child)->parent = parent;
    }

    void PlaceX(GameplayScene& scene, Entity e, float x)
    {
        scene.Get<cTransform>(e)->SetGlobalPosition(MathLib::Vector3D(x, 0.0f, 1.0f), true);
    }

    // One use-key activation as the interaction driver makes it: ON for one update pass.
    void Press(GameplayScene& scene, cTriggerSwitch& sw)
    {
        // The script acts on the change from OFF to ON, so only the first of the two passes counts
        // as a press. The second pass shows the release, and both states end at OFF, ready for the
        // next press.
        sw.currentState = ON;
        sw.previousState = OFF;
        scene.UpdatePass();
        sw.previousState = ON;
        sw.currentState = OFF;
        scene.UpdatePass();
        sw.previousState = OFF;
    }

    // A speaker "Zev" at x 0 with its conversation trigger as a child, and the player.
    struct TalkStage
    {
        // The script name decides how the switch finds the player. The two-way script gets the
        // handle of a dialogue entity hanging under the player, which holds the player's own
        // lines; the others get the player's name. With villager set, the speaker also walks and
        // carries an animation graph, so a test can see it being held and released. Two frames at
        // the end let all scripts start.
        explicit TalkStage(const std::string& script, bool villager = false)
        {
            PlayerOptions options;
            options.ball = false;
            options.mechanim = true;
            // To the right of the speaker at x 0, which the side flags and the facing checks rely
            // on.
            options.position = MathLib::Vector3D(3.0f, 0.0f, 1.0f);
            rig = scene.AddPlayer(options);
            speaker = scene.ColliderEntity("Zev");
            scene.Add<cSprite>(speaker);
            // Presses after the opening one are refused while the speaker plays a clip that does
            // not loop, so the stage starts with a looping one.
            scene.Add<cAnimation>(speaker).Loop = true;
            trigger = scene.ColliderEntity("ZevTalk", true);
            SetParent(scene, trigger, speaker);
            // Set to 0 so that the 1 checked later must have come from the script.
            scene.Add<cDialogue>(trigger).anchor = 0;
            cTriggerSwitch& sw = scene.Add<cTriggerSwitch>(trigger);
            scene.Add<cSprite>(trigger);
            scene.Add<cAnimation>(trigger);
            if (script == "TwoWayDialogueTriggerScript")
            {
                playerDialogue = scene.ColliderEntity("ZuzDialogue_Zev");
                SetParent(scene, playerDialogue, rig.player);
                scene.Add<cDialogue>(playerDialogue);
                sw.entityID.handleID = playerDialogue;
            }
            else
            {
                sw.entityName = "PlayerZuz";
            }
            if (villager)
            {
                scene.anim.AddFixtureGraph();
                auto graph = std::make_unique<cMechanim>();
                graph->SetAnimationGraph("Villager.animgraph");
                scene.world().AddComponent<cMechanim>(speaker, std::move(graph));
                cLinearMovementAttribute& walk = scene.Add<cLinearMovementAttribute>(speaker);
                // The villager walks left, away from the player, so it has to turn round to face
                // them when a talk begins.
                walk._endPosition = MathLib::Vector3D(-10.0f, 0.0f, 1.0f);
                walk.currentDirection = MathLib::Vector3D(-1.0f, 0.0f, 0.0f);
                walk.currentState = TRAVELLING_TO_END;
                scene.AddScripts(speaker, {"NPCVillageAnimScript"});
            }
            scene.AddScripts(trigger, {script});
            scene.Frames(2);
        }
        cTriggerSwitch& sw() { return *scene.Get<cTriggerSwitch>(trigger); }
        cDialogue& lines() { return *scene.Get<cDialogue>(trigger); }
        cDialogue& playerLines() { return *scene.Get<cDialogue>(playerDialogue); }
        cPlayerAttribute& player() { return *scene.Get<cPlayerAttribute>(rig.player); }
        float PlayerX() { return scene.Get<cTransform>(rig.player)->GetGlobalPosition().x; }
        void Near()
        {
            // Reports the player both on the switch and as a body contact. In the pass that
            // follows the script shows its prompt and learns who the player is; without it a press
            // opens nothing.
            sw().isContactedByTriggerEntity = true;
            scene.Touch(trigger, rig.player, MathLib::Vector3D(1.0f, 0.0f, 0.0f));
            scene.UpdatePass();
        }
        void Step()
        {
            // Cleared before the press, so an Interact found true afterwards was set by this
            // press.
            lines().Interact = false;
            // The handle stays 0 for one-way scripts, which have no player dialogue to clear.
            if (playerDialogue != 0)
                playerLines().Interact = false;
            Press(scene, sw());
        }

        // Must stay declared ahead of the probes: members are initialised in declaration order,
        // and the probes take scene.world() in their initialisers. It is also destroyed after
        // them.
        GameplayScene scene;
        PlayerRig rig;
        Entity speaker = 0;
        Entity trigger = 0;
        Entity playerDialogue = 0;
        EventProbe<Events_Gameplay::OnInitateDialogue> starts{scene.world()};
        EventProbe<Events_Gameplay::OnReplyDialogue> replies{scene.world()};
        EventProbe<Events_Gameplay::OnEndDialogue> ends{scene.world()};
    };
}

TEST(OneWayDialogueTriggerScript, NLinesGiveOneStartNMinusOneRepliesAndOneEnd)
{
    TalkStage s("OneWayDialogueTriggerScript");
    EXPECT_EQ(s.lines().anchor, 1);
    EXPECT_FALSE(s.scene.Get<cSprite>(s.trigger)->visible);
    s.Near();
    EXPECT_TRUE(s.scene.Get<cSprite>(s.trigger)->visible) << "the prompt shows beside a visible speaker";

    constexpr int LINES = 3;
    // Four presses for three lines: press 0 starts, presses 1 and 2 reply, and press 3 ends the
    // talk.
    for (int press = 0; press <= LINES; ++press)
    {
        // Raised by hand before the final press, which makes that press close the conversation
        // instead of asking for another line.
        s.lines().atLastLine = press == LINES;
        s.Step();
        EXPECT_TRUE(s.lines().Interact) << press;
    }
    ASSERT_EQ(s.starts.records.size(), 1u);
    EXPECT_EQ(s.starts.records[0].playerEntityID, s.rig.player);
    EXPECT_EQ(s.starts.records[0].speakerEntityID, s.speaker);
    EXPECT_FALSE(s.starts.records[0].isPlayerFirst);
    EXPECT_FALSE(s.starts.records[0].isPlayerOnLeft);
    ASSERT_EQ(s.replies.records.size(), static_cast<std::size_t>(LINES - 1));
    // Handle 0 marks the side that is not speaking; in a one-way talk that is the player in every
    // reply.
    EXPECT_EQ(s.replies.records[0].playerEntityID, 0u);
    EXPECT_EQ(s.replies.records[0].speakerEntityID, s.speaker);
    ASSERT_EQ(s.ends.records.size(), 1u);
    EXPECT_FALSE(s.scene.Get<cSprite>(s.trigger)->visible) << "the prompt hides while talking";
    EXPECT_EQ(s.player().currentState, FINISHEDTALKING);
}

TEST(OneWayDialogueTriggerScript, RefusesPressesItCannotServe)
{
    {
        // No prompt has shown yet: no player known, nothing opens.
        TalkStage s("OneWayDialogueTriggerScript");
        // Pressed without Near, so the script has not met a player yet.
        s.Step();
        EXPECT_FALSE(s.lines().Interact);
        EXPECT_TRUE(s.starts.records.empty());
    }
    {
        // A faded speaker shows no prompt, so its player is never known.
        TalkStage s("OneWayDialogueTriggerScript");
        // Faded before Near, because the prompt decides on the speaker's visibility during that
        // pass.
        s.scene.Get<cSprite>(s.speaker)->SetFadeLevel(0.3f);
        s.Near();
        EXPECT_FALSE(s.scene.Get<cSprite>(s.trigger)->visible);
        s.Step();
        EXPECT_TRUE(s.starts.records.empty());
    }
    {
        // A one-shot clip on the speaker refuses every press but the opening one.
        TalkStage s("OneWayDialogueTriggerScript");
        s.Near();
        // Changed before the first press to show that the opening is exempt: it still starts the
        // talk, and only the next press is refused.
        s.scene.Get<cAnimation>(s.speaker)->Loop = false;
        s.Step();
        EXPECT_EQ(s.starts.records.size(), 1u);
        s.Step();
        EXPECT_FALSE(s.lines().Interact);
        EXPECT_TRUE(s.replies.records.empty());
        // A switch held ON makes no further press.
        s.scene.Get<cAnimation>(s.speaker)->Loop = true;
        // Both states are ON, so there is no rising edge. The clip loops again, which leaves the
        // held switch as the only reason for the missing reply.
        s.sw().currentState = ON;
        s.sw().previousState = ON;
        s.scene.UpdatePass();
        EXPECT_TRUE(s.replies.records.empty());
    }
}

TEST(TwoWayDialogueTriggerScript, TurnsPassBetweenPlayerAndSpeakerWhoAreHeldThenResumed)
{
    TalkStage s("TwoWayDialogueTriggerScript", true);
    s.Near();
    // A live reference to the component, so the later checks read the state the scripts have
    // reached by then.
    const cLinearMovementAttribute& walk = *s.scene.Get<cLinearMovementAttribute>(s.speaker);
    s.Step();
    ASSERT_EQ(s.starts.records.size(), 1u);
    EXPECT_TRUE(s.starts.records[0].isPlayerFirst);
    EXPECT_TRUE(s.starts.records[0].isPlayerOnRight);
    EXPECT_TRUE(s.lines().Interact && s.playerLines().Interact);
    EXPECT_EQ(s.player().currentState, TALKING);
    // The walk is paused rather than ended, which lets it go on after the talk.
    EXPECT_EQ(walk.currentState, PAUSE_TRAVEL) << "the villager is held";
    EXPECT_TRUE(s.scene.Get<cSprite>(s.speaker)->mirrored) << "the villager faces the player on its right";

    // Player speaks on until its part ends, then the speaker, then the player again.
    s.Step();
    // The flag on the side now speaking hands the turn over at the next press: this one passes it
    // from the player to the speaker.
    s.playerLines().endOfPart = true;
    s.Step();
    // Lowered again before the player's next part, so the old flag cannot end that part early.
    s.playerLines().endOfPart = false;
    s.Step();
    // The speaker's part ends, so the fourth reply belongs to the player again.
    s.lines().endOfPart = true;
    s.Step();
    ASSERT_EQ(s.replies.records.size(), 4u);
    const Entity P = s.rig.player;
    const Entity Z = s.speaker;
    // Each row holds the player handle and the speaker handle expected in one reply, with 0 for
    // the silent side. The turns run player, speaker, speaker, player.
    const Entity expected[4][2] = {{P, 0}, {0, Z}, {0, Z}, {P, 0}};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(s.replies.records[i].playerEntityID, expected[i][0]) << i;
        EXPECT_EQ(s.replies.records[i].speakerEntityID, expected[i][1]) << i;
    }

    // Set on the player's dialogue because the last reply gave the player the turn.
    s.playerLines().atLastLine = true;
    s.Step();
    ASSERT_EQ(s.ends.records.size(), 1u);
    EXPECT_EQ(s.player().currentState, FINISHEDTALKING);
    EXPECT_FALSE(s.scene.Get<cSprite>(s.speaker)->mirrored) << "facing restored";
    // The villager was pausing when the talk began: the pause runs out, then it walks on.
    for (int i = 0; i < 130; ++i)
        s.scene.UpdatePass();
    EXPECT_EQ(walk.currentState, TRAVELLING_TO_END) << "the villager walks on";
    // No RepeatDialog was set, so the script retires the switch once the talk is over.
    EXPECT_TRUE(s.sw()._isOneTimeUse) << "no repeat dialogue: talked to once";
    EXPECT_TRUE(s.sw().isNoMoreUse);
}

TEST(TwoWayDialogueTriggerScript, AStepDuringAOneShotClipIsRefusedButSounds)
{
    TalkStage s("TwoWayDialogueTriggerScript");
    // An empty first line for the player hands the opening to the speaker.
    s.playerLines().firstLineEmpty = true;
    // With a repeat dialogue named, the switch stays usable after the end, as the last check
    // shows.
    s.lines().RepeatDialog = "ZevRepeat.dialog";
    s.Near();
    s.Step();
    ASSERT_EQ(s.starts.records.size(), 1u);
    EXPECT_FALSE(s.starts.records[0].isPlayerFirst) << "the speaker opens";
    cAudioSource& sound = *s.scene.Get<cAudioSource>(s.rig.player);
    // Cleared so that a sound playing afterwards must come from the refused step.
    sound.isPlaying = false;
    s.scene.Get<cAnimation>(s.speaker)->Loop = false;
    s.Step();
    EXPECT_TRUE(sound.isPlaying);
    EXPECT_FALSE(s.lines().Interact);
    EXPECT_FALSE(s.playerLines().Interact);
    EXPECT_TRUE(s.replies.records.empty());

    s.scene.Get<cAnimation>(s.speaker)->Loop = true;
    // The refused press did not lose the conversation: as soon as the clip loops again, the next
    // press can end it.
    s.playerLines().atLastLine = true;
    s.Step();
    EXPECT_EQ(s.ends.records.size(), 1u);
    EXPECT_FALSE(s.sw()._isOneTimeUse) << "a repeat dialogue keeps the speaker talkative";
}

TEST(TwoWayDialogueTriggerScript, APlayerTooCloseIsSpacedOut)
{
    // Gives the player's x when the talk begins and the x expected after the opening press.
    struct Case
    {
        float x;
        float expected;
    };
    // The speaker stands at x 0. A player at 0.2 is moved one unit away on its own side to 1.2,
    // and one at -0.2 to -1.2. At 0.6 there is room enough and nothing moves. At exactly 0 there
    // is no side to keep, so the player goes right to 1.
    const Case cases[] = {{0.2f, 1.2f}, {-0.2f, -1.2f}, {0.6f, 0.6f}, {0.0f, 1.0f}};
    for (const Case& c : cases)
    {
        TalkStage s("TwoWayDialogueTriggerScript");
        // Moved before Near and the press, since the spacing is judged when the conversation
        // opens.
        PlaceX(s.scene, s.rig.player, c.x);
        s.Near();
        s.Step();
        EXPECT_NEAR(s.PlayerX(), c.expected, 1e-5f) << c.x;
    }
}

TEST(TwoWayDialogueTriggerScript, SkipsStepsWithoutAPlayerOrWhileThePlayerTalksElsewhere)
{
    {
        TalkStage s("TwoWayDialogueTriggerScript");
        // Already talking before this trigger is approached, so the script must leave that other
        // conversation alone.
        s.player().currentState = TALKING;
        s.Near();
        s.Step();
        EXPECT_TRUE(s.starts.records.empty());
    }
    {
        // A player dialogue entity that hangs under no player.
        GameplayScene scene;
        const Entity speaker = scene.ColliderEntity("May");
        const Entity trigger = scene.ColliderEntity("MayTalk", true);
        SetParent(scene, trigger, speaker);
        scene.Add<cDialogue>(trigger);
        // Deliberately without a parent: the script finds its player through the hierarchy above
        // this entity, and here there is none.
        const Entity loose = scene.ColliderEntity("ZuzDialogue_May");
        scene.Add<cDialogue>(loose);
        cTriggerSwitch& sw = scene.Add<cTriggerSwitch>(trigger);
        sw.entityID.handleID = loose;
        scene.AddScripts(trigger, {"TwoWayDialogueTriggerScript"});
        scene.Frames(2);
        EventProbe<Events_Gameplay::OnInitateDialogue> starts(scene.world());
        Press(scene, sw);
        EXPECT_TRUE(starts.records.empty());
        // The refused step must not touch the speaker's dialogue either, or it would advance
        // without a conversation.
        EXPECT_FALSE(scene.Get<cDialogue>(trigger)->Interact);
    }
}

namespace
{
    // The source entity holds the line, its font and the fade; the text entity under the speaker
    // is the label that gets shown. The switch on the source carries the handle of the text
    // entity, and the script copies from one to the other when it turns ON. Passing false leaves
    // out the bubble background.
    struct BubbleStage
    {
        explicit BubbleStage(bool bubble = true)
        {
            speaker = scene.ColliderEntity("May");
            scene.Add<cSprite>(speaker);
            text = scene.ColliderEntity("MayText");
            SetParent(scene, text, speaker);
            scene.Add<cLabel>(text);
            if (bubble)
                scene.Add<cDynamicBackground>(text);
            source = scene.ColliderEntity("MayBubble", true);
            cLabel& line = scene.Add<cLabel>(source);
            line.Text = "Lovely day";
            line.FontSize = 20;
            line.CharPerLine = 12;
            cFadeEffect& fade = scene.Add<cFadeEffect>(source);
            fade.fadeEffectType = FADE_IN;
            fade._fadeTime = 0.5f;
            scene.Add<cTriggerSwitch>(source).entityID.handleID = text;
            // Captures what the script prints while starting, so one test can demand silence and
            // another the message about the missing background.
            testing::internal::CaptureStdout();
            scene.AddScripts(source, {"TriggerDialogueScript"});
            scene.Frames(2);
            out = testing::internal::GetCapturedStdout();
        }
        cLabel& label() { return *scene.Get<cLabel>(text); }

        GameplayScene scene;
        Entity speaker = 0;
        Entity text = 0;
        Entity source = 0;
        std::string out;
    };
}

TEST(TriggerDialogueScript, ARisingEdgeCopiesTheTextAndShowsTheBubble)
{
    BubbleStage s;
    EXPECT_TRUE(s.out.empty()) << s.out;
    EXPECT_FALSE(s.label().Visible);
    EXPECT_FALSE(s.scene.Get<cLabel>(s.source)->Visible) << "the own label is only the source";
    cTriggerSwitch& sw = *s.scene.Get<cTriggerSwitch>(s.source);
    // Only the current state is written; the previous one is still OFF, and that makes the rising
    // edge.
    sw.currentState = ON;
    s.scene.UpdatePass();
    EXPECT_EQ(s.label().Text, "Lovely day");
    // The font size is doubled on the way, 20 to 40, while the characters per line stay at 12.
    EXPECT_EQ(s.label().FontSize, 40u);
    EXPECT_EQ(s.label().CharPerLine, 12u);
    EXPECT_TRUE(s.label().Visible);
    EXPECT_TRUE(s.scene.Get<cDynamicBackground>(s.text)->Visible);
    // Visible is already true at this point; the fade then raises the alpha from 0.
    EXPECT_FLOAT_EQ(s.label().DrawColor.w, 0.0f) << "a fade-in starts transparent";
}

TEST(TriggerDialogueScript, AFadedSpeakerOrAMissingBubble)
{
    {
        BubbleStage s;
        s.scene.Get<cSprite>(s.speaker)->SetFadeLevel(0.3f);
        // Forced on first, so the check proves that the script hides the label and not merely that
        // it never showed it.
        s.label().Visible = true;
        s.scene.Get<cTriggerSwitch>(s.source)->currentState = ON;
        s.scene.UpdatePass();
        EXPECT_FALSE(s.label().Visible);
        EXPECT_FALSE(s.scene.Get<cDynamicBackground>(s.text)->Visible);
        // A faded speaker also stops the copy, so the label keeps its old text.
        EXPECT_NE(s.label().Text, "Lovely day");
    }
    {
        BubbleStage s(false);
        // Exactly one message, although the script has run for two frames.
        EXPECT_EQ(TestSupport::CountLines(s.out, "Dynamic Background component on entity not found!"), 1) << s.out;
        s.scene.Get<cTriggerSwitch>(s.source)->currentState = ON;
        s.scene.UpdatePass();
        EXPECT_TRUE(s.label().Visible) << "the text shows without a bubble";
    }
}

TEST(TriggerPlayerThoughtsScript, ARisingEdgeAsksForTheNextThought)
{
    GameplayScene scene;
    const Entity thoughts = scene.ColliderEntity("ZuzThoughts");
    scene.Add<cDialogue>(thoughts);
    scene.AddScripts(thoughts, {"PlayerThoughtsScript"});
    const Entity spot = scene.ColliderEntity("ThoughtSpot", true);
    cTriggerSwitch& sw = scene.Add<cTriggerSwitch>(spot);
    // Links the spot to the entity whose dialogue is asked for the next thought.
    scene.Add<cTriggerPlayerThought>(spot).attachedID = thoughts;
    scene.AddScripts(spot, {"TriggerPlayerThoughtsScript"});
    scene.Frames(2);
    // A pass with the switch idle must not ask for a thought; only the press below may.
    scene.UpdatePass();
    EXPECT_FALSE(scene.Get<cDialogue>(thoughts)->Interact);
    Press(scene, sw);
    EXPECT_TRUE(scene.Get<cDialogue>(thoughts)->Interact);
}

TEST(ZevScript, TheGreetingStaysAbout180StepsAfterTheLastTouch)
{
    GameplayScene scene;
    PlayerOptions options;
    options.ball = false;
    options.scripts = false;
    const PlayerRig rig = scene.AddPlayer(options);
    const Entity box = scene.ColliderEntity("ZevTextBox");
    cLabel& label = scene.Add<cLabel>(box);
    // Starts empty, so any text seen later was written by the script.
    label.Text = "";
    const Entity zev = scene.ColliderEntity("Zev", true);
    scene.AddScripts(zev, {"ZevScript"});
    scene.Frames(2);
    scene.FixedSteps(3);
    EXPECT_EQ(label.Text, "");
    scene.Touch(zev, rig.player, MathLib::Vector3D(1.0f, 0.0f, 0.0f));
    scene.FixedSteps(1);
    EXPECT_EQ(label.Text, "HOWDY ZUZ !");
    EXPECT_FALSE(label.TextChanged) << "assigned directly";
    // The contact lasts through these steps and keeps renewing the greeting, so the wait is
    // counted from the last touch and not from the first.
    scene.FixedSteps(30);
    scene.Untouch(zev, rig.player);
    // Just inside the wait of about 180 steps, which is 3 s at 1/60 s.
    scene.FixedSteps(178);
    EXPECT_EQ(label.Text, "HOWDY ZUZ !");
    // 178 + 4 = 182 steps since the contact ended, just past the wait, so the text is cleared.
    scene.FixedSteps(4);
    EXPECT_EQ(label.Text, "");
}

TEST(ZevScript, WithoutATextBoxOneLineAndNoText)
{
    GameplayScene scene;
    const Entity zev = scene.ColliderEntity("Zev", true);
    testing::internal::CaptureStdout();
    scene.AddScripts(zev, {"ZevScript"});
    scene.Frames(2);
    scene.FixedSteps(2);
    const std::string out = testing::internal::GetCapturedStdout();
    // The missing box is reported once, not on every frame or step.
    EXPECT_EQ(TestSupport::CountLines(out, "[ZevScript]"), 1) << out;
}

TEST(ZevScript, GreetsAPlayerTheBodiesTouchInThePhysicsStep)
{
    GameplayScene scene;
    scene.Floor(0.0f, -0.5f, 30.0f);
    PlayerOptions options;
    options.ball = false;
    options.scripts = false;
    scene.AddPlayer(options);
    const Entity box = scene.ColliderEntity("ZevTextBox");
    cLabel& label = scene.Add<cLabel>(box);
    label.Text = "";
    TestSupport::BodyDesc desc = TestSupport::Desc(0.6f, 0.0f, BodyType::Kinematic);
    // A trigger reports the overlap without pushing the player away.
    desc.trigger = true;
    const Entity zev = scene.Body(desc, "Zev");
    scene.AddScripts(zev, {"ZevScript"});
    scene.Frames(3);
    EXPECT_EQ(label.Text, "HOWDY ZUZ !");
    // Carries Zev out of reach, so the contact ends through the physics step and not through
    // Untouch.
    scene.Get<cTransform>(zev)->SetGlobalPosition(MathLib::Vector3D(12.0f, 0.0f, 1.0f), true);
    // 120 frames are 2 s, still within the wait.
    scene.Frames(120);
    EXPECT_EQ(label.Text, "HOWDY ZUZ !") << "3 s after the last touch";
    // 120 + 90 = 210 frames make 3.5 s, past the wait with room for the frames in which the
    // contact ends.
    scene.Frames(90);
    EXPECT_EQ(label.Text, "");
}
