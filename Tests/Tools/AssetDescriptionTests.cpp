// Asset descriptions: what a good graph, sheet, sound and dialogue entry make, and the problems
// that refuse a whole file.

#include "Tools/ContentDescription/ContentDescription.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
    // Chosen so that defaults show: the first transition tests two of the three parameters and has
    // no delay, the second has no exit time, and "Any State" is used without being listed.
    const char* const GRAPH = R"({"Graphs": [{
        "File": "Moth.animgraph",
        "Parameters": [["FlyTrigger", "trigger"], ["Resting", "bool"], ["Speed", "float"]],
        "States": [{"Name": "Moth_Rest", "Sprite": "Moth.sprite", "Clip": "Moth_Rest.anim", "Loop": true},
                   {"Name": "Moth_Fly", "Clip": "Moth_Fly.anim", "Finish Playing": true}],
        "Start": "Moth_Fly",
        "Transitions": [{"From": "Moth_Rest", "To": "Moth_Fly", "When": [["FlyTrigger", "set"], ["Speed", "greater", 0.5]],
                         "Exit Time": 0.25},
                        {"From": "Any State", "To": "Moth_Rest", "When": [["Resting", "true"]], "Delay": 0.5}]}]})";
}

TEST(AssetDescription, AGraphGetsItsAnyStateTypedConditionsAndEveryEdgesTimingsInEachState)
{
    std::set<std::string> names;
    ContentDescription::Assets assets = ContentDescription::ReadAssetsText(GRAPH, "A.json", names);
    ASSERT_TRUE(assets.ok);
    ASSERT_EQ(assets.graphs.size(), 1u);
    const AnimationGraph& graph = assets.graphs[0].graph;
    // Any State is put in front of the listed states, so Moth_Rest is 1 and Moth_Fly, the start,
    // is 2; edges refer to states by these indices, hence 0 as the second edge's source.
    EXPECT_EQ(graph.StateNames(), (std::vector<std::string>{"Any State", "Moth_Rest", "Moth_Fly"}));
    EXPECT_EQ(graph.StartingIndex(), 2u);
    ASSERT_EQ(graph.Graph().edges.size(), 2u);
    EXPECT_EQ(graph.Graph().edges[1].from, 0u);
    const auto& first = graph.EdgeConditions()[0];
    // An edge holds one condition per graph parameter, in parameter order, not one per "When"
    // entry. The first edge names FlyTrigger and Speed, so Resting at index 1 is a filler with
    // comparator 0, and Speed lands at index 2 with its threshold.
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].comparator, 6);
    EXPECT_EQ(first[0].type, MECHANIM_TRIGGER);
    EXPECT_EQ(first[1].comparator, 0) << "a parameter the edge does not test";
    EXPECT_EQ(first[2].comparator, 1);
    EXPECT_FLOAT_EQ(first[2].GetFloat(), 0.5f);
    EXPECT_EQ(graph.EdgeConditions()[1][1].comparator, 4);

    const auto& states = assets.graphs[0].states;
    ASSERT_EQ(states.size(), 3u);
    // Any State's record takes the graph's name from Moth.animgraph as a suffix, while a listed
    // state's file is its bare name. Without the suffix, the Any State records of two graphs would
    // share one name.
    EXPECT_EQ(states[0].first, "Any State_Moth.animstate");
    EXPECT_EQ(states[2].first, "Moth_Fly.animstate");
    EXPECT_TRUE(states[2].second.finishPlaying);
    // The lists run over the graph's edges, not over those leaving the state, so the three states
    // carry the same values: edge 0 has exit time 0.25 and delay 0, edge 1 has exit time 0 and
    // delay 0.5.
    for (const auto& state : states)
    {
        EXPECT_EQ(state.second.exitTimes, (std::vector<float>{0.25f, 0.0f}));
        EXPECT_EQ(state.second.transitionDelays, (std::vector<float>{0.0f, 0.5f}));
        EXPECT_EQ(state.second.entryWaits.size(), 2u);
        EXPECT_EQ(state.second.clipStartTimes.size(), 2u);
    }
    // Only listed states claim a name; Any State stays out, so that each graph can have its own.
    EXPECT_EQ(names, (std::set<std::string>{"Moth_Rest", "Moth_Fly"}));
}

TEST(AssetDescription, SheetsSoundsAndDialoguesAsWritten)
{
    std::set<std::string> names;
    const auto assets = ContentDescription::ReadAssetsText(R"({
        "Sheets": [{"Texture": "Moth.DDS", "Folder": "Gameplay/Moth", "Sprite": "Moth.sprite", "Clip": "Moth.anim",
                    "Frames": 3, "Size": 32, "Colour": [1, 2, 3], "Seconds": 0.2, "Looping": false},
                   {"Clip": "Moth_Rest.anim", "Frames": 2}],
        "Sounds": [{"Record": "Flap.audio", "File": "Flap.wav", "Group": "NARRATION", "Tone": "noise", "Seconds": 0.5}],
        "Dialogues": [{"File": "Moth.dialog", "Lines": ["Hello Flap.audio", "", "Bye"]}]})",
                                                           "A.json", names);
    ASSERT_TRUE(assets.ok);
    ASSERT_EQ(assets.sheets.size(), 2u);
    EXPECT_EQ(assets.sheets[0].folder, "Gameplay/Moth");
    EXPECT_EQ(assets.sheets[0].colour[2], 3);
    EXPECT_FALSE(assets.sheets[0].looping);
    // A clip may stand without a texture; it is a "Sprite" entry that requires one, as a refused
    // case below shows.
    EXPECT_TRUE(assets.sheets[1].texture.empty());
    ASSERT_EQ(assets.sounds.size(), 1u);
    EXPECT_EQ(assets.sounds[0].group, 2);
    ASSERT_EQ(assets.dialogues.size(), 1u);
    EXPECT_EQ(assets.dialogues[0].second, "Hello Flap.audio\n\nBye") << "no line break after the last line";
}

TEST(AssetDescription, ProblemsNameTheFileAndPathAndRefuseTheWholeFile)
{
    struct Case
    {
        const char* what;
        // An owning string, because the graph cases are joined from graphHead at run time.
        std::string text;
        std::string expected;
    };
    // Left open after the parameters: a case adds "States" and what follows, then closes the
    // graph, the list and the document with }]}.
    const std::string graphHead = R"({"Graphs": [{"File": "G.animgraph", "Parameters": [["Go", "trigger"], ["On", "bool"]], )";
    const std::vector<Case> cases = {
        {"unknown list", R"({"Sprites": []})", "/Sprites: unknown member \"Sprites\""},
        {"sheet without frames", R"({"Sheets": [{"Texture": "A.DDS"}]})", "/Sheets/0: no \"Frames\""},
        {"sheet size off the block grid", R"({"Sheets": [{"Texture": "A.DDS", "Frames": 1, "Size": 30}]})",
         "\"Size\" must be a multiple of 4"},
        {"sheet of an unknown shape", R"({"Sheets": [{"Texture": "A.DDS", "Frames": 1, "Shape": "Disc"}]})",
         "/Sheets/0/Shape: \"Shape\" is \"Figure\" or \"Block\""},
        {"sprite without its texture", R"({"Sheets": [{"Sprite": "A.sprite", "Frames": 1}]})",
         "a \"Sprite\" needs the \"Texture\" it cuts"},
        {"texture in another folder", R"({"Sheets": [{"Texture": "../A.DDS", "Frames": 1}]})",
         "\"Texture\" must be a plain file name ending in \".DDS\""},
        {"unknown group", R"({"Sounds": [{"Record": "A.audio", "File": "A.wav", "Group": "MUSIC"}]})",
         "unknown group \"MUSIC\""},
        {"record described twice",
         R"({"Sounds": [{"Record": "A.audio", "File": "A.wav"}, {"Record": "A.audio", "File": "B.wav"}]})",
         "\"A.audio\" is described twice"},
        {"line with a break", R"({"Dialogues": [{"File": "A.dialog", "Lines": ["a\nb"]}]})",
         "/Dialogues/0/Lines/0: a line is a string without line breaks"},
        {"unknown parameter type", R"({"Graphs": [{"File": "G.animgraph", "Parameters": [["X", "double"]], "States": [{"Name": "S"}]}]})",
         "unknown parameter type \"double\""},
        {"state named twice", graphHead + R"("States": [{"Name": "S"}, {"Name": "S"}]}]})",
         "the state \"S\" is already a state of this or another graph"},
        {"transition to no state", graphHead + R"("States": [{"Name": "S"}], "Transitions": [{"From": "S", "To": "T"}]}]})",
         "/Graphs/0/Transitions/0/To: \"T\" is no state of the graph"},
        {"condition of the wrong type",
         graphHead + R"("States": [{"Name": "S"}, {"Name": "T"}], "Transitions": [{"From": "S", "To": "T", "When": [["On", "set"]]}]}]})",
         "\"set\" does not compare the bool \"On\""},
        {"condition on no parameter",
         graphHead + R"("States": [{"Name": "S"}, {"Name": "T"}], "Transitions": [{"From": "S", "To": "T", "When": [["Off", "true"]]}]}]})",
         "\"Off\" is no parameter of the graph"},
        {"start on the any state", graphHead + R"("States": [{"Name": "S"}], "Start": "Any State"}]})",
         "/Graphs/0/Start: \"Any State\" is no state of the graph"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Filled beforehand, so the last check notices a name lost as well as one added.
        std::set<std::string> names = {"Kept"};
        testing::internal::CaptureStdout();
        const auto assets = ContentDescription::ReadAssetsText(c.text, "A.json", names);
        // The capture ends before the assertions, since a failing ASSERT leaves the test and
        // GoogleTest allows one stdout capture at a time.
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(assets.ok);
        // Fatal, because front() on an empty list is undefined.
        ASSERT_FALSE(assets.problems.empty());
        EXPECT_NE(assets.problems.front().find(c.expected), std::string::npos) << assets.problems.front();
        EXPECT_NE(output.find("[ContentDescription]: A.json:"), std::string::npos) << output;
        // Good entries go with the bad one: in the case of the record described twice, the first
        // sound is valid by itself, yet no sound is returned.
        EXPECT_TRUE(assets.graphs.empty() && assets.sheets.empty() && assets.sounds.empty());
        EXPECT_EQ(names, (std::set<std::string>{"Kept"})) << "a refused file adds no state name";
    }
}

// State records are found by state name alone: a second graph may not reuse a name.
TEST(AssetDescription, AStateNameOfAnEarlierFileIsRefused)
{
    std::set<std::string> names;
    // Fatal, because the second read is a clash only if this one has put Moth_Fly into names; a
    // refused file would leave the set empty.
    ASSERT_TRUE(ContentDescription::ReadAssetsText(GRAPH, "A.json", names).ok);
    testing::internal::CaptureStdout();
    // The clash comes from the shared set alone, as B.json itself names Moth_Fly once.
    const auto again = ContentDescription::ReadAssetsText(
        R"({"Graphs": [{"File": "Other.animgraph", "States": [{"Name": "Moth_Fly"}]}]})", "B.json", names);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(again.ok);
}
