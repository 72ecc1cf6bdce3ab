/*
 * Carries a graph's four lists to and from one JSON object in the middle of a larger document.
 * Writing appends to the writer shared through Serializer, and reading advances the shared current
 * reader past the object. Reading finds members by name, sizes each list from its array's length
 * and then fills it in place. The reader's failure is sticky, so no step is checked here; after a
 * bad value the remaining elements keep their defaults.
 */
#include "Serialization/DirectedGraph.h"

#include "Debug/Assert.h"
#include "Serialization/Serializer.h"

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

    void ReadIds(JsonReader& reader, std::vector<std::uint32_t>& ids)
    {
        // Must start at zero: a failed StartArray leaves count unwritten, and the list then
        // becomes empty.
        std::size_t count = 0;
        reader.StartArray(&count);
        ids.assign(count, 0);
        for (std::uint32_t& id : ids)
            reader.ReadUint(&id);
        reader.EndArray();
    }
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
        // Declared inside the loop so that a failed read gives this node 0, not the id of the node
        // before it.
        std::uint32_t id = 0;
        reader.ReadUint(&id);
        node.SetData(id);
    }
    reader.EndArray();

    // Without this reset a failing step would leave the previous length here: after 3 nodes, a
    // missing "Adj List" would give 3 empty lists.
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
