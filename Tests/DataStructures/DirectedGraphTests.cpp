// The state machine's graph: ids with gaps, edges kept in step with their indices, the editing
// operations the editor's graph requests use, and the JSON body written after a Clear.

#include "DataStructures/DirectedGraph/DirectedGraph.h"

#include "Serialization/Serializer.h"
#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Gives the ids in storage order, without sorting, so the tests can also check where a node
    // was inserted.
    std::vector<std::uint32_t> Ids(const DirectedGraph& graph)
    {
        std::vector<std::uint32_t> ids;
        for (const DirectedGraph::Node& node : graph.nodes)
            ids.push_back(node.GetData());
        return ids;
    }

    // Three nodes in a ring, with edge 0 as 0 to 1, edge 1 as 1 to 2 and edge 2 as 2 to 0. The
    // index expectations in the tests below build on this order.
    DirectedGraph Triangle()
    {
        DirectedGraph graph;
        for (int i = 0; i < 3; ++i)
            graph.AddNode();
        graph.AddEdge(0, 1);
        graph.AddEdge(1, 2);
        graph.AddEdge(2, 0);
        return graph;
    }
}

TEST(DirectedGraph, NodeIdsFillTheLowestGapInOrder)
{
    DirectedGraph graph;
    EXPECT_EQ(graph.AddNode(), 0u);
    EXPECT_EQ(graph.AddNode(), 1u);
    EXPECT_EQ(graph.AddNode(), 2u);
    // RemoveNode returns the indices of the edges it took away. It gives an empty list here, as
    // the node has none, and also for an absent id.
    EXPECT_TRUE(graph.RemoveNode(1).empty());
    EXPECT_EQ(Ids(graph), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(graph.AddNode(), 1u);
    EXPECT_EQ(Ids(graph), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(graph.adjacency.size(), 3u);
    EXPECT_EQ(graph.IndexOfNode(7), 3u) << "an absent id gives the node count";
    EXPECT_TRUE(graph.RemoveNode(7).empty());
}

TEST(DirectedGraph, RemovingANodeRemovesItsEdgesInDescendingIndexOrder)
{
    DirectedGraph graph = Triangle();
    // Edges 1 and 0 touch the node. With the higher index first, a caller can erase from a
    // parallel list in the returned order without shifting the entries still to go.
    EXPECT_EQ(graph.RemoveNode(1), (std::vector<std::int64_t>{1, 0}));
    ASSERT_EQ(graph.edges.size(), 1u);
    EXPECT_EQ(graph.edges[0].from, 2u);
    EXPECT_EQ(graph.edges[0].to, 0u);
    EXPECT_EQ(graph.GetNeighbours(0), std::vector<std::uint32_t>{}) << "0's edge to the removed node is gone";
    EXPECT_EQ(graph.GetNeighbours(2), std::vector<std::uint32_t>{0});

    // The ids now have a gap: edges between the nodes that remain are still accepted, and go
    // to the adjacency list at the node's position.
    TestSupport::AssertionWatch watch;
    // Edge 2 to 0 has moved down to index 0, so the new edges get 1 and 2. Node 2 now sits at
    // position 1; ids and positions must not be mixed up from here on.
    EXPECT_EQ(graph.AddEdge(2, 2), 1);
    EXPECT_EQ(graph.AddEdge(0, 2), 2);
    EXPECT_EQ(watch.Fired(), 0u);
    EXPECT_EQ(graph.GetNeighbours(2), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(graph.GetNeighbourCount(0), 1u);
}

TEST(DirectedGraph, EdgesAreFoundRemovedAndRefusedByIndex)
{
    DirectedGraph graph = Triangle();
    EXPECT_EQ(graph.AddEdge(0, 2), 3);
    EXPECT_EQ(graph.AddEdge(0, 2), 3) << "a repeated edge gives the same index";
    EXPECT_EQ(graph.edges.size(), 4u);
    EXPECT_EQ(graph.GetOutgoingEdges(0), (std::vector<std::int64_t>{0, 3}));
    EXPECT_EQ(graph.FindEdge(2, 0), 2);
    EXPECT_EQ(graph.GetEdgeTarget(3), 2u);

    EXPECT_EQ(graph.RemoveEdge(1, 0), -1) << "absent";
    EXPECT_EQ(graph.edges.size(), 4u);
    EXPECT_EQ(graph.RemoveEdge(1, 2), 1);
    EXPECT_EQ(graph.FindEdge(2, 0), 1) << "later edges move down";
    EXPECT_EQ(graph.GetNeighbourCount(1), 0u);

    TestSupport::AssertionWatch watch;
    // 0 is also the index of a real edge, so the refusal is read from the assertion and from the
    // unchanged edge count.
    EXPECT_EQ(graph.AddEdge(0, 9), 0);
    EXPECT_EQ(watch.Fired(), 1u);
    EXPECT_EQ(watch.LastCondition(), "0 && \"Out of bounds\"");
    EXPECT_EQ(watch.LastFile(), "EngineSource/src/DataStructures/DirectedGraph/DirectedGraph.cpp");
    EXPECT_EQ(graph.edges.size(), 3u);
    EXPECT_TRUE(graph.GetNeighbours(9).empty());
}

TEST(DirectedGraph, AnyStatesSurviveAClearAndAreWritten)
{
    DirectedGraph graph = Triangle();
    graph.AddAnyState(2);
    graph.AddAnyState(2);
    graph.AddAnyState(1);
    // The first argument is the new id and the second the old one. The list goes from {2, 1} to
    // {2, 5}; the next call looks for 9, finds none and changes nothing. Neither 5 nor 6 has to be
    // a node of the graph.
    graph.ReplaceAnyState(5, 1);
    graph.ReplaceAnyState(6, 9);
    EXPECT_EQ(graph.anyStates, (std::vector<std::uint32_t>{2, 5}));
    graph.RemoveAnyState(2);
    graph.RemoveAnyState(8);
    graph.Clear();
    EXPECT_TRUE(graph.nodes.empty() && graph.adjacency.empty() && graph.edges.empty());

    auto lock = Serializer::LockShared();
    // Without the reset, text from an earlier write could be part of what is searched below.
    Serializer::ResetWriter();
    graph.Serialize();
    const std::string text = Serializer::GetWriter()->GetString();
    EXPECT_NE(text.find("\"Any States List\":[5]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Nodes\":[]"), std::string::npos) << text;
}

// The outgoing edges the state machine reads every frame follow every edit, and a graph whose
// edge list was replaced directly is still answered correctly.
TEST(DirectedGraph, OutgoingEdgesFollowEveryEdit)
{
    DirectedGraph graph = Triangle();
    graph.AddNode();
    EXPECT_EQ(graph.AddEdge(0, 3), 3);
    EXPECT_EQ(graph.GetOutgoingEdges(0), (std::vector<std::int64_t>{0, 3}));
    // Removing edge 0 moves edge 3 (0 to 3) down to index 2, and the answer has to use the new
    // numbering.
    graph.RemoveEdge(0, 1);
    EXPECT_EQ(graph.GetOutgoingEdges(0), (std::vector<std::int64_t>{2}));
    graph.RemoveNode(2);
    EXPECT_TRUE(graph.GetOutgoingEdges(2).empty());

    // The list is replaced without any of the graph's methods being called, and node 4 does not
    // exist. Edges 0 and 2 start at 4, so an answer kept from before the assignment would be
    // wrong.
    graph.edges = {{4, 1}, {1, 4}, {4, 0}};
    EXPECT_EQ(graph.GetOutgoingEdges(4), (std::vector<std::int64_t>{0, 2}));
    std::vector<std::int64_t> kept{7};
    graph.GetOutgoingEdges(1, kept);
    EXPECT_EQ(kept, std::vector<std::int64_t>{1}) << "the buffer is cleared first";
    graph.Clear();
    EXPECT_TRUE(graph.GetOutgoingEdges(0).empty());
}
