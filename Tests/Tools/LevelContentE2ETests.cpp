// The levels' shared content: the graphs the player and light ball scripts drive, and a level
// built on the level kit that loads and runs headless for ten seconds without a diagnostic.

#include "Architecture/ECS/GameplayEvents.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cDialogue.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cLevelComponents.h"
#include "GameComponents/Gameplay/cLightComponents.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameComponents/Gameplay/cStaminaComponents.h"
#include "GameComponents/Graphics/cDynamicBackground.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Renderer/DynamicBackgroundSystem.h"
#include "Scripting/SceneChainScripts.h"
#include "Serialization/AnimationFiles.h"
#include "Support/ContentBuild.h"
#include "Support/GameCopy.h"
#include "Support/GameplayScene.h"
#include "Support/LevelRun.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

namespace
{
    using RouteKeys::JUMP;
    using RouteKeys::LEFT;
    using RouteKeys::RIGHT;
    using RouteKeys::USE;

    // A copy of the build's tree, which the run may change.
    struct LevelTreeCopy
    {
        GameCopy copy;
    };
}

// Every level of the tree, headless under its pause overlay for ten seconds without input.
TEST(LevelContentRun, EachLevelRunsTenSecondsWithoutADiagnosticOrAssertion)
{
    for (const char* level : {"Village.scene", "CaveColumn2.scene", "UndergroundL1.scene"})
    {
        SCOPED_TRACE(level);
        LevelTreeCopy tree;
        AssertAbort abort;
        LevelRun run(tree.copy.Assets().parent_path());
        ASSERT_TRUE(run.Enter(level));
        EXPECT_EQ(run.Frames(600), 600);
        EXPECT_EQ(run.TakeDiagnostics(), std::vector<std::string>());
        EXPECT_TRUE(run.scenes->IsOverlaySceneActive(COMMON_PAUSE_SCREEN));
    }
}

// A speech panel counts its entity's local position twice and its label once: in every level the
// panel's offset takes the extra one back out, so each line lies in its panel, centred on it.
TEST(LevelContentRun, EachSpeechPanelOfTheLevelsFramesItsLabel)
{
    for (const char* level : {"Village.scene", "CaveColumn2.scene", "UndergroundL1.scene", "EndingLevel.scene"})
    {
        SCOPED_TRACE(level);
        LevelTreeCopy tree;
        LevelRun run(tree.copy.Assets().parent_path());
        ASSERT_TRUE(run.Enter(level));
        const auto panels = run.Level().GetSystemManager().GetSystem<DynamicBackgroundSystem>();
        ASSERT_NE(panels, nullptr);
        int count = 0;
        for (Entity e : panels->entities)
        {
            const cTransform* t = run.Get<cTransform>(e);
            const cLabel* label = run.Get<cLabel>(e);
            const cDynamicBackground* panel = run.Get<cDynamicBackground>(e);
            ASSERT_TRUE(t != nullptr && label != nullptr && panel != nullptr);
            const cEntityInfo* info = run.Get<cEntityInfo>(e);
            SCOPED_TRACE(info != nullptr ? info->entityName : std::string("?"));
            ++count;
            EXPECT_NEAR(panel->ManualOffset.x + t->localPosition.x * 256.0f, label->TextOffset.x, 0.01f);
            EXPECT_NEAR(panel->ManualOffset.y + t->localPosition.y * 256.0f, label->TextOffset.y, 0.01f);
            if (const cDialogue* dialogue = run.Get<cDialogue>(e); dialogue != nullptr && dialogue->anchor == 1)
            {
                EXPECT_EQ(label->Alignment, CENTER);
            }
        }
        EXPECT_GE(count, 1) << "the player's thoughts at least";
    }
}

namespace
{
    // The village from its start to its exit as a player plays it (frame, key, down or up); the
    // use key steps Zev's conversation to its end.
    const RouteKey VILLAGE_ROUTE[] = {
        {30, RIGHT, true},                       // walk east
        {90, USE, true},    {96, USE, false},    // throw the light at the first torch
        {250, RIGHT, false},                     // stop at Zev
        {270, USE, true},   {272, USE, false},   // and talk with him, a step every 2.5 s
        {420, USE, true},   {422, USE, false},
        {570, USE, true},   {572, USE, false},
        {720, USE, true},   {722, USE, false},
        {800, RIGHT, true},                      // on to May
        {915, RIGHT, false},
        {930, USE, true},   {932, USE, false},   // her two lines and the close
        {980, USE, true},   {982, USE, false},
        {1030, USE, true},  {1032, USE, false},
        {1045, RIGHT, true},                     // on past her to the totem
        {1177, RIGHT, false},
        {1190, USE, true},  {1196, USE, false},  // the level-up
        {1465, RIGHT, true},
        {1535, JUMP, true}, {1555, JUMP, false}, // over the step
        {1705, JUMP, true}, {1765, JUMP, false}, // up onto the ledge of the exit
        {1865, RIGHT, false},
    };
}

TEST(LevelContentVillage, TheRouteLightsATorchTalksWithZevLevelsUpOnceAndFliesToTheExit)
{
    LevelTreeCopy tree;
    AssertAbort abort;
    LevelRun run(tree.copy.Assets().parent_path(), 11);
    ASSERT_TRUE(run.Enter("Village.scene"));
    const Entity player = run.Find("PlayerZuz");
    const Entity zev = run.Find("Zev");
    const Entity torch = run.Find("MothTorch1");
    ASSERT_NE(player, 0u);
    ASSERT_NE(zev, 0u);
    ASSERT_NE(torch, 0u);
    const Entity may = run.Find("May");
    const Entity mayLine = run.Find("MayDialogueTrigger");
    ASSERT_NE(may * mayLine, 0u);
    EventProbe<Events_Gameplay::OnInitateDialogue> starts(run.Level());
    EventProbe<Events_Gameplay::OnEndDialogue> ends(run.Level());
    EventProbe<Events_Gameplay::OnTriggerLevelUpEffect> levelUps(run.Level());
    PendingCommonScene = COMMON_LEVEL_1_VILLAGE;

    bool flew = false;
    const auto checks = [&](int frame) {
        const cPlayerAttribute* attribute = run.Get<cPlayerAttribute>(player);
        flew |= attribute != nullptr && attribute->currentState == FLYING;
        if (frame == 300)
        {
            EXPECT_EQ(run.Get<cTriggerSwitch>(torch)->currentState, ON) << "torch lit";
            EXPECT_FLOAT_EQ(run.Get<cStamina>(player)->currentExp, 100.0f);
        }
        if (frame == 790)
        {
            ASSERT_EQ(starts.records.size(), 1u) << "a conversation started";
            EXPECT_EQ(starts.records[0].playerEntityID, player);
            EXPECT_EQ(starts.records[0].speakerEntityID, zev);
            EXPECT_EQ(ends.records.size(), 1u) << "and ended";
            EXPECT_TRUE(levelUps.records.empty());
        }
        // May's one-way lines: the first shows while the player stands by her, and after the
        // close nothing of hers is left on screen once he has walked on.
        if (frame == 960)
        {
            ASSERT_EQ(starts.records.size(), 2u) << "May's conversation started";
            EXPECT_EQ(starts.records[1].speakerEntityID, may);
            EXPECT_TRUE(run.Get<cDialogue>(mayLine)->shown);
            EXPECT_NE(run.Get<cLabel>(mayLine)->Text, "");
            EXPECT_EQ(run.Get<cPlayerAttribute>(player)->currentState, TALKING);
        }
        if (frame == 1170)
        {
            EXPECT_EQ(ends.records.size(), 2u) << "and ended";
            EXPECT_FALSE(run.Get<cTriggerSwitch>(mayLine)->isContactedByTriggerEntity) << "the player has left";
            EXPECT_FALSE(run.Get<cDialogue>(mayLine)->shown);
            EXPECT_EQ(run.Get<cLabel>(mayLine)->Text, "");
        }
        if (frame == 1265)
        {
            ASSERT_EQ(levelUps.records.size(), 1u);
            EXPECT_EQ(levelUps.records[0].playerEntityID, player);
            EXPECT_EQ(run.Get<cStamina>(player)->staminaLevel, 2);
        }
    };
    const int frames =
        run.PlayRoute(std::vector<RouteKey>(std::begin(VILLAGE_ROUTE), std::end(VILLAGE_ROUTE)), 2300, checks);
    EXPECT_LT(frames, 1900) << "the exit ends the pass";
    EXPECT_TRUE(flew);
    EXPECT_EQ(starts.records.size(), 2u);
    EXPECT_EQ(levelUps.records.size(), 1u);
    EXPECT_EQ(PendingCommonScene, COMMON_CUTSCENE_2);
    EXPECT_EQ(run.TakeDiagnostics(), std::vector<std::string>());
    PendingCommonScene = COMMON_CUTSCENE_1;
}

namespace
{
    // A scene the tree does not hold yet stands in as a still scene, so the chain can enter it.
    void StandIn(const fs::path& assets, const char* scene)
    {
        if (!fs::exists(assets / "Scene" / scene))
            fs::copy_file(assets / "Scene" / "WinScreen.scene", assets / "Scene" / scene);
    }

    // The cave: wait out the opening on the landing, then east over the docked lift, under the
    // critters' ledge and over the bouncy pad, against the step beyond the crumbling bridge until
    // the bridge gives way, up on the pit's platform and over the step, past the vent and the
    // bubble pit to the exit. The walls stop the player, so the route holds one key.
    const RouteKey CAVE_ROUTE[] = {
        {300, RIGHT, true},
        {1700, RIGHT, false},
    };

    // The underground: jump and fly east through the four orbs, land, and walk east through
    // the zones, the puffs and the lighting change to the exit.
    const RouteKey UG_ROUTE[] = {
        {10, RIGHT, true},
        {20, JUMP, true}, {60, JUMP, false},
        {1000, RIGHT, false},
    };
}

// The lift climbs through both opening triggers: the critter walks off, the baby shows and runs,
// which ends the opening; only when the lift has docked are the controls back. The way east
// bounces off the pad, drops through the crumbling bridge and rides the pit's platform up to the exit.
TEST(LevelContentCave, TheOpeningEndsBeforeTheLiftArrivesWithTheControlsAndTheRouteReachesTheExit)
{
    LevelTreeCopy tree;
    AssertAbort abort;
    LevelRun run(tree.copy.Assets().parent_path(), 11);
    ASSERT_TRUE(run.Enter("CaveColumn2.scene"));
    const Entity director = run.Find("Episode_LevelDirector_Prefab");
    const Entity lift = run.Find("CaveLift");
    const Entity player = run.Find("PlayerZuz");
    const Entity critter = run.Find("CaveCritter");
    ASSERT_NE(director * lift * player * critter, 0u);
    PendingCommonScene = COMMON_LEVEL_2_CAVE_COLUMN;
    int openingEnded = -1;
    int arrived = -1;
    bool controlsBeforeArrival = false;
    bool critterWalked = false;
    struct
    {
        bool controls = false, babyShown = false, bandanaLoops = true;
    } atDock;
    const Entity bouncy = run.Find("CaveBouncyTile");
    const Entity crumbling = run.Find("CaveCrumblingTile");
    const Entity platform = run.Find("CavePlatform1");
    ASSERT_NE(bouncy * crumbling * platform, 0u);
    struct
    {
        bool hit = false, stunned = false;
        float height = 0.0f;
    } bounce;
    struct
    {
        bool shaking = false, standingOn = false, gone = false, fallingThrough = false;
    } bridge;
    struct
    {
        bool riding = false, docked = false;
    } ride;
    const int frames =
        run.PlayRoute(std::vector<RouteKey>(std::begin(CAVE_ROUTE), std::end(CAVE_ROUTE)), 1800, [&](int frame) {
            const auto* d = run.Get<cEpisodeLevelDirector>(director);
            const auto* movement = run.Get<cLinearMovementAttribute>(lift);
            const auto* attribute = run.Get<cPlayerAttribute>(player);
            if (d == nullptr || movement == nullptr || attribute == nullptr)
                return;
            if (openingEnded < 0 && d->is_cutscene_LevelStart_played)
                openingEnded = frame;
            if (arrived < 0 && movement->currentState == END_POS)
                arrived = frame;
            if (arrived < 0 && frame > 1 && attribute->canMove)
                controlsBeforeArrival = true;
            if (const auto* ai = run.Get<cCritterAI>(critter); ai != nullptr && ai->currentState == MOVING_RIGHT)
                critterWalked = true;
            if (frame == 290)
            {
                atDock.controls = attribute->canMove;
                atDock.babyShown = run.Get<cSprite>(run.Find("CaveBaby"))->visible;
                atDock.bandanaLoops = run.Get<cAnimation>(run.Find("LiftBodyBandana"))->Loop;
            }
            const MathLib::Vector3D at = run.Get<cTransform>(player)->GetGlobalPosition();
            if (frame == 745)
            {
                bounce.hit = run.Get<cBouncyAttribute>(bouncy)->isHit;
                bounce.stunned = !attribute->canMove && attribute->stunTimeCounter > 0.0f;
                bounce.height = at.y;
            }
            if (frame == 930)
            {
                bridge.shaking = run.Get<cCrumblingAttribute>(crumbling)->currentState == CRUMBLING;
                bridge.standingOn = at.x > 26.0f && at.x < 28.0f && std::abs(at.y) < 0.05f;
            }
            if (frame == 975)
            {
                bridge.gone = run.Get<cCrumblingAttribute>(crumbling)->isNoMoreUse && run.Get<cCollider>(crumbling)->isTrigger &&
                              !run.Get<cSprite>(crumbling)->visible;
                bridge.fallingThrough = at.y < -1.5f;
            }
            const auto* rise = run.Get<cLinearMovementAttribute>(platform);
            const float top = run.Get<cTransform>(platform)->GetGlobalPosition().y + 0.25f;
            if (frame == 1080)
                ride.riding = rise->currentState == TRAVELLING_TO_END && std::abs(at.y - (top + 0.5f)) < 0.05f;
            if (frame == 1150)
                ride.docked = rise->currentState == END_POS && std::abs(at.y - (top + 0.5f)) < 0.05f;
        });
    // Checked after the run: the run gathers what the frames print.
    EXPECT_TRUE(atDock.controls) << "controls back once the lift is there";
    EXPECT_TRUE(atDock.babyShown);
    EXPECT_FALSE(atDock.bandanaLoops);
    ASSERT_GE(openingEnded, 0);
    ASSERT_GE(arrived, 0);
    EXPECT_LT(openingEnded, arrived);
    EXPECT_FALSE(controlsBeforeArrival);
    EXPECT_TRUE(critterWalked);
    EXPECT_TRUE(bounce.hit);
    EXPECT_TRUE(bounce.stunned) << "the pad stuns the player";
    EXPECT_GT(bounce.height, 0.5f) << "and throws him up";
    EXPECT_TRUE(bridge.shaking);
    EXPECT_TRUE(bridge.standingOn) << "the player waits on the shaking bridge";
    EXPECT_TRUE(bridge.gone) << "a one-time bridge stays gone";
    EXPECT_TRUE(bridge.fallingThrough);
    EXPECT_TRUE(ride.riding) << "landing in the pit wakes its platform";
    EXPECT_TRUE(ride.docked);
    EXPECT_LT(frames, 1500) << "the exit ends the pass";
    EXPECT_EQ(PendingCommonScene, COMMON_CUTSCENE_3);
    EXPECT_EQ(run.TakeDiagnostics(), std::vector<std::string>());
    PendingCommonScene = COMMON_CUTSCENE_1;
}

// All four orbs in the one flight give the reward (a stamina level, the orbs handed in); the
// walk on passes the zones, each doing its part, and reaches the exit.
TEST(LevelContentUnderground, FourOrbsInOneFlightGiveTheRewardAndTheRouteReachesTheExit)
{
    LevelTreeCopy tree;
    StandIn(tree.copy.Assets(), "EndingLevel.scene");
    AssertAbort abort;
    LevelRun run(tree.copy.Assets().parent_path(), 5);
    ASSERT_TRUE(run.Enter("UndergroundL1.scene"));
    const Entity player = run.Find("PlayerZuz");
    ASSERT_NE(player, 0u);
    PendingCommonScene = COMMON_LEVEL_3_UG;
    bool landedBeforeTheReward = false;
    int levelBefore = 0, levelAfter = 0;
    std::uint32_t orbsHeld = 99;
    struct
    {
        float staminaIn = 0.0f, frozenAt = 0.0f;
        bool noRegen = false, noJump = false, frozen = false, conditionHolds = false;
    } zones;
    const int frames = run.PlayRoute(std::vector<RouteKey>(std::begin(UG_ROUTE), std::end(UG_ROUTE)), 1000, [&](int frame) {
        const cStamina* stamina = run.Get<cStamina>(player);
        cPlayerInventory* inventory = run.Get<cPlayerInventory>(player);
        if (stamina == nullptr || inventory == nullptr)
            return;
        const cPlayerAttribute* attribute = run.Get<cPlayerAttribute>(player);
        const float x = run.Get<cTransform>(player)->GetGlobalPosition().x;
        if (frame == 20)
            levelBefore = stamina->staminaLevel;
        if (stamina->staminaLevel == 1 && frame > 30 && attribute->currentState == WALKING)
            landedBeforeTheReward = true;
        if (frame == 90)
        {
            levelAfter = stamina->staminaLevel;
            orbsHeld = inventory->CountItemsOfType(AirOrbs);
        }
        // The zones one by one, each checked while the walk is inside it.
        if (frame == 255)
            zones.staminaIn = stamina->currentStamina;
        if (frame == 295)
        {
            zones.noRegen = !stamina->isRegenOn && stamina->currentStamina < stamina->maxStamina &&
                            stamina->currentStamina == zones.staminaIn;
        }
        if (frame == 330)
            zones.noJump = !attribute->canJump;
        if (frame == 385)
            zones.frozenAt = x;
        if (frame == 420)
            zones.frozen = !attribute->canMove && attribute->stunTimeCounter > 0.0f && x == zones.frozenAt;
        if (frame == 540)
        {
            const cTriggerSwitch* condition = run.Get<cTriggerSwitch>(run.Find("UGStaminaCondition"));
            zones.conditionHolds = x > 30.5f && x < 31.5f && !condition->isActive && condition->currentState == OFF;
        }
    });
    EXPECT_EQ(levelBefore, 1);
    EXPECT_EQ(levelAfter, 2) << "the orb reward";
    EXPECT_EQ(orbsHeld, 0u) << "the orbs are handed in";
    EXPECT_FALSE(landedBeforeTheReward);
    EXPECT_TRUE(zones.noRegen) << "the stamina stops refilling in the no-regen zone";
    EXPECT_TRUE(zones.noJump);
    EXPECT_TRUE(zones.frozen) << "the freeze zone holds the player for a second";
    EXPECT_TRUE(zones.conditionHolds) << "a level-2 player does not pass the stamina condition";
    EXPECT_LT(frames, 900) << "the exit ends the pass";
    EXPECT_EQ(PendingCommonScene, COMMON_LEVEL_4_ENDING);
    EXPECT_EQ(run.TakeDiagnostics(), std::vector<std::string>());
    PendingCommonScene = COMMON_CUTSCENE_1;
}

// Load mode 2: the level loads on the job thread under "Loading Screen2", then runs.
TEST(LevelContentUnderground, LoadsInTheBackgroundUnderTheSecondLoadingScreen)
{
    LevelTreeCopy tree;
    AssertAbort abort;
    LevelRun run(tree.copy.Assets().parent_path());
    ASSERT_TRUE(run.Enter("Cutscene3.scene"));
    run.scenes->ChangeSceneByIndex(COMMON_LEVEL_3_UG);
    run.scenes->LoadOverlaySceneByIndex(COMMON_LOADING_SCREEN_2, true);
    run.scenes->SetLoadMode(LOAD_MODE_BACKGROUND_SCENE);
    run.NextPass();
    int waited = 0;
    bool overlaySeen = false;
    while (waited < 3000 && (run.scenes->IsSceneLoadRunning() || run.Level().IsUpdateDisabled()))
    {
        overlaySeen |= run.scenes->IsOverlaySceneActive(COMMON_LOADING_SCREEN_2);
        run.Frames(1);
        ++waited;
    }
    ASSERT_LT(waited, 3000);
    EXPECT_TRUE(overlaySeen);
    EXPECT_EQ(run.scenes->GetCurrentSceneIndex(), COMMON_LEVEL_3_UG);
    EXPECT_EQ(run.Frames(600), 600);
    EXPECT_NE(run.Find("PlayerZuz"), 0u);
    EXPECT_EQ(run.TakeDiagnostics(), std::vector<std::string>());
}

// Every effect kind the shared effect prefab is told to show finds its sheet, clip or texture in
// the tree (a missing one leaves the prefab's own look); kind 8 keeps the orb prefab's look.
TEST(LevelContentEffects, EachKindOfTheEffectPrefabsShowsItsOwnLook)
{
    struct Case
    {
        const char* prefab;
        std::int32_t kind;
        const char* texture; // what the sprite shows afterwards
        const char* clip;    // the clip afterwards
    };
    const Case cases[] = {
        {"Prefab_VFX.prefab", 1, "SS_JumpDustVFX_1.DDS", "SS_JumpDustVFX_1.anim"},
        {"Prefab_VFX.prefab", 2, "SS_PuffSparkVFX_1.DDS", "SS_PuffSparkVFX_1.anim"},
        {"Prefab_VFX.prefab", 3, "SS_VFX_WaterDrop_1.DDS", "SS_VFX_WaterDrop_1.anim"},
        {"Prefab_VFX.prefab", 4, "VFX_Underground1_WaterDrop_1.DDS", "SS_PuffSparkVFX_1.anim"},
        {"Prefab_VFX.prefab", 5, "SS_WalklingDustVFX_1.DDS", "SS_WalklingpDustVFX_1.anim"},
        {"Prefab_VFX.prefab", 6, "SS_PulseVFX_1.DDS", "SS_PuffSparkVFX_1.anim"},
        {"Prefab_VFX.prefab", 7, "VFX_Underground1_FloatiesWhite__3.DDS", "SS_PuffSparkVFX_1.anim"},
        {"Prefab_StaminaRefillOrbVFX.prefab", 8, "SS_StaminaRefillOrbVFX_1.DDS", "SS_StaminaRefillOrbVFX_1.anim"},
    };
    LevelTreeCopy tree;
    LevelRun run(tree.copy.Assets().parent_path());
    ASSERT_TRUE(run.Enter("UndergroundL1.scene"));
    PrefabResourceManager* prefabs = PrefabResourceManager::Get();
    ASSERT_NE(prefabs, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        const Entity effect = prefabs->Instantiate(c.prefab);
        ASSERT_NE(effect, 0u);
        auto* init = new Events_Gameplay::OnInitVFX();
        init->vfxType = c.kind;
        run.ecs.core.Publish(init);
        const cSprite* sprite = run.Get<cSprite>(effect);
        const cAnimation* animation = run.Get<cAnimation>(effect);
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(animation, nullptr);
        // A texture asked for as ".dds" is the tree's ".DDS" file.
        std::string shown = sprite->TextureName;
        if (shown.size() > 4 && shown.compare(shown.size() - 4, 4, ".dds") == 0)
            shown.replace(shown.size() - 4, 4, ".DDS");
        EXPECT_EQ(shown, c.texture);
        EXPECT_EQ(animation->animationDataName, c.clip);
        EXPECT_NE(animation->clip, nullptr);
    }
    EXPECT_EQ(run.TakeDiagnostics(), std::vector<std::string>());
}
