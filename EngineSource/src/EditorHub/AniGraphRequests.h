#pragma once
// Handlers of the editor's animation-graph requests: graphs and their states built node by
// node, saved with their ".animstate" files and deleted. Graphs change only through
// AnimationGraph::Change, so a machine running an edited graph acts on the edit at its next
// update. Every per-edge list (condition lists, every state's four timing lists) follows the
// edge indices when edges go.

#include "EditorHub/EditorEvents.h"

#include <cstdint>

namespace EditorLink
{
    // Each returns whether it was carried out: false, with a diagnostic and nothing changed, for
    // a variant that holds no AnimationGraph*, a node id, edge index or parameter the graph does
    // not have, a name that is not plain for a file-writing request, or a record the managers do
    // not hold.

    // A new empty graph, kept for the run; handle 55 = a variant holding it.
    bool OnCreateAniGraph(std::int32_t subscriberId, Editor_UI::OnCreateAniGraph* event);
    // The manager's own record: handle 55 = a variant holding it, handle 57 = its address.
    bool OnAppendExistingAniGraph(std::int32_t subscriberId, Editor_UI::OnAppendExistingAniGraph* event);
    // Unloads the graph's states and the graph, whose file goes.
    bool OnDeleteExistingAniGraph(std::int32_t subscriberId, Editor_UI::OnDeleteExistingAniGraph* event);
    bool OnResetAniGraph(std::int32_t subscriberId, Editor_UI::OnResetAniGraph* event);
    // Writes "Mechanim/<name>.animgraph" and registers it: a held name swaps in the edited graph.
    bool OnSaveAniGraph(std::int32_t subscriberId, Editor_UI::OnSaveAniGraph* event);
    // Handle 58 = the new node's id.
    bool OnCreateNode(std::int32_t subscriberId, Editor_UI::OnCreateNode* event);
    // Handle 64 = the removed edges' former indices, ascending.
    bool OnDeleteNode(std::int32_t subscriberId, Editor_UI::OnDeleteNode* event);
    // Handle 60 = the edge's index; the source state's timings grow to the edge count.
    bool OnConnectNodes(std::int32_t subscriberId, Editor_UI::OnConnectNodes* event);
    // Handle 60 = the edge's index, -1 when there is none.
    bool OnGetEdgeID(std::int32_t subscriberId, Editor_UI::OnGetEdgeID* event);
    // Removes the edge and its per-edge entries; handle 60 = its former index or -1.
    bool OnRemoveEdgeCriteria(std::int32_t subscriberId, Editor_UI::OnRemoveEdgeCriteria* event);
    // Handle 62 = neighbour count, outgoing edge count, the neighbour ids, the edge indices.
    bool OnGetNodeData(std::int32_t subscriberId, Editor_UI::OnGetNodeData* event);
    // Handle 63 = the state record's address, null when not held.
    bool OnGetAniStateData(std::int32_t subscriberId, Editor_UI::OnGetAniStateData* event);
    bool OnAddAniCondType(std::int32_t subscriberId, Editor_UI::OnAddAniCondType* event);
    bool OnRemoveCondition(std::int32_t subscriberId, Editor_UI::OnRemoveCondition* event);
    bool OnAddEdgeCriteria(std::int32_t subscriberId, Editor_UI::OnAddEdgeCriteria* event);
    bool OnAppendEdgeCriteria(std::int32_t subscriberId, Editor_UI::OnAppendEdgeCriteria* event);
    bool OnAddAnyStateEdge(std::int32_t subscriberId, Editor_UI::OnAddAnyStateEdge* event);
    bool OnRemoveAnyStateEdge(std::int32_t subscriberId, Editor_UI::OnRemoveAnyStateEdge* event);
    bool OnUpdateAnyStateEdge(std::int32_t subscriberId, Editor_UI::OnUpdateAnyStateEdge* event);
    bool OnClearStatePositions(std::int32_t subscriberId, Editor_UI::OnClearStatePositions* event);
    // Writes and loads "Mechanim/States/<state>.animstate"; a clip whose looping differs from
    // the state's is changed and its file rewritten.
    bool OnSaveAniStates(std::int32_t subscriberId, Editor_UI::OnSaveAniStates* event);

    // The twenty-one handlers, in their fixed order.
    void SubscribeAniGraphEvents();
}
