// The animation-graph requests over the bus: graphs built node by node, saved with their states
// and read back, run by the state machine (also while they are edited), and every per-edge list
// kept paired with the edges when edges go.

#include "EditorHub/EditorSubscriptions.h"

#include "GameComponents/Core/cMechanim.h"
#include "GameSystems/MechanimSystem.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Support/AnimationFixtures.h"
#include "Support/OutputLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>

namespace
{
    namespace fs = std::filesystem;
    // A power of two is exact in binary, so adding up frames brings in no rounding error.
    constexpr double FRAME = 1.0 / 64.0;

    // Names for the comparator numbers that the requests carry. The enum is unscoped with a 32-bit
    // base, so its values convert to the plain integer fields without a cast.
    enum Comparator : std::int32_t
    {
        NONE = 0,
        GREATER = 1,
        EQUAL = 3,
        IS_TRUE = 4,
        IS_FALSE = 5,
    };

    MechanimParameter Int(std::int32_t v)
    {
        MechanimParameter p;
        p.SetInt(v);
        return p;
    }
    MechanimParameter Float(float v)
    {
        MechanimParameter p;
        p.SetFloat(v);
        return p;
    }
    MechanimParameter Bool(bool v)
    {
        MechanimParameter p;
        p.SetBool(v);
        return p;
    }

    // Gives each test an asset tree in a temporary directory, an index for it and a subscribed
    // editor bus. The helpers follow one pattern: they send a request and then read its answer
    // from the hub slot that belongs to it. An answer stays meaningful only until the next request
    // that writes the same slot, so the helpers read it at once.
    class AniGraphRequests : public ::testing::Test
    {
    protected:
        AniGraphRequests() : root(assets.dir.Path() / "Assets"), index(root.string() + "/")
        {
            // The save requests write below these two folders, and some tests place their own
            // asset files there.
            fs::create_directories(root / "Mechanim/States");
            fs::create_directories(root / "Animation");
            ResourceFileinfoManager::SetInstance(&index);
            EditorLink::SubscribeEditorRequests();
        }
        // Takes the pointer back before the index member is destroyed, so that no later test finds
        // an instance that is gone.
        ~AniGraphRequests() override { ResourceFileinfoManager::SetInstance(nullptr); }

        // A new graph, as the front end holds it after OnCreateAniGraph.
        rttr::variant NewGraph()
        {
            EXPECT_TRUE(ecs().Request(Editor_UI::OnCreateAniGraph{}));
            // ModifyData points block at the hub's own data, so the variant is copied out. The
            // variant holds an AnimationGraph pointer, and each copy therefore still refers to the
            // same graph: what a request changes can be seen at once through G(). An empty variant
            // comes back if the slot has no data.
            void* block = nullptr;
            EXPECT_TRUE(ecs().hub.ModifyData(block, 0, Hdl_ANIMGRAPH_VARIANT));
            return block != nullptr ? *static_cast<const rttr::variant*>(block) : rttr::variant();
        }
        static AnimationGraph& G(const rttr::variant& v) { return *v.get_value<AnimationGraph*>(); }
        std::uint32_t Node(const rttr::variant& g, const std::string& name, MathLib::Vector2D at)
        {
            EXPECT_TRUE(ecs().Request(Editor_UI::OnCreateNode{g, name, at}));
            return ecs().Read<std::uint32_t>(Hdl_ANIMGRAPH_NODE);
        }
        std::int64_t Connect(const rttr::variant& g, std::uint32_t from, std::uint32_t to)
        {
            // The request's own result is left unchecked here; the tests compare the returned edge
            // index instead.
            ecs().Request(Editor_UI::OnConnectNodes{g, from, to});
            return ecs().Read<std::int64_t>(Hdl_ANIMGRAPH_EDGE);
        }
        bool SaveState(const rttr::variant& g, const std::string& name, const std::string& clip, bool loop,
                       std::vector<float> timings = {})
        {
            Editor_UI::OnSaveAniStates save;
            save.textureName = "Sheet.sprite";
            save.clipName = clip;
            save.stateName = name;
            save.loop = loop;
            save.graph = g;
            // One list serves for all four kinds of timing, with one value per edge. The default
            // is empty, for tests that are not about timings.
            save.entryWaits = save.exitTimes = save.delays = save.clipStarts = timings;
            return ecs().Request(save);
        }
        // Reads the slot written by node deletion: an 8-byte count at offset 0, then one 4-byte
        // edge index after another. Index k lies at 8 + 4 * k, so the third one is at offset 16.
        // With a count of 0 nothing is read beyond the count.
        std::vector<std::uint32_t> RemovedEdges()
        {
            std::vector<std::uint32_t> removed(ecs().Read<std::uint64_t>(Hdl_ANIMGRAPH_REMOVED_EDGES));
            for (std::size_t k = 0; k < removed.size(); ++k)
                removed[k] = ecs().Read<std::uint32_t>(Hdl_ANIMGRAPH_REMOVED_EDGES, 8 + 4 * k);
            return removed;
        }
        TestSupport::HeadlessCore& ecs() { return assets.ecs; }
        World& world() { return ecs().WorldAt(0); }

        // The declaration order matters. Members are initialised in this order, root is made from
        // assets and index from root; in reverse, assets and its directory are destroyed last.
        TestSupport::AnimationAssets assets;
        fs::path root;
        ResourceFileinfoManager index;
    };

    // Stands for each edge by the number in its first condition, or -1 if its list is empty. Since
    // the tests give every edge a different number, the result shows which edges' lists are left
    // and in what order.
    std::vector<std::int32_t> Marks(const std::vector<std::vector<EdgeCondition>>& lists)
    {
        std::vector<std::int32_t> marks;
        for (const auto& list : lists)
            marks.push_back(list.empty() ? -1 : list[0].GetInt());
        return marks;
    }
}

// Takes a graph the whole way: built by requests, saved, loaded by fresh managers and run by the
// state machine. The order of the requests matters, because nodes must exist before edges, and
// edges and parameters before the criteria that name them.
TEST_F(AniGraphRequests, AGraphBuiltByRequestsSavesReadsBackAndRuns)
{
    for (const char* clip : {"Idle.anim", "Walk.anim", "Jump.anim"})
        assets.AddClip(clip, TestSupport::ClipText(3, true));
    const rttr::variant g = NewGraph();
    ASSERT_TRUE(g.is_type<AnimationGraph*>());
    EXPECT_EQ(G(g).StartingIndex(), 1u);
    EXPECT_EQ(Node(g, "Idle", {0.0f, 0.0f}), 0u);
    EXPECT_EQ(Node(g, "Walk", {100.0f, 0.0f}), 1u);
    EXPECT_EQ(Node(g, "Jump", {0.0f, 100.0f}), 2u);
    EXPECT_TRUE(ecs().Request(Editor_UI::OnAddAniCondType{g, MECHANIM_BOOL, "Walking"}));
    EXPECT_TRUE(ecs().Request(Editor_UI::OnAddAniCondType{g, MECHANIM_FLOAT, "Height"}));
    EXPECT_EQ(Connect(g, 0, 1), 0);
    EXPECT_EQ(Connect(g, 1, 0), 1);
    EXPECT_EQ(Connect(g, 0, 2), 2);
    EXPECT_TRUE(ecs().Request(Editor_UI::OnAddEdgeCriteria{g, 0, IS_TRUE, Bool(true), "Walking"}));
    EXPECT_TRUE(ecs().Request(Editor_UI::OnAddEdgeCriteria{g, 1, IS_FALSE, Bool(false), "Walking"}));
    EXPECT_TRUE(ecs().Request(Editor_UI::OnAddEdgeCriteria{g, 2, GREATER, Float(0.5f), "Height"}));
    // This marks node 2 as reachable from any state. It is kept in a list of its own and adds no
    // edge, so there are still three condition lists below.
    EXPECT_TRUE(ecs().Request(Editor_UI::OnAddAnyStateEdge{g, 2}));
    ASSERT_EQ(G(g).EdgeConditions().size(), 3u) << "one list per edge";
    for (const auto& list : G(g).EdgeConditions())
        EXPECT_EQ(list.size(), 2u) << "one condition per parameter";
    // The second index is the parameter's place in order of addition: Walking is 0 and Height is
    // 1. Edge 2 was given only a Height criterion, so its Walking entry is a filler with NONE.
    EXPECT_EQ(G(g).EdgeConditions()[2][1].comparator, GREATER);
    EXPECT_EQ(G(g).EdgeConditions()[2][0].comparator, NONE);

    EXPECT_TRUE(ecs().Request(Editor_UI::OnClearStatePositions{g}));
    EXPECT_TRUE(SaveState(g, "Idle", "Idle.anim", true, {0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(SaveState(g, "Walk", "Walk.anim", true, {0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(SaveState(g, "Jump", "Jump.anim", true, {0.0f, 0.0f, 0.0f}));
    // The name comes without an extension: the file gets ".animgraph", while the manager keeps the
    // graph under "Hero". The last field is the starting index, which goes from the new graph's 1
    // to 0, as the file read back below shows.
    EXPECT_TRUE(ecs().Request(Editor_UI::OnSaveAniGraph{"Hero", g, 0}));
    ASSERT_TRUE(fs::exists(root / "Mechanim/Hero.animgraph"));
    ASSERT_TRUE(fs::exists(root / "Mechanim/States/Walk.animstate"));
    ASSERT_NE(assets.graphs.GetGraph("Hero"), nullptr) << "held under the name as sent";

    // Separate managers are used so that the values come from the files and not from what the
    // fixture's managers already hold.
    AnimGraphResourceManager graphs;
    AnimStateResourceManager states;
    graphs.Load("Hero", (root / "Mechanim/Hero.animgraph").string().c_str());
    states.Load("Walk.animstate", (root / "Mechanim/States/Walk.animstate").string().c_str());
    const AnimationGraph* read = graphs.GetGraph("Hero");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->StateNames(), G(g).StateNames());
    EXPECT_EQ(read->ParameterNames(), G(g).ParameterNames());
    EXPECT_EQ(read->ParameterTypes(), G(g).ParameterTypes());
    EXPECT_EQ(read->StartingIndex(), 0u);
    EXPECT_EQ(read->Graph().anyStates, std::vector<std::uint32_t>{2});
    ASSERT_EQ(read->Graph().edges.size(), 3u);
    for (std::size_t e = 0; e < 3; ++e)
    {
        EXPECT_EQ(read->Graph().edges[e].from, G(g).Graph().edges[e].from);
        EXPECT_EQ(read->Graph().edges[e].to, G(g).Graph().edges[e].to);
        ASSERT_EQ(read->EdgeConditions()[e].size(), 2u);
        for (std::size_t p = 0; p < 2; ++p)
        {
            EXPECT_EQ(read->EdgeConditions()[e][p].comparator, G(g).EdgeConditions()[e][p].comparator);
            EXPECT_EQ(read->EdgeConditions()[e][p].value, G(g).EdgeConditions()[e][p].value);
        }
    }
    // The positions were cleared before the three states were saved, and the file nevertheless has
    // one for each state.
    EXPECT_EQ(read->NodePositions().size(), 3u);
    ASSERT_NE(states.GetState("Walk.animstate"), nullptr);
    EXPECT_EQ(states.GetState("Walk.animstate")->spriteSheetAnimation, "Walk.anim");
    EXPECT_EQ(states.GetState("Walk.animstate")->exitTimes.size(), 3u);

    // The state machine runs the saved graph through one transition.
    auto system = world().GetSystemManager().GetSystem<MechanimSystem>();
    const Entity hero = world().CreateEntity("Hero", false);
    world().AddComponent(hero, COMPONENT_MECHANIM);
    cMechanim& machine = *world().GetComponentManager().GetComponent<cMechanim>(hero);
    machine.SetAnimationGraph("Hero");
    // Frame advances the time before the system's update. The first update puts the machine into
    // the starting state, node 0.
    assets.Frame(FRAME);
    system->Update();
    EXPECT_EQ(machine.GetStateName(), "Idle");
    machine.SetBool("Walking", true);
    // The transition may take more than one frame, so up to four are allowed. The limit makes a
    // machine that never leaves Idle fail the check below instead of hanging the test.
    for (int i = 0; i < 4 && machine.GetStateName() == "Idle"; ++i)
    {
        assets.Frame(FRAME);
        system->Update();
    }
    EXPECT_EQ(machine.GetStateName(), "Walk");
}

TEST_F(AniGraphRequests, ARunningMachineActsOnAnEditAtItsNextUpdate)
{
    const rttr::variant g = NewGraph();
    Node(g, "Idle", {0.0f, 0.0f});
    Node(g, "Walk", {1.0f, 0.0f});
    ecs().Request(Editor_UI::OnAddAniCondType{g, MECHANIM_BOOL, "Walking"});
    Connect(g, 0, 1);
    ecs().Request(Editor_UI::OnAddEdgeCriteria{g, 0, IS_TRUE, Bool(true), "Walking"});
    ecs().Request(Editor_UI::OnClearStatePositions{g});
    SaveState(g, "Idle", "", true, {0.0f});
    SaveState(g, "Walk", "", true, {0.0f});
    // Here the name already has its extension, and the graph is held under exactly this name,
    // which the later requests and the machine use.
    ASSERT_TRUE(ecs().Request(Editor_UI::OnSaveAniGraph{"Edited.animgraph", g, 0}));
    // The front end goes on editing the manager's own record.
    ASSERT_TRUE(ecs().Request(Editor_UI::OnAppendExistingAniGraph{"Edited.animgraph"}));
    AnimationGraph* held = ecs().Read<AnimationGraph*>(Hdl_ANIMGRAPH);
    ASSERT_EQ(held, assets.graphs.GetGraph("Edited.animgraph"));
    void* block = nullptr;
    ASSERT_TRUE(ecs().hub.ModifyData(block, 0, Hdl_ANIMGRAPH_VARIANT));
    const rttr::variant edited = *static_cast<const rttr::variant*>(block);
    // Both slots lead to the record in the manager, not to a copy. That is what lets the edit
    // below reach the running machine, which looks up its graph by the same name.
    ASSERT_EQ(edited.get_value<AnimationGraph*>(), held);

    auto system = world().GetSystemManager().GetSystem<MechanimSystem>();
    const Entity e = world().CreateEntity("Walker", false);
    world().AddComponent(e, COMPONENT_MECHANIM);
    cMechanim& machine = *world().GetComponentManager().GetComponent<cMechanim>(e);
    machine.SetAnimationGraph("Edited.animgraph");
    // Several frames go by, so that staying in Idle is due to the condition and not to a machine
    // that has only just started.
    for (int i = 0; i < 5; ++i)
    {
        assets.Frame(FRAME);
        system->Update();
    }
    ASSERT_EQ(machine.GetStateName(), "Idle") << "Walking is false";

    // Now the edge asks for Walking to be false, which it is.
    ASSERT_TRUE(ecs().Request(Editor_UI::OnAppendEdgeCriteria{edited, 0, IS_FALSE, Bool(false), "Walking"}));
    // Exactly one frame and one update follow the edit, so a machine still working from the
    // earlier IS_TRUE condition would remain in Idle.
    assets.Frame(FRAME);
    system->Update();
    EXPECT_EQ(machine.GetStateName(), "Walk");
}

TEST_F(AniGraphRequests, DeletingANodeKeepsEveryPerEdgeListPairedWithItsEdge)
{
    const rttr::variant g = NewGraph();
    // The letter's character code serves as x, which gives each node a different position. Nodes
    // at the same position would share a single entry, and the count of positions after the
    // deletion would not match the states.
    for (const char* name : {"A", "B", "C", "D"})
        Node(g, name, {static_cast<float>(name[0]), 0.0f});
    ecs().Request(Editor_UI::OnAddAniCondType{g, MECHANIM_INT, "Mark"});
    // Edges 0, 1 and 3 touch B.
    const std::pair<std::uint32_t, std::uint32_t> edges[] = {{0, 1}, {1, 2}, {2, 0}, {3, 1}, {2, 3}};
    // Each edge carries its own index in its mark, 10 for edge 0 up to 14 for edge 4, so a list
    // that slipped to another edge would be noticed.
    for (std::size_t e = 0; e < 5; ++e)
    {
        ASSERT_EQ(Connect(g, edges[e].first, edges[e].second), static_cast<std::int64_t>(e));
        ecs().Request(Editor_UI::OnAddEdgeCriteria{g, static_cast<std::uint32_t>(e), EQUAL,
                                                   Int(static_cast<std::int32_t>(10 + e)), "Mark"});
    }
    ecs().Request(Editor_UI::OnClearStatePositions{g});
    // Each state's timing for edge e is 100 * state + e.
    for (int s = 0; s < 4; ++s)
    {
        // For C, state 2, this gives 200, 201, 202, 203 and 204.
        std::vector<float> timings;
        for (int e = 0; e < 5; ++e)
            timings.push_back(static_cast<float>(100 * s + e));
        ASSERT_TRUE(SaveState(g, std::string(1, static_cast<char>('A' + s)), "", false, timings));
    }

    EXPECT_TRUE(ecs().Request(Editor_UI::OnDeleteNode{g, 1, "B"}));
    // The request publishes the indices in ascending order, whereas DirectedGraph::RemoveNode
    // returns them in descending order. Code that erases by this list has to start from its end.
    EXPECT_EQ(RemovedEdges(), (std::vector<std::uint32_t>{0, 1, 3})) << "ascending";
    // Edges 2 and 4 survive and become edges 0 and 1, still with their marks 12 and 14.
    EXPECT_EQ(Marks(G(g).EdgeConditions()), (std::vector<std::int32_t>{12, 14}));
    EXPECT_EQ(G(g).StateNames(), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(G(g).NodePositions().size(), 3u);
    EXPECT_EQ(assets.states.GetState("B.animstate"), nullptr);
    for (const auto& [name, s] : {std::pair<const char*, int>{"A", 0}, {"C", 2}, {"D", 3}})
    {
        const AnimState* state = assets.states.GetState(std::string(name) + ".animstate");
        ASSERT_NE(state, nullptr) << name;
        // s is the state's number before the deletion. C keeps entries 2 and 4 of its old list,
        // 202 and 204, although it is now second among the state names.
        const std::vector<float> kept{static_cast<float>(100 * s + 2), static_cast<float>(100 * s + 4)};
        EXPECT_EQ(state->entryWaits, kept) << name;
        EXPECT_EQ(state->exitTimes, kept) << name;
        EXPECT_EQ(state->transitionDelays, kept) << name;
        EXPECT_EQ(state->clipStartTimes, kept) << name;
    }

    // Removing one edge: every state's timings and the conditions follow as well.
    ASSERT_TRUE(ecs().Request(Editor_UI::OnRemoveEdgeCriteria{g, 2, 0}));
    // Ids do not move when a node is deleted, so the edge from 2 to 0 is still C to A. It had
    // become edge 0, and that index is published. What remains is the former edge 4 from C to D,
    // with mark 14 and the timings 304 in D and 4 in A.
    EXPECT_EQ(ecs().Read<std::int64_t>(Hdl_ANIMGRAPH_EDGE), 0);
    EXPECT_EQ(Marks(G(g).EdgeConditions()), (std::vector<std::int32_t>{14}));
    EXPECT_EQ(assets.states.GetState("D.animstate")->exitTimes, (std::vector<float>{304.0f}));
    EXPECT_EQ(assets.states.GetState("A.animstate")->exitTimes, (std::vector<float>{4.0f}));
}

TEST_F(AniGraphRequests, EdgeCasesOfNodesEdgesParametersAndSaves)
{
    const rttr::variant g = NewGraph();
    // Two nodes at one position: two states, one position.
    Node(g, "Idle", {5.0f, 5.0f});
    Node(g, "Walk", {5.0f, 5.0f});
    EXPECT_EQ(G(g).StateNames().size(), 2u);
    EXPECT_EQ(G(g).Graph().nodes.size(), 2u);
    EXPECT_EQ(G(g).NodePositions().size(), 1u);

    // A missing edge: -1.
    EXPECT_FALSE(ecs().Request(Editor_UI::OnGetEdgeID{g, 0, 1}));
    EXPECT_EQ(ecs().Read<std::int64_t>(Hdl_ANIMGRAPH_EDGE), -1);
    EXPECT_EQ(Connect(g, 0, 1), 0);
    EXPECT_EQ(Connect(g, 0, 1), 0) << "an identical edge is reused";
    EXPECT_TRUE(ecs().Request(Editor_UI::OnGetEdgeID{g, 0, 1}));
    EXPECT_EQ(ecs().Read<std::int64_t>(Hdl_ANIMGRAPH_EDGE), 0);

    // Node data: neighbours then outgoing edges.
    EXPECT_TRUE(ecs().Request(Editor_UI::OnGetNodeData{g, 0}));
    // The slot holds two 8-byte counts, for neighbours at offset 0 and for outgoing edges at 8.
    // The 4-byte neighbour ids follow from 16, then the 4-byte edge indices. With one of each this
    // is neighbour 1 at 16, edge 0 at 20 and a size of 16 + 4 + 4 = 24.
    EXPECT_EQ(ecs().Read<std::uint64_t>(Hdl_ANIMGRAPH_NODE_EDGES), 1u);
    EXPECT_EQ(ecs().Read<std::uint64_t>(Hdl_ANIMGRAPH_NODE_EDGES, 8), 1u);
    EXPECT_EQ(ecs().Read<std::uint32_t>(Hdl_ANIMGRAPH_NODE_EDGES, 16), 1u);
    EXPECT_EQ(ecs().Read<std::uint32_t>(Hdl_ANIMGRAPH_NODE_EDGES, 20), 0u);
    EXPECT_EQ(ecs().hub.GetDataSize(Hdl_ANIMGRAPH_NODE_EDGES), 24u);

    // A parameter name already there changes nothing.
    EXPECT_TRUE(ecs().Request(Editor_UI::OnAddAniCondType{g, MECHANIM_INT, "Mood"}));
    // The refused request prints a message; capturing and dropping it keeps it out of the test
    // log.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ecs().Request(Editor_UI::OnAddAniCondType{g, MECHANIM_FLOAT, "Mood"}));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(G(g).ParameterTypes(), std::vector<std::int32_t>{MECHANIM_INT});
    EXPECT_TRUE(ecs().Request(Editor_UI::OnAddEdgeCriteria{g, 0, EQUAL, Int(2), "Mood"}));
    EXPECT_TRUE(ecs().Request(Editor_UI::OnAddAniCondType{g, MECHANIM_BOOL, "Happy"}));
    EXPECT_EQ(G(g).EdgeConditions()[0].size(), 2u) << "a new parameter pads every list";
    EXPECT_TRUE(ecs().Request(Editor_UI::OnAddEdgeCriteria{g, 0, IS_TRUE, Bool(true), "Happy"}));
    EXPECT_EQ(G(g).EdgeConditions().size(), 1u) << "the edge's list is not appended again";
    EXPECT_EQ(G(g).EdgeConditions()[0][0].comparator, EQUAL);
    EXPECT_EQ(G(g).EdgeConditions()[0][1].comparator, IS_TRUE);
    // Removing a parameter also takes its entry out of the edge's condition list. Happy moves from
    // place 1 to place 0, and its IS_TRUE has to move along with it.
    EXPECT_TRUE(ecs().Request(Editor_UI::OnRemoveCondition{g, "Mood"}));
    EXPECT_EQ(G(g).ParameterNames(), std::vector<std::string>{"Happy"});
    EXPECT_EQ(G(g).EdgeConditions()[0].size(), 1u);
    EXPECT_EQ(G(g).EdgeConditions()[0][0].comparator, IS_TRUE);

    // Any-state entries.
    EXPECT_TRUE(ecs().Request(Editor_UI::OnAddAnyStateEdge{g, 1}));
    // Adding the same node again succeeds but leaves a single entry.
    EXPECT_TRUE(ecs().Request(Editor_UI::OnAddAnyStateEdge{g, 1}));
    EXPECT_EQ(G(g).Graph().anyStates, std::vector<std::uint32_t>{1});
    // The request names the old node first and the new one second, the opposite order to
    // DirectedGraph::ReplaceAnyState.
    EXPECT_TRUE(ecs().Request(Editor_UI::OnUpdateAnyStateEdge{g, 1, 0}));
    EXPECT_EQ(G(g).Graph().anyStates, std::vector<std::uint32_t>{0});
    EXPECT_TRUE(ecs().Request(Editor_UI::OnRemoveAnyStateEdge{g, 0}));
    EXPECT_TRUE(G(g).Graph().anyStates.empty());

    // Deleting the last state takes its name and its position.
    const rttr::variant pair = NewGraph();
    Node(pair, "Stand", {0.0f, 0.0f});
    Node(pair, "Run", {9.0f, 9.0f});
    EXPECT_TRUE(ecs().Request(Editor_UI::OnDeleteNode{pair, 1, "Run"}));
    EXPECT_EQ(G(pair).StateNames(), std::vector<std::string>{"Stand"});
    ASSERT_EQ(G(pair).NodePositions().size(), 1u);
    EXPECT_EQ(G(pair).NodePositions()[0].x, 0.0f);
    // A deletion without edges still publishes its answer, a count of 0, so indices from an
    // earlier deletion are not read again.
    EXPECT_EQ(RemovedEdges(), std::vector<std::uint32_t>{});

    // A state's loop flag rewrites its clip's file only when it differs.
    assets.clips.Load("Walk.anim", TestSupport::WriteAsset(root, "Animation/Walk.anim", TestSupport::ClipText(2, true))
                                       .string()
                                       .c_str());
    const fs::path clipFile = root / "Animation/Walk.anim";
    // Setting the file's time an hour back makes any rewrite visible, even on a file system with
    // coarse time stamps.
    fs::last_write_time(clipFile, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto written = fs::last_write_time(clipFile);
    EXPECT_TRUE(SaveState(g, "Walk", "Walk.anim", true));
    EXPECT_EQ(fs::last_write_time(clipFile), written);
    // The flag now differs from the loaded clip's, so both the clip in memory and its file change.
    // The file is read into a fresh object to check it apart from the manager.
    EXPECT_TRUE(SaveState(g, "Walk", "Walk.anim", false));
    EXPECT_FALSE(assets.clips.GetAnimation("Walk.anim")->looping);
    AnimMetaDataType reread;
    ASSERT_TRUE(Serializer::ReadAnimationClipFile(reread, clipFile.string()));
    EXPECT_FALSE(reread.looping);

    // Reset empties the graph but keeps its starting index.
    G(g).SetStartingIndex(1);
    EXPECT_TRUE(ecs().Request(Editor_UI::OnResetAniGraph{g}));
    EXPECT_TRUE(G(g).StateNames().empty());
    EXPECT_TRUE(G(g).Graph().nodes.empty());
    EXPECT_TRUE(G(g).EdgeConditions().empty());
    EXPECT_EQ(G(g).StartingIndex(), 1u);
}

// The request carries only the graph's name. The file is therefore registered with the index as
// well as loaded, and the state to unload is the one that the graph's text names.
TEST_F(AniGraphRequests, DeletingAGraphUnloadsItsStatesAndItsFile)
{
    // Indexed and loaded under its file name, as the loader does.
    const fs::path graphFile = TestSupport::WriteAsset(root, "Mechanim/Gone.animgraph", TestSupport::AnimGraphText({"Idle"}));
    const fs::path stateFile =
        TestSupport::WriteAsset(root, "Mechanim/States/Idle.animstate", TestSupport::AnimStateText("Idle.anim"));
    index.Load("Gone.animgraph", graphFile.string().c_str());
    assets.graphs.Load("Gone.animgraph", graphFile.string().c_str());
    assets.states.Load("Idle.animstate", stateFile.string().c_str());

    EXPECT_TRUE(ecs().Request(Editor_UI::OnDeleteExistingAniGraph{"Gone.animgraph"}));
    EXPECT_EQ(assets.graphs.GetGraph("Gone.animgraph"), nullptr);
    EXPECT_EQ(assets.states.GetState("Idle.animstate"), nullptr);
    EXPECT_FALSE(fs::exists(graphFile));
    EXPECT_TRUE(fs::exists(stateFile)) << "state files stay";
}

// Each refused request has to return false, print exactly one line with the requests' prefix and
// leave graph and files as they were. The graph is copied by value beforehand for the comparison.
TEST_F(AniGraphRequests, BadRequestsChangeNothingAndSayWhy)
{
    const rttr::variant g = NewGraph();
    Node(g, "Idle", {0.0f, 0.0f});
    Node(g, "Walk", {1.0f, 0.0f});
    ecs().Request(Editor_UI::OnAddAniCondType{g, MECHANIM_BOOL, "Walking"});
    Connect(g, 0, 1);
    const AnimationGraph before = G(g);
    int number = 0;
    const rttr::variant wrongType(&number);
    // This variant has the right type but a null pointer, unlike wrongType, which points to an
    // int. The two need separate checks before the graph is used.
    const rttr::variant nullGraph(static_cast<AnimationGraph*>(nullptr));
    // The braces stand for the end iterator. The count starts at the temporary directory, one
    // level above Assets, so a file written beside the asset tree would be counted too.
    const auto filesBefore = std::distance(fs::recursive_directory_iterator(assets.dir.Path()), {});

    struct Case
    {
        const char* name;
        bool published;
    };
    testing::internal::CaptureStdout();
    // The requests run while the array is being initialised, in the order listed, and so all fall
    // between the start and the end of the capture.
    const Case cases[] = {
        {"another type", ecs().Request(Editor_UI::OnCreateNode{wrongType, "X", {}})},
        {"null graph", ecs().Request(Editor_UI::OnResetAniGraph{nullGraph})},
        {"empty variant", ecs().Request(Editor_UI::OnClearStatePositions{})},
        {"connect from no node", ecs().Request(Editor_UI::OnConnectNodes{g, 7, 0})},
        {"connect to no node", ecs().Request(Editor_UI::OnConnectNodes{g, 0, 7})},
        {"delete no node", ecs().Request(Editor_UI::OnDeleteNode{g, 7, "Idle"})},
        {"data of no node", ecs().Request(Editor_UI::OnGetNodeData{g, 7})},
        {"any state of no node", ecs().Request(Editor_UI::OnAddAnyStateEdge{g, 7})},
        {"condition on no edge", ecs().Request(Editor_UI::OnAddEdgeCriteria{g, 5, IS_TRUE, Bool(true), "Walking"})},
        {"condition on no parameter", ecs().Request(Editor_UI::OnAddEdgeCriteria{g, 0, IS_TRUE, Bool(true), "Nope"})},
        {"append on no list", ecs().Request(Editor_UI::OnAppendEdgeCriteria{g, 5, IS_TRUE, Bool(true), "Walking"})},
        {"remove no parameter", ecs().Request(Editor_UI::OnRemoveCondition{g, "Nope"})},
        {"parameter of no type", ecs().Request(Editor_UI::OnAddAniCondType{g, 9, "Odd"})},
        {"save up", ecs().Request(Editor_UI::OnSaveAniGraph{"../x", g, 0})},
        {"save down", ecs().Request(Editor_UI::OnSaveAniGraph{"a/b", g, 0})},
        {"save hidden", ecs().Request(Editor_UI::OnSaveAniGraph{".x", g, 0})},
        {"state up", SaveState(g, "../x", "", false)},
        {"state down", SaveState(g, "a/b", "", false)},
        {"state hidden", SaveState(g, ".x", "", false)},
        {"delete no graph", ecs().Request(Editor_UI::OnDeleteExistingAniGraph{"Nope.animgraph"})},
        {"open no graph", ecs().Request(Editor_UI::OnAppendExistingAniGraph{"Nope.animgraph"})},
    };
    const std::string out = testing::internal::GetCapturedStdout();
    for (const Case& c : cases)
        EXPECT_FALSE(c.published) << c.name;
    // The expected count comes from the array, so a new case needs no number changed, but it must
    // print one line of its own.
    EXPECT_EQ(TestSupport::CountLines(out, "[AniGraphRequests]: "), static_cast<int>(std::size(cases))) << out;

    EXPECT_EQ(G(g).StateNames(), before.StateNames());
    EXPECT_EQ(G(g).ParameterNames(), before.ParameterNames());
    EXPECT_EQ(G(g).Graph().edges.size(), before.Graph().edges.size());
    EXPECT_EQ(G(g).EdgeConditions().size(), before.EdgeConditions().size());
    EXPECT_EQ(G(g).NodePositions().size(), before.NodePositions().size());
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(assets.dir.Path()), {}), filesBefore);
}
