/*
 * Carries out the editor front end's requests on animation graphs. A handler takes its graph from
 * the event's variant or finds it by name, checks ids and names before it touches anything, edits
 * through AnimationGraph::Change and writes any answer to a hub handle. Condition lists in the
 * graph and timing lists in the state records are indexed by edge position, so removing an edge
 * must remove the same position from all of them. Within a condition list the position is the
 * parameter's index. SubscribeAniGraphEvents connects the handlers to the global bus.
 */
#include "EditorHub/AniGraphRequests.h"

#include "Architecture/ECS/EventHandlerMap.h"
#include "Debug/Diagnostics.h"
#include "EditorHub/AssetRequests.h"
#include "EditorHub/EditorHub.h"
#include "Managers/ResourceManager/AnimationResourceManagers.h"
#include "WinFramework/Log.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace EditorLink
{
    namespace
    {
        constexpr const char* SOURCE = "AniGraphRequests";
        constexpr std::uint8_t WRITER_TAG = 1;
        constexpr const char* GRAPH_FOLDER = "Mechanim/";
        constexpr const char* STATE_FOLDER = "Mechanim/States/";
        constexpr const char* GRAPH_EXTENSION = ".animgraph";
        constexpr const char* STATE_EXTENSION = ".animstate";

        // Graphs the front end made: nothing else owns them, so they live for the run.
        std::vector<std::unique_ptr<AnimationGraph>>& CreatedGraphs()
        {
            // The vector owns pointers, not graphs, so when it grows the graphs stay where they
            // are and the addresses handed to the front end remain valid.
            static std::vector<std::unique_ptr<AnimationGraph>> graphs;
            return graphs;
        }

        // The result is false in every case, so callers can write "return Refuse(...)" or put it
        // behind ||. Call it before the first change, because the message says that nothing was
        // changed.
        bool Refuse(const std::string& message)
        {
            Debug::Diagnostic(SOURCE, message + "; nothing was changed.");
            return false;
        }

        // The graph the request's variant holds; null (reported) otherwise.
        AnimationGraph* GraphOf(const rttr::variant& graph, const char* request)
        {
            // The type is tested before the value is taken out. A variant holding a null graph
            // pointer ends in the same report as one of another type.
            AnimationGraph* held = graph.is_type<AnimationGraph*>() ? graph.get_value<AnimationGraph*>() : nullptr;
            if (held == nullptr)
                Refuse(std::string(request) + ": the request holds no animation graph");
            return held;
        }

        bool HasNode(const AnimationGraph& graph, std::uint32_t id)
        {
            return graph.Graph().IndexOfNode(id) < graph.Graph().nodes.size();
        }

        bool CheckNode(const AnimationGraph& graph, std::uint32_t id, const char* request)
        {
            // Refuse runs only when the node is missing, so an existing node passes without a
            // message.
            return HasNode(graph, id) || Refuse(std::string(request) + ": the graph has no node " + std::to_string(id));
        }

        // The parameter's index; false when the graph has none of that name.
        bool FindParameter(const AnimationGraph& graph, const std::string& name, std::size_t& index)
        {
            const auto& names = graph.ParameterNames();
            // A miss leaves index equal to the number of names, which is no valid position; use it
            // only after a true result.
            index = static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
            return index < names.size();
        }

        // The same key serves the state manager and the file name: state "Idle" is kept as
        // "Idle.animstate".
        std::string StateKey(const std::string& stateName) { return stateName + STATE_EXTENSION; }

        AnimState* StateRecord(const std::string& stateName)
        {
            AnimStateResourceManager* states = AnimStateResourceManager::Get();
            // A missing manager looks the same to callers as a missing state: both give null.
            return states != nullptr ? states->GetState(StateKey(stateName)) : nullptr;
        }

        // The state record of the node's state name, or null.
        AnimState* StateOfNode(const AnimationGraph& graph, std::uint32_t node)
        {
            return node < graph.StateNames().size() ? StateRecord(graph.StateNames()[node]) : nullptr;
        }

        // Applies one change to all four timing lists of a state. They share the edge index, so
        // resizing or erasing in just some of them would pair an edge with another edge's timing.
        template <typename F>
        void ForEachTimingList(AnimState& state, F&& apply)
        {
            for (std::vector<float>* list : {&state.entryWaits, &state.exitTimes, &state.transitionDelays,
                                              &state.clipStartTimes})
                apply(*list);
        }

        // Every state of the graph drops the timings of the removed edges, so that its timing
        // lists stay indexed like the edge list. removed is descending.
        void EraseEdgeTimings(const AnimationGraph& graph, const std::vector<std::int64_t>& removed)
        {
            for (const std::string& name : graph.StateNames())
                if (AnimState* state = StateRecord(name))
                    ForEachTimingList(*state, [&removed](std::vector<float>& list) {
                        // With removed {5, 2}, entry 5 goes first, so entry 2 is still where the
                        // graph had it. A list too short to hold an entry is left as it is.
                        for (const std::int64_t e : removed)
                            if (static_cast<std::size_t>(e) < list.size())
                                list.erase(list.begin() + static_cast<std::ptrdiff_t>(e));
                    });
        }

        // Handle 55 = a variant holding graph (the bytes of the variant, read in this process).
        bool WriteGraphVariant(AnimationGraph* graph)
        {
            EditorHub* hub = EditorHub::Get();
            const rttr::variant held(graph);
            return hub != nullptr &&
                   hub->WriteData(&held, sizeof held, sizeof held, Hdl_ANIMGRAPH_VARIANT, WRITER_TAG) != nullptr;
        }

        // The index travels as a signed 64-bit value, so that -1 can tell the front end that there
        // is no such edge.
        bool WriteEdgeIndex(std::int64_t index)
        {
            EditorHub* hub = EditorHub::Get();
            return hub != nullptr && hub->WriteData(&index, sizeof index, sizeof index, Hdl_ANIMGRAPH_EDGE, WRITER_TAG);
        }

        // count at offset 0, then one 32-bit value per entry.
        template <typename T>
        bool WriteCountedList(EditorHubHandle handle, const std::vector<T>& values)
        {
            EditorHub* hub = EditorHub::Get();
            if (hub == nullptr)
                return false;
            const std::uint64_t count = values.size();
            // The first write asks for room for the whole list, so the entries appended below fit.
            // Three values need 8 + 12 = 20 bytes, with the entries at offsets 8, 12 and 16.
            if (hub->WriteData(&count, sizeof count, sizeof count + 4 * count, handle, WRITER_TAG) == nullptr)
                return false;
            for (std::size_t k = 0; k < values.size(); ++k)
            {
                const auto value = static_cast<std::uint32_t>(values[k]);
                hub->AppendData(&value, sizeof value, sizeof count + 4 * k, handle);
            }
            return true;
        }

        EdgeCondition ConditionOf(const Editor_UI::EdgeCriteriaRequest& request)
        {
            EdgeCondition condition;
            // EdgeCondition derives from MechanimParameter; the cast assigns just that base part
            // from the request, and the comparator is set separately.
            static_cast<MechanimParameter&>(condition) = request.value;
            condition.comparator = request.comparator;
            return condition;
        }
    }

    bool OnCreateAniGraph(std::int32_t, Editor_UI::OnCreateAniGraph*)
    {
        // The graph is not entered in the resource manager here. It gets a name there only when
        // OnSaveAniGraph has written it to a file and loaded that file.
        CreatedGraphs().push_back(std::make_unique<AnimationGraph>());
        AnimationGraph* graph = CreatedGraphs().back().get();
        graph->SetStartingIndex(1);
        return WriteGraphVariant(graph);
    }

    bool OnAppendExistingAniGraph(std::int32_t, Editor_UI::OnAppendExistingAniGraph* event)
    {
        AnimGraphResourceManager* graphs = AnimGraphResourceManager::Get();
        AnimationGraph* graph = graphs != nullptr ? graphs->GetGraph(event->name) : nullptr;
        EditorHub* hub = EditorHub::Get();
        if (graph == nullptr || hub == nullptr)
            return Refuse("No animation graph \"" + event->name + "\" to open");
        // Two answers go out, the variant for later requests and the plain pointer. The pointer is
        // written only if the variant was.
        return WriteGraphVariant(graph) &&
               hub->WriteData(&graph, sizeof graph, sizeof graph, Hdl_ANIMGRAPH, WRITER_TAG) != nullptr;
    }

    bool OnDeleteExistingAniGraph(std::int32_t, Editor_UI::OnDeleteExistingAniGraph* event)
    {
        AnimGraphResourceManager* graphs = AnimGraphResourceManager::Get();
        AnimationGraph* graph = graphs != nullptr ? graphs->GetGraph(event->name) : nullptr;
        if (graph == nullptr)
            return Refuse("No animation graph \"" + event->name + "\" to delete");
        // The states go first because their names are read from the graph, which must not be
        // unloaded until the loop is done.
        if (AnimStateResourceManager* states = AnimStateResourceManager::Get())
            for (const std::string& state : graph->StateNames())
                states->Unload(StateKey(state).c_str());
        graphs->Unload(event->name.c_str());
        return true;
    }

    bool OnResetAniGraph(std::int32_t, Editor_UI::OnResetAniGraph* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Reset");
        if (graph == nullptr)
            return false;
        // Empties the contents but keeps the object, so the pointer the front end holds still
        // names a usable graph. Names, types, conditions and edges go in one Change, since their
        // indices refer to each other.
        graph->Change([](AnimationGraph::Contents& c) {
            c.stateNames.clear();
            c.parameterNames.clear();
            c.parameterTypes.clear();
            c.edgeConditions.clear();
            c.nodePositions.clear();
            c.graph.Clear();
        });
        return true;
    }

    bool OnSaveAniGraph(std::int32_t, Editor_UI::OnSaveAniGraph* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Save");
        AnimGraphResourceManager* graphs = AnimGraphResourceManager::Get();
        // The name is checked before it becomes part of a file path and before the graph is
        // changed.
        if (graph == nullptr || graphs == nullptr || !IsPlainRequestName(event->name, SOURCE, "The graph save"))
            return false;
        // Set before writing so that the file gets the new starting index.
        graph->SetStartingIndex(event->startingIndex);
        const bool held = graphs->GetGraph(event->name) != nullptr;
        std::string file = GRAPH_FOLDER + event->name;
        // A name the manager already holds may carry the extension itself: "Hero.animgraph" stays
        // "Mechanim/Hero.animgraph". A new name "Hero" gets the extension added and leads to the
        // same file.
        if (!held || event->name.find(GRAPH_EXTENSION) == std::string::npos)
            file += GRAPH_EXTENSION;
        // The writer renames "Any State" states in the record as in the file.
        const std::string path = Serializer::WriteAnimGraphFile(*graph, file, event->name);
        // An empty path means that the write failed. Stopping here leaves the manager's entry as
        // it was.
        if (path.empty())
            return false;
        // An existing entry is handed the edited graph directly; a new name is loaded from the
        // file just written.
        if (held)
            graphs->SwapGraph(event->name, *graph);
        else
            graphs->Load(event->name.c_str(), path.c_str());
        return true;
    }

    bool OnCreateNode(std::int32_t, Editor_UI::OnCreateNode* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Create node");
        EditorHub* hub = EditorHub::Get();
        // The hub is checked before the edit, because without it the new node's id could not be
        // handed back.
        if (graph == nullptr || hub == nullptr)
            return false;
        std::uint32_t id = 0;
        const MathLib::Vector2D position = event->position;
        graph->Change([&](AnimationGraph::Contents& c) {
            c.stateNames.push_back(event->stateName);
            // The graph picks the id, the lowest free one: with nodes 0, 1 and 3 it is 2. The
            // front end learns it from the hub handle written below.
            id = c.graph.AddNode();
            const bool known = std::any_of(c.nodePositions.begin(), c.nodePositions.end(), [&](const MathLib::Vector2D& p) {
                return p.x == position.x && p.y == position.y;
            });
            if (!known)
                c.nodePositions.push_back(position);
        });
        Log("Node Editor", 0, "AniGraph.dirgraphRelationship.AddNode()");
        return hub->WriteData(&id, sizeof id, sizeof id, Hdl_ANIMGRAPH_NODE, WRITER_TAG) != nullptr;
    }

    bool OnDeleteNode(std::int32_t, Editor_UI::OnDeleteNode* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Delete node");
        if (graph == nullptr || !CheckNode(*graph, event->node, "Delete node"))
            return false;
        std::vector<std::int64_t> removed; // descending, as the graph gives them
        graph->Change([&](AnimationGraph::Contents& c) {
            removed = c.graph.RemoveNode(event->node);
            // Descending order keeps the remaining positions valid: for {4, 1}, erasing 4 does not
            // move 1. The bound test is needed because an edge has a condition list only once one
            // has been added for it or for a later edge.
            for (const std::int64_t e : removed)
                if (static_cast<std::size_t>(e) < c.edgeConditions.size())
                    c.edgeConditions.erase(c.edgeConditions.begin() + static_cast<std::ptrdiff_t>(e));
        });
        // Must come before the state name is erased below. The states are found through the
        // graph's names, so afterwards the deleted node's own state would be missed.
        EraseEdgeTimings(*graph, removed);
        // The front end gets the indices in ascending order, hence the reverse iterators. The
        // result is not tested, because the edges are already gone and the rest of the deletion
        // has to follow.
        WriteCountedList(Hdl_ANIMGRAPH_REMOVED_EDGES, std::vector<std::int64_t>(removed.rbegin(), removed.rend()));
        graph->Change([&](AnimationGraph::Contents& c) {
            const auto found = std::find(c.stateNames.begin(), c.stateNames.end(), event->stateName);
            if (found == c.stateNames.end())
                return;
            // The position is taken before the erase, which invalidates found, and is then used
            // for the matching entry in nodePositions.
            const auto at = found - c.stateNames.begin();
            c.stateNames.erase(found);
            if (static_cast<std::size_t>(at) < c.nodePositions.size())
                c.nodePositions.erase(c.nodePositions.begin() + at);
        });
        if (AnimStateResourceManager* states = AnimStateResourceManager::Get())
            states->Unload(StateKey(event->stateName).c_str());
        return true;
    }

    bool OnConnectNodes(std::int32_t, Editor_UI::OnConnectNodes* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Connect");
        // Both ends are checked first because AddEdge answers an unknown node with 0, which would
        // look like the valid edge 0.
        if (graph == nullptr || !CheckNode(*graph, event->from, "Connect") || !CheckNode(*graph, event->to, "Connect"))
            return false;
        std::int64_t edge = -1;
        graph->Change([&](AnimationGraph::Contents& c) { edge = c.graph.AddEdge(event->from, event->to); });
        // As long as the edge list: the timings are read by edge index.
        if (AnimState* state = StateOfNode(*graph, event->from))
        {
            // Read after AddEdge, so the new edge is counted: the fourth edge brings shorter lists
            // to 4 entries, the added ones 0. Longer lists are not cut.
            const std::size_t edges = graph->Graph().edges.size();
            ForEachTimingList(*state, [edges](std::vector<float>& list) {
                if (list.size() < edges)
                    list.resize(edges, 0.0f);
            });
        }
        // The index is written before it is tested, so the front end also receives a -1. An edge
        // that already existed counts as success and gives its old index.
        return WriteEdgeIndex(edge) && edge >= 0;
    }

    bool OnGetEdgeID(std::int32_t, Editor_UI::OnGetEdgeID* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Edge look-up");
        if (graph == nullptr)
            return false;
        // A plain look-up that changes nothing. A missing edge still writes -1 to the handle and
        // then makes the request fail.
        const std::int64_t edge = graph->Graph().FindEdge(event->from, event->to);
        return WriteEdgeIndex(edge) && edge >= 0;
    }

    bool OnRemoveEdgeCriteria(std::int32_t, Editor_UI::OnRemoveEdgeCriteria* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Remove edge");
        if (graph == nullptr)
            return false;
        // Looked up before the edit, since conditions and timings are erased by this position.
        // RemoveEdge takes the first match as FindEdge does, so both mean the same edge.
        const std::int64_t edge = graph->Graph().FindEdge(event->from, event->to);
        if (edge >= 0)
        {
            graph->Change([&](AnimationGraph::Contents& c) {
                // Removing edge 1 of 4 drops condition list 1, and lists 2 and 3 become 1 and 2,
                // just as the edges do. An edge without a list needs no erase.
                if (static_cast<std::size_t>(edge) < c.edgeConditions.size())
                    c.edgeConditions.erase(c.edgeConditions.begin() + static_cast<std::ptrdiff_t>(edge));
                c.graph.RemoveEdge(event->from, event->to);
            });
            // Every state's timings, not only the source's: later edges all move down by one.
            EraseEdgeTimings(*graph, {edge});
        }
        return WriteEdgeIndex(edge) && edge >= 0;
    }

    bool OnGetNodeData(std::int32_t, Editor_UI::OnGetNodeData* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Node data");
        EditorHub* hub = EditorHub::Get();
        if (graph == nullptr || hub == nullptr || !CheckNode(*graph, event->node, "Node data"))
            return false;
        const std::vector<std::uint32_t> neighbours = graph->Graph().GetNeighbours(event->node);
        const std::vector<std::int64_t> outgoing = graph->Graph().GetOutgoingEdges(event->node);
        // The answer is two 64-bit counts, then the neighbour ids, then the outgoing edge indices
        // as 32-bit values. The reader needs both counts to find where the second group starts.
        const std::uint64_t counts[2] = {neighbours.size(), outgoing.size()};
        std::vector<std::uint32_t> values(neighbours.begin(), neighbours.end());
        for (const std::int64_t e : outgoing)
            values.push_back(static_cast<std::uint32_t>(e));
        // Two neighbours and two edges need 16 + 4 * 4 = 32 bytes. The full size is given with the
        // first write so that the append at offset 16 fits.
        const std::uint64_t capacity = sizeof counts + 4 * values.size();
        if (hub->WriteData(counts, sizeof counts, capacity, Hdl_ANIMGRAPH_NODE_EDGES, WRITER_TAG) == nullptr)
            return false;
        // A node without outgoing edges has nothing to append, and the two zero counts are its
        // complete answer.
        return values.empty() ||
               hub->AppendData(values.data(), 4 * values.size(), sizeof counts, Hdl_ANIMGRAPH_NODE_EDGES);
    }

    bool OnGetAniStateData(std::int32_t, Editor_UI::OnGetAniStateData* event)
    {
        EditorHub* hub = EditorHub::Get();
        // The graph only has to be present in the request. The state itself is found by name in
        // the state manager.
        if (GraphOf(event->graph, "State data") == nullptr || hub == nullptr)
            return false;
        AnimState* state = StateRecord(event->stateName);
        // The pointer's own value is written, not the record. A null is written too, so the handle
        // doesn't keep an earlier state's pointer, and the request then fails.
        return hub->WriteData(&state, sizeof state, sizeof state, Hdl_ANIMSTATE, WRITER_TAG) != nullptr && state != nullptr;
    }

    bool OnAddAniCondType(std::int32_t, Editor_UI::OnAddAniCondType* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Add parameter");
        if (graph == nullptr)
            return false;
        std::size_t index = 0;
        if (FindParameter(*graph, event->name, index))
            return Refuse("The graph has a parameter \"" + event->name + "\" already");
        // Checked before the edit, so an unknown type never enters the parameter lists.
        if (!MechanimParameter::IsKnownType(event->type))
            return Refuse("Parameter type " + std::to_string(event->type) + " is not known");
        // Name and type are appended together and so share an index. A condition list that covered
        // the 2 old parameters gets a default third entry, which keeps entry k belonging to
        // parameter k.
        graph->Change([&](AnimationGraph::Contents& c) {
            c.parameterTypes.push_back(event->type);
            c.parameterNames.push_back(event->name);
            const std::size_t count = c.parameterNames.size();
            for (std::vector<EdgeCondition>& list : c.edgeConditions)
                if (list.size() != count)
                    list.emplace_back();
        });
        return true;
    }

    bool OnRemoveCondition(std::int32_t, Editor_UI::OnRemoveCondition* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Remove parameter");
        std::size_t k = 0;
        if (graph == nullptr)
            return false;
        if (!FindParameter(*graph, event->name, k))
            return Refuse("The graph has no parameter \"" + event->name + "\"");
        // Position k goes from the names, the types and every condition list that reaches it.
        // Removing B from A, B, C moves C from 2 to 1 everywhere, so its conditions still belong
        // to it.
        graph->Change([k](AnimationGraph::Contents& c) {
            c.parameterNames.erase(c.parameterNames.begin() + static_cast<std::ptrdiff_t>(k));
            if (k < c.parameterTypes.size())
                c.parameterTypes.erase(c.parameterTypes.begin() + static_cast<std::ptrdiff_t>(k));
            for (std::vector<EdgeCondition>& list : c.edgeConditions)
                if (k < list.size())
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
        });
        return true;
    }

    namespace
    {
        bool AddEdgeCriteria(const Editor_UI::EdgeCriteriaRequest& request)
        {
            AnimationGraph* graph = GraphOf(request.graph, "Add condition");
            std::size_t k = 0;
            if (graph == nullptr)
                return false;
            // Tested against the edges and not the condition lists, because the edge's list may
            // not exist yet and is made below.
            if (request.edge >= graph->Graph().edges.size())
                return Refuse("Add condition: the graph has no edge " + std::to_string(request.edge));
            if (!FindParameter(*graph, request.name, k))
                return Refuse("Add condition: the graph has no parameter \"" + request.name + "\"");
            const EdgeCondition condition = ConditionOf(request);
            graph->Change([&](AnimationGraph::Contents& c) {
                const std::size_t e = request.edge;
                const std::size_t count = c.parameterNames.size();
                // A list for the edge only when it has none yet: the lists stay one per edge.
                while (c.edgeConditions.size() <= e)
                    c.edgeConditions.emplace_back();
                for (std::size_t l = 0; l < c.edgeConditions.size(); ++l)
                    if (l != e && c.edgeConditions[l].size() != count)
                        c.edgeConditions[l].emplace_back();
                std::vector<EdgeCondition>& list = c.edgeConditions[e];
                // An empty list is built in parameter order: for 3 parameters and k = 1 it becomes
                // default, condition, default. In a list that is already complete only entry k is
                // replaced.
                for (std::size_t g = 0; g < count; ++g)
                {
                    if (g != k)
                    {
                        if (list.size() != count)
                            list.emplace_back();
                    }
                    else if (list.size() == count)
                        list[g] = condition;
                    else
                        list.push_back(condition);
                }
            });
            return true;
        }
    }

    bool OnAddEdgeCriteria(std::int32_t, Editor_UI::OnAddEdgeCriteria* event)
    {
        return AddEdgeCriteria(*event);
    }

    bool OnAppendEdgeCriteria(std::int32_t, Editor_UI::OnAppendEdgeCriteria* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Append condition");
        std::size_t k = 0;
        if (graph == nullptr)
            return false;
        if (!FindParameter(*graph, event->name, k))
            return Refuse("Append condition: the graph has no parameter \"" + event->name + "\"");
        // Unlike adding a condition, this request needs a list that exists already; it creates
        // none.
        if (event->edge >= graph->EdgeConditions().size())
            return Refuse("Append condition: edge " + std::to_string(event->edge) + " has no condition list");
        const EdgeCondition condition = ConditionOf(*event);
        graph->Change([&](AnimationGraph::Contents& c) {
            std::vector<EdgeCondition>& list = c.edgeConditions[event->edge];
            // Grows the list just far enough for entry k. With 1 entry and k = 3 it gets 4, and
            // entries 1 and 2 are defaults. An entry already at k is overwritten.
            if (list.size() <= k)
                list.resize(k + 1);
            list[k] = condition;
        });
        return true;
    }

    bool OnAddAnyStateEdge(std::int32_t, Editor_UI::OnAddAnyStateEdge* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Add any-state edge");
        if (graph == nullptr || !CheckNode(*graph, event->node, "Add any-state edge"))
            return false;
        // Asking again for a node that is already listed adds nothing and still succeeds.
        graph->Change([&](AnimationGraph::Contents& c) { c.graph.AddAnyState(event->node); });
        return true;
    }

    bool OnRemoveAnyStateEdge(std::int32_t, Editor_UI::OnRemoveAnyStateEdge* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Remove any-state edge");
        if (graph == nullptr)
            return false;
        const auto& any = graph->Graph().anyStates;
        // RemoveAnyState ignores an absent id, so the test here is what lets the front end hear of
        // it. The node itself need not exist any more, because RemoveNode leaves this list alone.
        if (std::find(any.begin(), any.end(), event->node) == any.end())
            return Refuse("Remove any-state edge: node " + std::to_string(event->node) + " has none");
        graph->Change([&](AnimationGraph::Contents& c) { c.graph.RemoveAnyState(event->node); });
        return true;
    }

    bool OnUpdateAnyStateEdge(std::int32_t, Editor_UI::OnUpdateAnyStateEdge* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Update any-state edge");
        // Only the new id has to name a node. The old one needs just an entry in the list, so an
        // entry whose node was deleted can be pointed elsewhere.
        if (graph == nullptr || !CheckNode(*graph, event->newNode, "Update any-state edge"))
            return false;
        const auto& any = graph->Graph().anyStates;
        if (std::find(any.begin(), any.end(), event->oldNode) == any.end())
            return Refuse("Update any-state edge: node " + std::to_string(event->oldNode) + " has none");
        graph->Change([&](AnimationGraph::Contents& c) { c.graph.ReplaceAnyState(event->newNode, event->oldNode); });
        return true;
    }

    bool OnClearStatePositions(std::int32_t, Editor_UI::OnClearStatePositions* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "Clear positions");
        if (graph == nullptr)
            return false;
        // OnSaveAniStates appends a position at each call, so clearing first lets a round of state
        // saves build the list anew instead of lengthening it.
        graph->Change([](AnimationGraph::Contents& c) { c.nodePositions.clear(); });
        return true;
    }

    bool OnSaveAniStates(std::int32_t, Editor_UI::OnSaveAniStates* event)
    {
        AnimationGraph* graph = GraphOf(event->graph, "State save");
        AnimStateResourceManager* states = AnimStateResourceManager::Get();
        if (graph == nullptr || states == nullptr ||
            !IsPlainRequestName(StateKey(event->stateName), SOURCE, "The state save"))
            return false;
        graph->Change([&](AnimationGraph::Contents& c) { c.nodePositions.push_back(event->position); });
        // A temporary record, used to write the file. The manager then loads that file, so its
        // state comes from what was saved.
        AnimState state;
        state.spriteSheetTexture = event->textureName;
        state.spriteSheetAnimation = event->clipName;
        state.audioClip = event->audioClipName;
        state.entryWaits = event->entryWaits;
        state.exitTimes = event->exitTimes;
        state.transitionDelays = event->delays;
        state.clipStartTimes = event->clipStarts;
        state.loop = event->loop;
        state.finishPlaying = event->finishPlaying;
        state.timelines = event->timelines;
        const std::string path = Serializer::WriteAnimStateFile(state, STATE_FOLDER + StateKey(event->stateName));
        // When the write fails the manager is not asked to load, so it keeps the state it had.
        if (path.empty())
            return false;
        states->Load(StateKey(event->stateName).c_str(), path.c_str());

        AnimationMetaDataResourceManager* clips = AnimationMetaDataResourceManager::Get();
        AnimMetaDataType* clip = clips != nullptr ? clips->GetAnimation(event->clipName) : nullptr;
        // The clip file is rewritten only when the loop flag differs. A missing clip or a name
        // that is not plain skips this step, and the request still succeeds because the state has
        // been saved.
        if (clip != nullptr && clip->looping != event->loop &&
            IsPlainRequestName(event->clipName, SOURCE, "The clip rewrite"))
        {
            clip->looping = event->loop;
            // The state is already saved and loaded here, so false means only that the clip's file
            // could not be written.
            return !Serializer::WriteAnimationClipFile(*clip, event->clipName).empty();
        }
        return true;
    }

    void SubscribeAniGraphEvents()
    {
        EventHandlerMap* bus = EventHandlerMap::GetGlobal();
        // The global bus must exist before this call. Without it nothing is subscribed and no
        // message is given, so the requests would not reach these handlers.
        if (bus == nullptr)
            return;
        // Each handler is tied to its event type here; a new request needs its own line, or its
        // handler is not called through the bus.
        bus->Subscribe<Editor_UI::OnCreateNode>(&OnCreateNode, 0);
        bus->Subscribe<Editor_UI::OnConnectNodes>(&OnConnectNodes, 0);
        bus->Subscribe<Editor_UI::OnCreateAniGraph>(&OnCreateAniGraph, 0);
        bus->Subscribe<Editor_UI::OnAppendExistingAniGraph>(&OnAppendExistingAniGraph, 0);
        bus->Subscribe<Editor_UI::OnDeleteExistingAniGraph>(&OnDeleteExistingAniGraph, 0);
        bus->Subscribe<Editor_UI::OnAddAniCondType>(&OnAddAniCondType, 0);
        bus->Subscribe<Editor_UI::OnAddEdgeCriteria>(&OnAddEdgeCriteria, 0);
        bus->Subscribe<Editor_UI::OnSaveAniStates>(&OnSaveAniStates, 0);
        bus->Subscribe<Editor_UI::OnSaveAniGraph>(&OnSaveAniGraph, 0);
        bus->Subscribe<Editor_UI::OnAppendEdgeCriteria>(&OnAppendEdgeCriteria, 0);
        bus->Subscribe<Editor_UI::OnResetAniGraph>(&OnResetAniGraph, 0);
        bus->Subscribe<Editor_UI::OnGetEdgeID>(&OnGetEdgeID, 0);
        bus->Subscribe<Editor_UI::OnRemoveEdgeCriteria>(&OnRemoveEdgeCriteria, 0);
        bus->Subscribe<Editor_UI::OnRemoveCondition>(&OnRemoveCondition, 0);
        bus->Subscribe<Editor_UI::OnGetNodeData>(&OnGetNodeData, 0);
        bus->Subscribe<Editor_UI::OnGetAniStateData>(&OnGetAniStateData, 0);
        bus->Subscribe<Editor_UI::OnDeleteNode>(&OnDeleteNode, 0);
        bus->Subscribe<Editor_UI::OnClearStatePositions>(&OnClearStatePositions, 0);
        bus->Subscribe<Editor_UI::OnRemoveAnyStateEdge>(&OnRemoveAnyStateEdge, 0);
        bus->Subscribe<Editor_UI::OnAddAnyStateEdge>(&OnAddAnyStateEdge, 0);
        bus->Subscribe<Editor_UI::OnUpdateAnyStateEdge>(&OnUpdateAnyStateEdge, 0);
    }
}
