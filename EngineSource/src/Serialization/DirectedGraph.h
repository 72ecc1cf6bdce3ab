#pragma once
// Storage of an animation state machine's graph and its JSON body inside ".animgraph" files.
// Nodes are states, edges transitions; an edge's position in the edge list is its edge index,
// which also indexes the graph's condition lists and every state's transition timings.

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
