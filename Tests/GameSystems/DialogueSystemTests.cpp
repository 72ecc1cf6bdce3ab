// DialogueSystem at 1/60 s frames on a speaker with a label, a speech bubble and a sound
// source: lines, pop-up and fade transitions, voice sounds, held Interact, autoplay, restart.

#include "GameSystems/DialogueSystem.h"

#include "EditorHub/AudioEvents.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cDialogue.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cDynamicBackground.h"
#include "GameComponents/Graphics/cLabel.h"
#include "Managers/ResourceManager/DialogueResourceManager.h"
#include "Math/MathLib.h"
#include "Serialization/Serializer.h"
#include "Support/AnimationFixtures.h"
#include "Support/ComponentJsonText.h"
#include "Support/OutputLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Drives DialogueSystem frame by frame through one speaker entity and checks its label, bubble
    // and sound requests. The fixture loads a three-line dialog and gives the speaker its
    // components; the tests then set fields on cDialogue, call Frame or Advance and read the
    // results back from the components. Sound names arrive through a bus handler that appends to a
    // static list, which the fixture clears because it outlives each test. Many expectations count
    // frames, so Frame moves the time first and then updates the system once.
    constexpr double FRAME = 1.0 / 60.0;
    constexpr float PIXELS_PER_UNIT = 256.0f;

    // Sounds asked for through the sound requests, in order.
    std::vector<std::string>& Requested()
    {
        // RecordSound is subscribed as a plain function with no object behind it, so the list it
        // fills has to be static.
        static std::vector<std::string> names;
        return names;
    }
    bool RecordSound(std::int32_t, Editor_UI::OnSetComponentSoundFile* event)
    {
        Requested().push_back(event->name);
        return true;
    }

    class DialogueSystemTest : public ::testing::Test
    {
    protected:
        DialogueSystemTest()
        {
            // Points the shared instance at the manager this fixture owns. The destructor body
            // sets it back to null before the member is destroyed, so the pointer does not outlive
            // it.
            DialogueResourceManager::SetInstance(&dialogues);
            Requested().clear();
            assets.ecs.globalBus.Subscribe<Editor_UI::OnSetComponentSoundFile>(&RecordSound, 0);
            // Each row is one line of dialogue, with a trailing sound name split off from the
            // shown text. The third row has none, which is why the tests expect two sound requests
            // in all.
            Add("Three.dialog", "Line one One.audio\nLine two Two.audio\nLine three");
            World& world = assets.ecs.WorldAt(0);
            speaker = world.CreateEntity("Speaker", false);
            for (COMPONENTID id : {COMPONENT_TRANSFORM, COMPONENT_DIALOGUE, COMPONENT_LABEL, COMPONENT_DYNAMICBACKGROUND,
                                   COMPONENT_AUDIOSOURCE})
                world.AddComponent(speaker, id);
            Get<cTransform>().SetLocalPosition(MathLib::Vector3D(1.0f, 2.0f, 1.0f));
            Dialogue().SetFirstDialog("Three.dialog");
            // Borrowed, not owned: the world inside assets keeps the system alive for as long as
            // the fixture.
            system = world.GetSystemManager().GetSystem<DialogueSystem>().get();
        }
        ~DialogueSystemTest() override { DialogueResourceManager::SetInstance(nullptr); }

        void Add(const std::string& name, const std::string& text)
        {
            dialogues.Load(name.c_str(), assets.dir.WriteFile("Dialog/" + name, text).string().c_str());
        }
        template <typename T>
        T& Get()
        {
            return *assets.ecs.WorldAt(0).GetComponentManager().GetComponent<T>(speaker);
        }
        cDialogue& Dialogue() { return Get<cDialogue>(); }
        cLabel& Label() { return Get<cLabel>(); }

        void Frame(double seconds = FRAME)
        {
            assets.Frame(seconds);
            system->Update();
        }
        // Interact, then frames until both transitions have ended.
        void Advance()
        {
            Dialogue().Interact = true;
            // Interact is part of the condition, so at least one frame runs. The cap of 100 frames
            // turns a transition that does not end into a failed check instead of a hang.
            for (int i = 0; i < 100 && (Dialogue().Interact || Dialogue().advancePending || Dialogue().positionRunning ||
                                        Dialogue().fadeRunning);
                 ++i)
                Frame();
        }

        TestSupport::AnimationAssets assets;
        DialogueResourceManager dialogues;
        Entity speaker = 0;
        DialogueSystem* system = nullptr;
    };
}

TEST_F(DialogueSystemTest, WithoutTransitionsAnInteractShowsTheNextLineWithinTwoFrames)
{
    Dialogue().Interact = true;
    Frame();
    EXPECT_EQ(Requested(), std::vector<std::string>{"One.audio"}) << "the first line's sound starts at once";
    Frame();
    EXPECT_EQ(Label().Text, "Line one");
    EXPECT_EQ(Label().Position.x, 1.0f * PIXELS_PER_UNIT) << "at the entity, in pixels";
    EXPECT_EQ(Label().Position.y, 2.0f * PIXELS_PER_UNIT);
    EXPECT_EQ(Label().DrawColor.w, 1.0f);

    Dialogue().Interact = true;
    Frame(); // the hiding starts
    Frame();
    EXPECT_EQ(Requested().size(), 1u) << "the next line's sound waits until it is shown";
    Frame();
    EXPECT_EQ(Label().Text, "Line two");
    EXPECT_EQ(Requested(), (std::vector<std::string>{"One.audio", "Two.audio"}));

    // After the last line the dialogue closes: nothing shown and no further Interact.
    Advance();
    // The Advance before this one brings up line three; this one hides it and finds no line after
    // it.
    Advance();
    Frame();
    EXPECT_FALSE(Dialogue().shown);
    EXPECT_TRUE(Dialogue().ended);
    EXPECT_FALSE(Dialogue().firstActive);
    EXPECT_EQ(Label().Text, "");
    EXPECT_EQ(Requested().size(), 2u) << "a line without a sound name starts none";
}

TEST_F(DialogueSystemTest, PopUpUpRisesIntoPlaceAndOutAbove)
{
    Dialogue().Transition = POP_UP_UP; // offset (0, 0.05): 12.8 pixels
    const float rest = 2.0f * PIXELS_PER_UNIT;
    struct Phase
    {
        const char* name;
        float low;
        float high;
    };
    // In pixels, "in" runs from 499.2 up to 512 and "out" from 512 up to 524.8, so both phases
    // move upwards and meet at the resting place.
    for (const Phase& phase : {Phase{"in", rest - 12.8f, rest}, Phase{"out", rest, rest + 12.8f}})
    {
        SCOPED_TRACE(phase.name);
        Dialogue().Interact = true;
        Frame(); // starts the movement
        // One pixel under the low end, so that the first comparison in the loop passes for a label
        // still at its start point.
        float last = phase.low - 1.0f;
        float first = 0.0f;
        // 0.1 s at 1/60 s: the seventh frame reaches the end point.
        for (int frame = 1; frame <= 7; ++frame)
        {
            EXPECT_TRUE(Dialogue().positionRunning);
            Frame();
            const float y = Label().Position.y;
            if (frame == 1)
                first = y;
            EXPECT_GE(y, last) << "rises every frame";
            EXPECT_GE(y, phase.low - 1e-3f);
            EXPECT_LE(y, phase.high + 1e-3f);
            last = y;
        }
        EXPECT_NEAR(last, phase.high, 1e-3f) << "ends at its end point";
        // The whole way is 12.8 pixels, so a first frame more than 10 below the end lies within
        // 2.8 pixels of the start point.
        EXPECT_GT(last, first + 10.0f) << "from its start point";
        EXPECT_EQ(Label().Position.x, PIXELS_PER_UNIT);
    }
}

TEST_F(DialogueSystemTest, FadesTheLabelAndTheBubbleInAndOut)
{
    Dialogue().Animation = FADE_IN_OUT;
    Label().SetFontColor(MathLib::Vector4D(1.0f, 1.0f, 1.0f, 0.5f));
    Dialogue().Interact = true;
    Frame();
    std::vector<float> levels;
    // The limit of 20 levels makes a fade that does not end fail the size check below instead of
    // looping on.
    while (Dialogue().fadeRunning && levels.size() < 20)
    {
        Frame();
        levels.push_back(Dialogue().fadeLevel);
        // The font colour's own alpha scales the fade: level 0.5 draws the label at 0.25, while
        // the bubble takes the level as it is.
        EXPECT_FLOAT_EQ(Label().DrawColor.w, 0.5f * levels.back());
        EXPECT_FLOAT_EQ(Get<cDynamicBackground>().colour.w, levels.back());
    }
    // A frame adds (1/60) / 0.1 = 1/6, so the sixth level is already close to 1 while the fade
    // still runs; the seventh ends it at exactly 1.
    ASSERT_EQ(levels.size(), 7u);
    EXPECT_NEAR(levels[0], 1.0f / 6.0f, 1e-5f);
    EXPECT_NEAR(levels[2], 0.5f, 1e-5f);
    EXPECT_EQ(levels.back(), 1.0f);
    EXPECT_FALSE(Dialogue().fadedOut);

    Dialogue().Interact = true;
    Frame();
    Frame();
    EXPECT_NEAR(Dialogue().fadeLevel, 5.0f / 6.0f, 1e-5f) << "the hiding fades from 1 down";
}

TEST_F(DialogueSystemTest, AHeldInteractAdvancesOneLinePerPairOfTransitions)
{
    // Without transitions each takes one frame: a line is shown every second frame.
    const std::uint64_t expected[] = {1, 1, 2, 2, 3, 3};
    for (std::uint64_t index : expected)
    {
        Dialogue().Interact = true;
        Frame();
        // lineIndex stands one past the current line: it is 1 while "Line one" is up, so 3 belongs
        // to the last line.
        EXPECT_EQ(Dialogue().lineIndex, index);
    }
    EXPECT_EQ(Requested(), (std::vector<std::string>{"One.audio", "Two.audio"}));
    // No new Interact is set for this frame; the one held in the sixth frame is what closes the
    // dialogue here.
    Frame();
    EXPECT_TRUE(Dialogue().ended);
    EXPECT_FALSE(Dialogue().shown);

    // With a fade each Interact waits for the running transitions.
    Dialogue().RestartDialog = true;
    Frame();
    Dialogue().Animation = FADE_IN_OUT;
    // 40 lies between 7 + 14 + 14 = 35, when line three is up, and 42, when its hiding would end
    // the dialogue.
    for (int frame = 0; frame < 40; ++frame)
    {
        Dialogue().Interact = true;
        Frame();
    }
    // In 40 frames: shown (7 frames), then per line 14 frames of hiding and showing.
    EXPECT_EQ(Dialogue().lineIndex, 3u);
    EXPECT_EQ(Dialogue().lineText, "Line three");
}

TEST_F(DialogueSystemTest, AutoplayDrawsItsDelaysFromTheEngineRandomSource)
{
    Dialogue().SetAutoplay(true);
    // Equal bounds leave one possible delay, so the first countdown is known whatever the seed
    // gives.
    Dialogue().AutoplayInterval = MathLib::Vector2D(2.0f, 2.0f);
    MathLib::SeedRandom(7);
    Frame();
    EXPECT_EQ(Dialogue().autoplayCountdown, 2.0f);
    EXPECT_TRUE(Dialogue().Interact);
    // Ten frames are about 0.17 s, far short of the 2 s countdown, so a second step here would be
    // one too many.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(Dialogue().lineIndex, 1u) << "one step until the countdown runs out";

    // Delays are drawn between the smaller and the larger bound, whichever comes first.
    std::vector<float> first;
    for (const MathLib::Vector2D interval : {MathLib::Vector2D(1.0f, 3.0f), MathLib::Vector2D(3.0f, 1.0f)})
    {
        MathLib::SeedRandom(11);
        Dialogue().AutoplayInterval = interval;
        std::vector<float> delays;
        for (int i = 0; i < 20; ++i)
        {
            // A negative countdown counts as run out, which makes the next frame draw a new delay
            // instead of waiting one to three seconds.
            Dialogue().autoplayCountdown = -1.0f;
            Frame();
            delays.push_back(Dialogue().autoplayCountdown);
            EXPECT_GE(delays.back(), 1.0f);
            EXPECT_LT(delays.back(), 3.0f);
        }
        EXPECT_NE(delays.front(), delays.back());
        // The delays of the interval (1, 3) become the reference; the swapped interval (3, 1) with
        // the same seed has to reproduce them number for number.
        if (first.empty())
            first = delays;
        else
            EXPECT_EQ(delays, first) << "one seed, one sequence";
    }
}

TEST_F(DialogueSystemTest, AutoplaySwitchedOffWhileALineIsShownAdvancesOnce)
{
    Dialogue().SetAutoplay(true);
    // 100 s cannot run out in the frames of this test, so the step to line two can only come from
    // switching autoplay off.
    Dialogue().AutoplayInterval = MathLib::Vector2D(100.0f, 100.0f);
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_TRUE(Dialogue().shown);
    ASSERT_FALSE(Dialogue().fadedOut);
    ASSERT_EQ(Dialogue().lineIndex, 1u);

    Dialogue().SetAutoplay(false);
    EXPECT_EQ(Dialogue().autoplayCountdown, 0.0f);
    // Thirty frames leave plenty of room for a second step, which must not come.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(Dialogue().lineIndex, 2u);
    EXPECT_EQ(Label().Text, "Line two");
    EXPECT_FALSE(Dialogue().autoplayWasOn);
}

TEST_F(DialogueSystemTest, RestartInTheRepeatPassPlaysTheFirstDialogAgain)
{
    Add("Once.dialog", "First");
    Add("Again.dialog", "R1\nR2");
    Dialogue().SetFirstDialog("Once.dialog");
    Dialogue().SetRepeatDialog("Again.dialog");
    Advance();
    // The first Advance shows the only line of Once.dialog, and this one closes it.
    Advance();
    ASSERT_TRUE(Dialogue().ended);
    // With a repeat dialog set, an ended dialogue still takes Interact and opens on the repeat
    // dialog's first line.
    Advance();
    EXPECT_EQ(Label().Text, "R1");

    Dialogue().RestartDialog = true;
    // One frame carries out the restart: the line is gone without a transition, and the first
    // dialog waits for its own Interact.
    Frame();
    EXPECT_FALSE(Dialogue().shown);
    EXPECT_TRUE(Dialogue().firstActive);
    Advance();
    EXPECT_EQ(Label().Text, "First");
}

TEST_F(DialogueSystemTest, ADurationOfZeroEndsEachTransitionInTheNextFrame)
{
    Dialogue().Transition = POP_UP_DOWN;
    Dialogue().Animation = FADE_IN_OUT;
    Dialogue().TransitionDuration = 0.0f;
    Dialogue().Interact = true;
    Frame(0.0);
    Frame(0.0); // a frame of time 0: no 0 / 0
    EXPECT_FALSE(Dialogue().positionRunning);
    EXPECT_FALSE(Dialogue().fadeRunning);
    EXPECT_EQ(Dialogue().fadeLevel, 1.0f);
    EXPECT_EQ(Label().Position.y, 2.0f * PIXELS_PER_UNIT);

    // Hidden in the next frame, the next line shown in the one after.
    Dialogue().Interact = true;
    Frame(0.0);
    Frame(0.0);
    EXPECT_EQ(Dialogue().fadeLevel, 0.0f);
    // The next line is already in lineText while the level is 0, one frame before the label is
    // checked for it.
    EXPECT_EQ(Dialogue().lineText, "Line two");
    Frame(0.0);
    EXPECT_EQ(Dialogue().fadeLevel, 1.0f);
    EXPECT_EQ(Label().Text, "Line two");
    EXPECT_EQ(Label().Position.y, 2.0f * PIXELS_PER_UNIT);
}

TEST(DialogueJson, ABackwardAutoplayIntervalIsReportedOnRead)
{
    // Held from loading the text to the end of the read, because Deserialize is handed only a path
    // and takes its data from what was loaded last.
    auto lock = Serializer::LockShared();
    TestSupport::LoadJsonText(R"({"Autoplay Interval":[3,1]})");
    cDialogue d;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Deserialize<cDialogue>(d, ""));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(TestSupport::CountLines(out, "[cDialogue]"), 1) << out;
    // The pair is reported but kept as written, not swapped; the drawing of delays accepts the
    // bounds in either order.
    EXPECT_EQ(d.AutoplayInterval.x, 3.0f);
}
