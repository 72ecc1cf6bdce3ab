// The dialogue component: sound names cut off the lines, the course of NextLine through a
// first and a repeat dialogue, and its JSON body.

#include "GameComponents/Core/cDialogue.h"

#include "Managers/ResourceManager/DialogueResourceManager.h"
#include "Serialization/Serializer.h"
#include "Support/ComponentJsonText.h"
#include "Support/OutputLines.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // The members are built before the constructor body and destroyed after the destructor body,
    // so the instance pointer is set while the manager exists and cleared before it goes.
    class DialogueComponent : public ::testing::Test
    {
    protected:
        DialogueComponent() { DialogueResourceManager::SetInstance(&dialogues); }
        ~DialogueComponent() override { DialogueResourceManager::SetInstance(nullptr); }

        // The file lands in a Dialog folder of the temporary directory, but the manager files it
        // under the bare name, which is what the components ask for.
        void Add(const std::string& name, const std::string& text)
        {
            dialogues.Load(name.c_str(), dir.WriteFile("Dialog/" + name, text).string().c_str());
        }

        TestSupport::TempDir dir;
        DialogueResourceManager dialogues;
    };

    // What the component should report after one NextLine call.
    struct Step
    {
        const char* text;
        bool endOfPart;
        bool atLastLine;
    };

    // Starts from wherever d stands and leaves it after the last step, so a test can make further
    // calls from there. The call that ends a pass must stay out of the steps, because ended has to
    // be false in all of them.
    void ExpectSteps(cDialogue& d, const std::vector<Step>& steps)
    {
        for (std::size_t i = 0; i < steps.size(); ++i)
        {
            SCOPED_TRACE("call " + std::to_string(i + 1));
            d.NextLine();
            EXPECT_TRUE(d.shown);
            EXPECT_FALSE(d.ended);
            EXPECT_EQ(d.lineText, steps[i].text);
            EXPECT_EQ(d.endOfPart, steps[i].endOfPart);
            EXPECT_EQ(d.atLastLine, steps[i].atLastLine);
        }
    }
}

TEST(DialogueSplit, CutsTheSoundNameOffEachLine)
{
    struct Case
    {
        const char* line;
        const char* text;
        const char* audio;
    };
    const Case cases[] = {
        {"Hi.", "Hi.", ""},                                           // under 6 characters
        {"b.aud", "b.aud", ""},                                       // too short to hold ".audio"
        {"No sound here", "No sound here", ""},                       // no ".audio"
        {"Hello there Voice.audio", "Hello there", "Voice.audio"},    // last blank before it
        {"Ask Voice.audio now", "Ask", "Voice.audio now"},            // what follows stays with the name
        {"Voice.audio", "", "Voice.audio"},                           // no blank: all of it is the name
        {".audio", "", ".audio"},
        {"Hi Voice.audio\r", "Hi", "Voice.audio"},                    // CRLF line
        {"Alone.audio\r", "", "Alone.audio"},
        {"\r", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        DialogueLines lines{c.line};
        // The entry already in the list shows that the split appends. A line without a sound still
        // adds an empty name, which keeps names and lines at matching indexes.
        std::vector<std::string> names{"kept"};
        cDialogue::SplitAudioNames(lines, names);
        EXPECT_EQ(lines, DialogueLines{c.text});
        EXPECT_EQ(names, (std::vector<std::string>{"kept", c.audio})) << "appended, one per line";
    }
}

TEST_F(DialogueComponent, AFirstDialogPlaysOnceThenTheRepeatDialogOnEveryPass)
{
    Add("First.dialog", "One\nTwo One.audio\nThree");
    Add("Repeat.dialog", "Again");
    cDialogue d;
    d.SetFirstDialog("First.dialog");
    d.SetRepeatDialog("Repeat.dialog");
    EXPECT_TRUE(d.firstActive);

    // The sound name of the second line is cut off before it is shown. With no empty line in
    // between, the part ends at the last line, where both flags turn true.
    ExpectSteps(d, {{"One", false, false}, {"Two", false, false}, {"Three", true, true}});
    // The call after the last line shows nothing: it clears the text, marks the pass as ended and
    // picks the dialog for the next pass.
    d.NextLine();
    EXPECT_TRUE(d.ended);
    EXPECT_FALSE(d.shown);
    EXPECT_FALSE(d.firstActive) << "the fourth call switches to the repeat dialog";
    EXPECT_EQ(d.lineText, "");
    // The repeat dialog has one line, so a pass takes two calls, one to show it and one to end.
    // The second round proves that it starts over.
    for (int pass = 0; pass < 2; ++pass)
    {
        ExpectSteps(d, {{"Again", true, true}});
        d.NextLine();
        EXPECT_TRUE(d.ended);
    }

    // A restart plays the first dialog again.
    d.Reset();
    ExpectSteps(d, {{"One", false, false}});
}

TEST_F(DialogueComponent, AnEmptyLineEndsOneSpeakersPart)
{
    Add("Talk.dialog", "A\nB\n\nD");
    cDialogue d;
    d.SetFirstDialog("Talk.dialog");
    // B ends its part because the next line is empty. The empty line still takes a call of its
    // own, shown with empty text and with neither flag set.
    ExpectSteps(d, {{"A", false, false}, {"B", true, false}, {"", false, false}, {"D", true, true}});
}

TEST_F(DialogueComponent, EveryComponentKeepsTheSoundNamesOfASharedDialog)
{
    // The closing newline produces a third, empty line, hence the empty third entry in the
    // expected names and lines.
    Add("Shared.dialog", "Hello Hi.audio\nBye Bye.audio\n");
    cDialogue a;
    cDialogue b;
    a.SetFirstDialog("Shared.dialog");
    // Setting the dialog again has to replace the names. Appending them would leave six entries
    // for three lines and shift every later lookup.
    a.SetFirstDialog("Shared.dialog"); // twice: still one name per line
    b.SetFirstDialog("Shared.dialog");
    const std::vector<std::string> names{"Hi.audio", "Bye.audio", ""};
    EXPECT_EQ(a.firstAudioNames, names);
    EXPECT_EQ(b.firstAudioNames, names);
    EXPECT_EQ(*b.firstLines, (DialogueLines{"Hello", "Bye", ""}));
    // Each component cuts its own copy. If the first one had shortened the manager's lines, b
    // would have found no sound names in them.
    EXPECT_EQ(dialogues.GetDialogue("Shared.dialog")->at(0), "Hello Hi.audio") << "the manager's lines stay whole";

    b.NextLine();
    EXPECT_EQ(b.AudioName, "Hi.audio");
}

TEST_F(DialogueComponent, MissingDialogsShowNothing)
{
    Add("Blank.dialog", "\nSecond");
    cDialogue d;
    d.SetFirstDialog("Blank.dialog");
    EXPECT_TRUE(d.firstLineEmpty);

    // With no repeat dialog, a pass after the first shows nothing.
    for (int i = 0; i < 3; ++i)
        d.NextLine();
    // Two calls show the empty line and "Second", and the third ends the pass.
    EXPECT_TRUE(d.ended);
    d.NextLine();
    EXPECT_FALSE(d.shown);
    EXPECT_EQ(d.lineText, "");

    testing::internal::CaptureStdout();
    cDialogue unknown;
    unknown.SetFirstDialog("Nowhere.dialog");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(TestSupport::CountLines(out, "[cDialogue]"), 1) << out;
    EXPECT_NE(out.find("Nowhere.dialog"), std::string::npos);
    EXPECT_FALSE(unknown.firstLines.has_value());
    EXPECT_FALSE(unknown.firstActive);
    unknown.NextLine();
    EXPECT_FALSE(unknown.shown);
    EXPECT_FALSE(unknown.ended) << "with neither dialog set nothing at all happens";
}

TEST_F(DialogueComponent, SavedFieldsSurviveTheJsonBody)
{
    Add("First.dialog", "One");
    // Held to the end of the test, since the load and the reads below go through state that the
    // Serializer shares.
    auto lock = Serializer::LockShared();
    cDialogue d;
    d.SetFirstDialog("First.dialog");
    d.SetRepeatDialog("Unknown.dialog");
    d.Transition = POP_UP_DOWN;
    d.Animation = FADE_IN_OUT;
    // These numbers are exact in binary, so rounding cannot make the two texts differ.
    d.TransitionDuration = 0.25f;
    d.TransitionOffset = MathLib::Vector2D(0.5f, -1.5f);
    d.AutoplayInterval = MathLib::Vector2D(2.0f, 3.5f);
    d.Autoplay = true; // not saved
    const std::string text = TestSupport::WriteComponentText(d);

    TestSupport::LoadJsonText(text);
    cDialogue back;
    ASSERT_TRUE(Deserialize<cDialogue>(back, ""));
    EXPECT_EQ(TestSupport::WriteComponentText(back), text);
    EXPECT_TRUE(back.firstLines.has_value()) << "the named dialog is taken from the manager";
    EXPECT_TRUE(back.firstActive);
    // The source had Autoplay on, so false here shows that the value did not travel through the
    // text.
    EXPECT_FALSE(back.Autoplay);

    // Wrong JSON types and effects that are not one of their values keep the fields.
    testing::internal::CaptureStdout();
    TestSupport::LoadJsonText(R"({"Position Effect":"1","Color Effect":7,"Transition Duration":true,)"
                              R"("Transition Offset":[1],"Autoplay Interval":"2,2","First Dialog":3})");
    ASSERT_TRUE(Deserialize<cDialogue>(back, ""));
    const std::string out = testing::internal::GetCapturedStdout();
    // Six bad entries give a single tagged line, and the unchanged text below shows that none of
    // them reached a saved field.
    EXPECT_EQ(TestSupport::CountLines(out, "[cDialogue]"), 1) << out;
    EXPECT_EQ(TestSupport::WriteComponentText(back), text);
}
