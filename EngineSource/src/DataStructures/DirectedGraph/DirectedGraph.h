#pragma once
// Storage of an animation state machine's graph and its JSON body inside ".animgraph" files.
// Nodes are states, edges transitions; an edge's position in the edge list is its edge index,
// which also indexes the graph's condition lists and every state's transition timings.

#include <cstddef>
#include <cstdint>
#include <vector>

class DirectedGraph
{
public:
    class Node
    {
    public:
        Node() = default;
        explicit Node(std::uint32_t id) : _id(id) {}
        virtual ~Node() = default;
        std::uint32_t GetData() const { return _id; }
        void SetData(std::uint32_t id) { _id = id; }

    private:
        std::uint32_t _id = 0;
    };

    struct Edge
    {
        std::uint32_t from = 0;
        std::uint32_t to = 0;
        std::uint32_t GetTo() const { return to; }
        void SetTo(std::uint32_t id) { to = id; }
    };

    // --- Editing (the editor's graph requests) ---
    // Adds a node with the lowest free id, kept in id order; returns the id.
    std::uint32_t AddNode();
    // Adds the edge {from, to} unless the adjacency list of from already holds to; returns the
    // edge's index (the existing one's, or -1 when the edge list lacks it). An id that names no
    // node asserts "Out of bounds" and gives 0 with nothing added.
    std::int64_t AddEdge(std::uint32_t from, std::uint32_t to);
    // Removes the node and every edge touching it; returns those edges' indices as they stood,
    // in descending order, so callers remove the same entries of their per-edge lists in turn.
    // An id that names no node changes nothing and gives an empty list.
    std::vector<std::int64_t> RemoveNode(std::uint32_t id);
    // Removes the first edge {from, to}; its former index, or -1 when there is none.
    std::int64_t RemoveEdge(std::uint32_t from, std::uint32_t to);
    // Index of the first edge {from, to}, or -1.
    std::int64_t FindEdge(std::uint32_t from, std::uint32_t to) const;
    // Indices of the edges leaving id, in edge-list order.
    std::vector<std::int64_t> GetOutgoingEdges(std::uint32_t id) const;
    // The same into out (cleared first), for per-frame callers that keep the buffer.
    void GetOutgoingEdges(std::uint32_t id, std::vector<std::int64_t>& out) const;
    // Copy of the node's adjacency list; empty for an id that names no node.
    std::vector<std::uint32_t> GetNeighbours(std::uint32_t id) const;
    std::size_t GetNeighbourCount(std::uint32_t id) const;
    // Position of the node with that id; the node count when there is none.
    std::size_t IndexOfNode(std::uint32_t id) const;
    // To of the edge; the index must be valid (an invalid one asserts and gives 0).
    std::uint32_t GetEdgeTarget(std::size_t edgeIndex) const;
    void AddAnyState(std::uint32_t id);
    void RemoveAnyState(std::uint32_t id);
    void ReplaceAnyState(std::uint32_t newId, std::uint32_t oldId);
    // Empties nodes, adjacency lists and edges; the any-state list keeps its ids.
    void Clear();

    // Writes the graph as one pretty object on the shared writer, whose key the caller has
    // written: "Nodes", "Adj List", "Edge List", "Any States List". Hold the serializer lock.
    void Serialize() const;
    // Reads that object through Serializer::CurrentReader, which stands on it. Every list is
    // resized to its array's length, so afterwards the graph holds exactly the file's lists
    // (empty ones after a failed step).
    void Deserialize();

    std::vector<Node> nodes;                          // node order
    std::vector<std::vector<std::uint32_t>> adjacency; // per node: targets of its edges
    std::vector<Edge> edges;                          // position = edge index
    std::vector<std::uint32_t> anyStates;             // node ids of the editor's any-state edges

};
