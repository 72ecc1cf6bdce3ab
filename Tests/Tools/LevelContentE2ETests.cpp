// The levels' shared content: the graphs the player and light ball scripts drive, and a level
// built on the level kit that loads and runs headless for ten seconds without a diagnostic.

#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "Serialization/AnimationFiles.h"
#include "Support/ContentBuild.h"
#include "Support/GameCopy.h"
#include "Support/LevelRun.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace TestSupport;

namespace
{
    namespace fs = std::filesystem;

    struct Declared
    {
        const char* name;
        MechanimParameterType type;
    };

    // Every parameter the scripts set on each graph, with the type they set it as.
    const Declared PLAYER_PARAMETERS[] = {
        {"JumpTrigger", MECHANIM_TRIGGER},      {"FlyTrigger", MECHANIM_TRIGGER},     {"IdleTrigger", MECHANIM_TRIGGER},
        {"WalkTrigger", MECHANIM_TRIGGER},      {"StandUpTrigger", MECHANIM_TRIGGER}, {"ThrowTrigger", MECHANIM_TRIGGER},
        {"TalkStartTrigger", MECHANIM_TRIGGER}, {"TalkReplyTrigger", MECHANIM_TRIGGER}, {"TalkEndTrigger", MECHANIM_TRIGGER},
        {"LevelUpTrigger", MECHANIM_TRIGGER},   {"ForceIdleTrigger", MECHANIM_TRIGGER}, {"JumpBool", MECHANIM_BOOL},
        {"FlyBool", MECHANIM_BOOL},             {"FlyLRBool", MECHANIM_BOOL},         {"GroundBool", MECHANIM_BOOL},
        {"CollideBool", MECHANIM_BOOL},         {"StunBool", MECHANIM_BOOL},          {"NPCTalkFirst", MECHANIM_BOOL},
        {"LevelUpBool", MECHANIM_BOOL},         {"IdleRandomInt", MECHANIM_INT},
    };
    const Declared BALL_PARAMETERS[] = {
        {"randomIdleVariation", MECHANIM_TRIGGER}, {"throwLightPuff", MECHANIM_TRIGGER}, {"endThrow", MECHANIM_TRIGGER}};

    bool ReadGraph(const fs::path& file, AnimationGraph& graph)
    {
        return Serializer::ReadAnimGraphFile(graph, file.string());
    }

    // The name of the state an edge from state `from` leads to when `parameter` is set.
    std::string TargetOnTrigger(const AnimationGraph& graph, std::uint32_t from, const std::string& parameter)
    {
        const auto& names = graph.ParameterNames();
        const std::size_t p = static_cast<std::size_t>(std::find(names.begin(), names.end(), parameter) - names.begin());
        for (const std::int64_t e : graph.Graph().GetOutgoingEdges(from))
        {
            const auto& conditions = graph.EdgeConditions()[static_cast<std::size_t>(e)];
            if (p < conditions.size() && conditions[p].comparator == 6)
                return graph.StateNames()[graph.Graph().GetEdgeTarget(static_cast<std::size_t>(e))];
        }
        return "";
    }
}

TEST(LevelContentGraphs, EachGraphDeclaresItsScriptsParametersWithTheirTypes)
{
    const fs::path mechanim = GameCopy::BuiltGameRoot() / "Assets" / "Mechanim";
    struct Case
    {
        const char* graph;
        const Declared* parameters;
        std::size_t count;
    };
    const Case cases[] = {
        {"Zuz.animgraph", PLAYER_PARAMETERS, std::size(PLAYER_PARAMETERS)},
        {"LightBall.animgraph", BALL_PARAMETERS, std::size(BALL_PARAMETERS)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.graph);
        AnimationGraph graph;
        ASSERT_TRUE(ReadGraph(mechanim / c.graph, graph));
        for (std::size_t i = 0; i < c.count; ++i)
        {
            const auto& names = graph.ParameterNames();
            const auto found = std::find(names.begin(), names.end(), c.parameters[i].name);
            ASSERT_NE(found, names.end()) << c.parameters[i].name;
            EXPECT_EQ(graph.ParameterTypes()[static_cast<std::size_t>(found - names.begin())], c.parameters[i].type)
                << c.parameters[i].name;
        }
        // Every state's record is there, found by the state's name alone.
        for (const std::string& state : graph.StateNames())
            EXPECT_TRUE(fs::exists(mechanim / "States" / (state + ".animstate"))) << state;
    }
}

// The talk and level-up starts make state 3 current without applying it; their triggers lead on
// from there, and state 3 shows the idle clip the player script expects.
TEST(LevelContentGraphs, ThePlayersStateThreeIsANeutralStateTheTalkAndLevelUpTriggersLeave)
{
    const fs::path root = GameCopy::BuiltGameRoot() / "Assets" / "Mechanim";
    AnimationGraph graph;
    ASSERT_TRUE(ReadGraph(root / "Zuz.animgraph", graph));
    ASSERT_GT(graph.StateNames().size(), 3u);
    EXPECT_NE(TargetOnTrigger(graph, 3, "TalkStartTrigger"), "");
    EXPECT_NE(TargetOnTrigger(graph, 3, "LevelUpTrigger"), "");
    AnimState neutral;
    ASSERT_TRUE(Serializer::ReadAnimStateFile(neutral, (root / "States" / (graph.StateNames()[3] + ".animstate")).string()));
    EXPECT_EQ(neutral.spriteSheetAnimation, "Spritesheet_Zuz_Idle.anim");
}

namespace
{
    // A level of the kit alone: the director's totem, end trigger and fade, a floor.
    const char* const MINIMAL_LEVEL = R"({
    "Scene": "MinimalLevel.scene",
    "Game World": "Level 1 Village",
    "Entities": [
        {
            "Use": "LevelKit",
            "With": {
                "music": "VillageMusic.audio",
                "player": [0.0, 0.0, 1.0],
                "exit": [30.0, 0.0, 1.0],
                "directorScripts": ["EpisodeLevelScript"],
                "playerChildren": [{"Use": "ZuzThoughts"}]
            }
        },
        {
            "Use": "Totem",
            "With": {"position": [5.0, 0.5, 1.0], "textPosition": [5.0, 2.0, 1.0], "textName": "TotemText1",
                     "text": "A totem sleeps here.", "notEnough": "Not enough light.", "enough": "Light it!", "level": 1}
        },
        {"Name": "EndTrigger", "cTransform": {"Position": [28.0, 0.0, 1.0]}, "cCollider": {"isTrigger": true},
         "cTriggerSwitch": {}},
        {"Name": "Floor", "cTransform": {"Position": [15.0, -1.0, 1.0], "Scale": [40.0, 1.0, 0.0]},
         "cRigidBody": {}, "cCollider": {}, "cSprite": {"Texture Name": "Level_Ground.DDS", "Size": [1.0, 1.0], "Layer": 1}}
    ]
})";

    // The repository's content with the extra descriptions, assembled into dir/Game/Assets.
    fs::path AssembleWith(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& descriptions)
    {
        const fs::path source = dir.Path() / "Source";
        fs::copy(BREVITANE_ASSETS_SOURCE, source, fs::copy_options::recursive);
        for (const auto& description : descriptions)
            dir.WriteFile("Source/Content/" + description.first, description.second);
        const fs::path out = dir.Path() / "Game" / "Assets";
        EXPECT_EQ(RunContentBuilder(source, out, dir.Path() / "build.log"), 0) << TempDir::ReadFile(dir.Path() / "build.log");
        return out;
    }

    // The level manager opens the pause overlay; until its content lands a still scene stands in.
    void StandInPauseScreen(const fs::path& assets)
    {
        if (!fs::exists(assets / "Scene" / "PauseScreen.scene"))
            fs::copy_file(assets / "Scene" / "WinScreen.scene", assets / "Scene" / "PauseScreen.scene");
    }

    class AssertAbort
    {
    public:
        AssertAbort() { setenv("BREVITANE_ASSERT_ABORT", "1", 1); }
        ~AssertAbort() { unsetenv("BREVITANE_ASSERT_ABORT"); }
    };
}

TEST(LevelContentRun, AMinimalLevelOnTheKitRunsTenSecondsWithoutADiagnostic)
{
    TempDir dir;
    const fs::path assets = AssembleWith(dir, {{"MinimalLevel.json", MINIMAL_LEVEL}});
    ASSERT_TRUE(fs::exists(assets / "Scene" / "MinimalLevel.scene"));
    StandInPauseScreen(assets);
    AssertAbort abort;
    LevelRun run(dir.Path() / "Game");
    ASSERT_TRUE(run.Enter("MinimalLevel.scene"));
    EXPECT_EQ(run.Frames(600), 600);
    EXPECT_EQ(run.TakeOutput(), "");
    const Entity player = run.Find("PlayerZuz");
    ASSERT_NE(player, 0u);
    const cMechanim* machine = run.Get<cMechanim>(player);
    ASSERT_NE(machine, nullptr);
    EXPECT_TRUE(machine->IsSetUp());
    EXPECT_EQ(machine->GetStateName(), "Zuz_Idle");
    EXPECT_NE(run.Find("ZuzThoughts"), 0u);
}
