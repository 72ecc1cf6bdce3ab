/*
 * Stores a directed graph in matched vectors and converts it to and from JSON. The rows of
 * adjacency pair with nodes by position, while edges holds the same connections as one flat list
 * whose positions are the edge indices, so adding or removing an edge has to change both. Ids are
 * not positions once a node has been removed, so methods that touch adjacency first go through
 * IndexOfNode. A removal moves later edge indices down, which is why the removing methods report
 * the indices they took out. Serialize and Deserialize must keep the same keys in the same order.
 */
#include "DataStructures/DirectedGraph/DirectedGraph.h"

#include "Debug/Assert.h"
#include "Serialization/Serializer.h"

#include <algorithm>
#include <cstddef>

namespace
{
    void WriteIds(JsonWriter& writer, const std::vector<std::uint32_t>& ids)
    {
        writer.StartArray(false);
        for (const std::uint32_t id : ids)
            writer.Uint(id);
        writer.EndArray(false);
    }

    // count starts at 0, so if StartArray leaves it untouched the list ends up empty instead of
    // keeping its old ids.
    void ReadIds(JsonReader& reader, std::vector<std::uint32_t>& ids)
    {
        std::size_t count = 0;
        reader.StartArray(&count);
        ids.assign(count, 0);
        for (std::uint32_t& id : ids)
            reader.ReadUint(&id);
        reader.EndArray();
    }
}

std::uint32_t DirectedGraph::AddNode()
{
    // Nodes are kept in ascending id order, so the first position whose id differs from its
    // position is the lowest free id.
    std::size_t i = 0;
    // With ids 0, 1, 3 the scan stops at position 2 and the new node gets id 2 between 1 and 3;
    // with 0, 1, 2 it runs to the end and gives 3.
    while (i < nodes.size() && nodes[i].GetData() == i)
        ++i;
    const std::uint32_t id = static_cast<std::uint32_t>(i);
    // The new row goes in at the node's own position to keep the pairing. The position is clamped
    // because a loaded graph may have fewer rows than nodes, and inserting past the end is
    // undefined.
    adjacency.insert(adjacency.begin() + static_cast<std::ptrdiff_t>(std::min(i, adjacency.size())),
                     std::vector<std::uint32_t>());
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(i), Node(id));
    return id;
}

std::size_t DirectedGraph::IndexOfNode(std::uint32_t id) const
{
    // A plain scan: a graph read from a file keeps the file's node order, sorted or not.
    const auto found = std::find_if(nodes.begin(), nodes.end(), [id](const Node& node) { return node.GetData() == id; });
    if (found == nodes.end())
        return nodes.size();
    return static_cast<std::size_t>(found - nodes.begin());
}

std::int64_t DirectedGraph::AddEdge(std::uint32_t from, std::uint32_t to)
{
    // By existence, not by id < count: once a node is removed the ids have gaps.
    const std::size_t fromIndex = IndexOfNode(from);
    // The source needs a row as well as a node, since the two lists can differ in length after a
    // load. The target only has to exist.
    if (fromIndex >= nodes.size() || fromIndex >= adjacency.size() || IndexOfNode(to) >= nodes.size())
    {
        ENGINE_ASSERT(0 && "Out of bounds");
        return 0;
    }
    std::vector<std::uint32_t>& targets = adjacency[fromIndex];
    // A repeated edge is recognised in the adjacency row and answered with the existing index, so
    // callers' per-edge lists need no new entry.
    if (std::find(targets.begin(), targets.end(), to) != targets.end())
        return FindEdge(from, to);
    targets.push_back(to);
    edges.push_back(Edge{from, to});
    // Appending leaves the existing indices alone: with 3 edges stored, the new one gets index 3.
    return static_cast<std::int64_t>(edges.size()) - 1;
}

std::vector<std::int64_t> DirectedGraph::RemoveNode(std::uint32_t id)
{
    std::vector<std::int64_t> removed;
    const std::size_t index = IndexOfNode(id);
    if (index >= nodes.size())
        return removed;
    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < adjacency.size())
        adjacency.erase(adjacency.begin() + static_cast<std::ptrdiff_t>(index));
    // Rows built by AddEdge hold a target at most once, so one erase for each row is enough.
    for (auto& targets : adjacency)
    {
        const auto found = std::find(targets.begin(), targets.end(), id);
        if (found != targets.end())
            targets.erase(found);
    }
    // Counting down with e-- > 0 also handles an empty list without wrapping. For edges 0->1,
    // 1->2, 2->0, removing node 1 collects 1 and then 0, and 2->0 becomes edge 0.
    for (std::size_t e = edges.size(); e-- > 0;)
        if (edges[e].from == id || edges[e].to == id)
            removed.push_back(static_cast<std::int64_t>(e));
    // Descending, so each removal leaves the indices still to remove valid.
    for (const std::int64_t e : removed)
        edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(e));
    return removed;
}

std::int64_t DirectedGraph::RemoveEdge(std::uint32_t from, std::uint32_t to)
{
    // The edge list decides whether the edge exists. When it doesn't, the adjacency row is not
    // touched either.
    const std::int64_t index = FindEdge(from, to);
    if (index < 0)
        return -1;
    edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(index));
    const std::size_t fromIndex = IndexOfNode(from);
    if (fromIndex < adjacency.size())
    {
        std::vector<std::uint32_t>& targets = adjacency[fromIndex];
        const auto found = std::find(targets.begin(), targets.end(), to);
        if (found != targets.end())
            targets.erase(found);
    }
    // This is the position before the erase. Later edges have already moved down by one, so lists
    // kept for each edge must drop this same position.
    return index;
}

std::int64_t DirectedGraph::FindEdge(std::uint32_t from, std::uint32_t to) const
{
    for (std::size_t e = 0; e < edges.size(); ++e)
        if (edges[e].from == from && edges[e].to == to)
            return static_cast<std::int64_t>(e);
    return -1;
}

// Convenience form that allocates a new vector and lets the buffer version fill it.
std::vector<std::int64_t> DirectedGraph::GetOutgoingEdges(std::uint32_t id) const
{
    std::vector<std::int64_t> out;
    GetOutgoingEdges(id, out);
    return out;
}

void DirectedGraph::GetOutgoingEdges(std::uint32_t id, std::vector<std::int64_t>& out) const
{
    // clear keeps the capacity, so a reused buffer stops allocating once it has grown large
    // enough.
    out.clear();
    for (std::size_t e = 0; e < edges.size(); ++e)
        if (edges[e].from == id)
            out.push_back(static_cast<std::int64_t>(e));
}

std::vector<std::uint32_t> DirectedGraph::GetNeighbours(std::uint32_t id) const
{
    const std::size_t index = IndexOfNode(id);
    // An unknown id gives nodes.size() as its index. Testing against adjacency alone could return
    // a surplus row when a loaded file has more rows than nodes.
    return index < adjacency.size() && index < nodes.size() ? adjacency[index] : std::vector<std::uint32_t>();
}

std::size_t DirectedGraph::GetNeighbourCount(std::uint32_t id) const
{
    const std::size_t index = IndexOfNode(id);
    return index < adjacency.size() && index < nodes.size() ? adjacency[index].size() : 0;
}

std::uint32_t DirectedGraph::GetEdgeTarget(std::size_t edgeIndex) const
{
    if (!ENGINE_ASSERT(edgeIndex < edges.size() && "Edge index is out of range."))
        return 0;
    return edges[edgeIndex].to;
}

void DirectedGraph::AddAnyState(std::uint32_t id)
{
    // The list behaves like a set in order of first addition: adding an id twice keeps one entry.
    if (std::find(anyStates.begin(), anyStates.end(), id) == anyStates.end())
        anyStates.push_back(id);
}

void DirectedGraph::RemoveAnyState(std::uint32_t id)
{
    const auto found = std::find(anyStates.begin(), anyStates.end(), id);
    if (found != anyStates.end())
        anyStates.erase(found);
}

// Overwrites the entry where it stands, so the order of the list stays the same; an absent oldId
// changes nothing.
void DirectedGraph::ReplaceAnyState(std::uint32_t newId, std::uint32_t oldId)
{
    const auto found = std::find(anyStates.begin(), anyStates.end(), oldId);
    if (found != anyStates.end())
        *found = newId;
}

void DirectedGraph::Clear()
{
    nodes.clear();
    adjacency.clear();
    edges.clear();
}

void DirectedGraph::Serialize() const
{
    JsonWriter* shared = Serializer::GetWriter();
    if (!ENGINE_ASSERT(shared != nullptr && "The graph is written before the shared writer exists."))
        return;
    JsonWriter& writer = *shared;
    writer.StartObject(true);
    writer.Key("Nodes", true).StartArray(false);
    for (const Node& node : nodes)
        writer.Uint(node.GetData());
    writer.EndArray(false);
    writer.Key("Adj List", true).StartArray(false);
    // Rows are written without their node's id and are matched by position on reading. Nodes 0 and
    // 2 with the edge 0->2 give rows [2] and [].
    for (const auto& list : adjacency)
        WriteIds(writer, list);
    writer.EndArray(false);
    writer.Key("Edge List", true).StartArray(false);
    for (const Edge& edge : edges)
        writer.StartObject(true).Key("From", true).Uint(edge.from).Key("To", true).Uint(edge.to).EndObject(true);
    writer.EndArray(false);
    writer.Key("Any States List", true);
    WriteIds(writer, anyStates);
    writer.EndObject(true);
}

void DirectedGraph::Deserialize()
{
    JsonReader* current = Serializer::CurrentReader.get();
    if (!ENGINE_ASSERT(current != nullptr && "The graph is read without a current JSON reader."))
        return;
    JsonReader& reader = *current;
    reader.StartObject();

    std::size_t count = 0;
    reader.Member("Nodes").StartArray(&count);
    nodes.assign(count, Node());
    for (Node& node : nodes)
    {
        std::uint32_t id = 0;
        reader.ReadUint(&id);
        node.SetData(id);
    }
    reader.EndArray();

    // Reset before each array, so that a failed StartArray cannot reuse the previous array's
    // length. The row count is not compared with the node count, hence the bounds tests in the
    // other methods.
    count = 0;
    reader.Member("Adj List").StartArray(&count);
    adjacency.assign(count, {});
    for (auto& list : adjacency)
        ReadIds(reader, list);
    reader.EndArray();

    count = 0;
    reader.Member("Edge List").StartArray(&count);
    edges.assign(count, Edge());
    for (Edge& edge : edges)
        reader.StartObject().Member("From").ReadUint(&edge.from).Member("To").ReadUint(&edge.to).EndObject();
    reader.EndArray();

    reader.Member("Any States List");
    ReadIds(reader, anyStates);
    reader.EndObject();
}
