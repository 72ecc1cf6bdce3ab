/*
 * Reads and writes the JSON files of animation clips, states and graphs, and rebuilds the lookup
 * data an AnimationGraph derives from its contents. Each reader hands a lambda to ReadDataFile,
 * takes the members by name with a check after each section, and calls file.Finish(); each writer
 * runs inside CatchPerFile and passes its text to WriteResourceFile. Readers fill the record as
 * they go, so a false result can leave it partly filled. Graph contents are changed here only
 * inside record.Change, and writing a graph may rename one of its states first. The clip and graph
 * writers use the shared JsonWriter under LockShared, while the state writer has its own.
 */
#include "Serialization/AnimationFiles.h"

#include "Debug/Assert.h"
#include "Serialization/DataFileReading.h"
#include "Serialization/Serializer.h"

#include <rttr/registration>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <unordered_set>

namespace Serializer
{
    namespace
    {
        using Detail::CatchPerFile;
        using Detail::DataFileRead;
        using Detail::ReadDataFile;
        using Detail::DocumentForm;
        using Detail::MemberValue;
        using Detail::ReadValue;

        // Compared as a whole name in WriteAnimGraphFile, where it is also the prefix of the name
        // that replaces it.
        const char* const ANY_STATE = "Any State";

        // Gives 0 past the end, so a timing list shorter than the one that sets the edge count
        // still yields a number for every edge.
        float At(const std::vector<float>& list, std::size_t i)
        {
            return i < list.size() ? list[i] : 0.0f;
        }

        // The key is "Value" for every type, so a reader can only tell how to take the number from
        // "Variant Type", which WriteAnimGraphFile writes just before. The cases here and in
        // ReadConditionValue must stay in step.
        void WriteConditionValue(JsonWriter& writer, const EdgeCondition& condition)
        {
            switch (condition.type)
            {
            case MECHANIM_INT: writer.Key("Value", true).Int(condition.GetInt()); break;
            case MECHANIM_UINT: writer.Key("Value", true).Uint(condition.GetUint()); break;
            case MECHANIM_FLOAT: writer.Key("Value", true).Float(condition.GetFloat()); break;
            case MECHANIM_BOOL: writer.Key("Value", true).Bool(condition.GetBool()); break;
            case MECHANIM_TRIGGER: writer.Key("Value", true).Int(condition.GetTrigger()); break;
            default: break; // an unknown type has no value to write
            }
        }

        // Reads "Value" by type into condition; false for a type without a value.
        bool ReadConditionValue(JsonReader& reader, std::uint32_t type, EdgeCondition& condition)
        {
            // The type comes from the file and not from the condition, whose own type is still the
            // default at this point.
            switch (type)
            {
            case MECHANIM_INT: condition.SetInt(MemberValue<int>(reader, "Value")); return true;
            case MECHANIM_UINT: condition.SetUint(MemberValue<unsigned>(reader, "Value")); return true;
            case MECHANIM_FLOAT: condition.SetFloat(MemberValue<float>(reader, "Value")); return true;
            case MECHANIM_BOOL: condition.SetBool(MemberValue<bool>(reader, "Value")); return true;
            case MECHANIM_TRIGGER:
                // Read as an int and cut to its low eight bits, so 1 stays 1, 256 becomes 0 and -1
                // becomes 255.
                condition.SetTrigger(static_cast<std::uint8_t>(MemberValue<int>(reader, "Value") & 0xFF));
                return true;
            default: return false;
            }
        }

        // Problems a loaded graph would cause its users: ids that name no state or node.
        void CheckGraph(DataFileRead& file, const AnimationGraph::Contents& record)
        {
            // Edges name nodes by the id a node carries in GetData(), not by its position in the
            // list, so the ids are gathered before any edge is tested.
            std::unordered_set<std::uint32_t> ids;
            for (const DirectedGraph::Node& node : record.graph.nodes)
                ids.insert(node.GetData());
            for (std::size_t e = 0; e < record.graph.edges.size(); ++e)
            {
                const DirectedGraph::Edge& edge = record.graph.edges[e];
                if (ids.count(edge.from) == 0 || ids.count(edge.to) == 0)
                {
                    file.Report("edge " + std::to_string(e) + " (" + std::to_string(edge.from) + " to " +
                                std::to_string(edge.to) + ") names a node the graph does not have.");
                    // One bad edge is enough to report: the remaining edges and the count of
                    // condition lists are then not looked at.
                    return;
                }
            }
            // Conditions belong to edges by position alone, so list 2 holds the conditions of edge
            // 2. Three lists for four edges would leave the last edge without one.
            if (record.edgeConditions.size() != record.graph.edges.size())
                file.Report("\"Edge Conditions\" holds " + std::to_string(record.edgeConditions.size()) +
                            " lists for " + std::to_string(record.graph.edges.size()) + " edges.");
        }
    }

    // Frame timings and indices are appended to what the record holds, so it should come in with
    // both lists empty. The two arrays are read separately and their lengths are not compared.
    bool ReadAnimationClipFile(AnimMetaDataType& record, const std::string& path)
    {
        return ReadDataFile(path, "animation clip", [&](DataFileRead& file, JsonReader& reader) {
            file.Read("Animation Looping", &record.looping);
            file.Read("Animation Total Time", &record.totalTime);

            std::size_t count = 0;
            reader.Member("Frame Timing").StartArray(&count);
            for (std::size_t i = 0; i < count; ++i)
            {
                float timing = 0.0f;
                ReadValue(reader, &timing);
                record.frameTimings.push_back(timing);
            }
            reader.EndArray();
            file.Check("Frame Timing");

            // Set back to zero so that the length of "Frame Timing" cannot carry over to this
            // array.
            count = 0;
            reader.Member("Frame Index").StartArray(&count);
            for (std::size_t i = 0; i < count; ++i)
            {
                int index = 0;
                reader.ReadInt(&index);
                record.frameIndices.push_back(index);
            }
            reader.EndArray();
            file.Check("Frame Index");
            return file.Finish();
        });
    }

    std::string WriteAnimationClipFile(const AnimMetaDataType& record, const std::string& fileName)
    {
        return CatchPerFile(fileName, std::string(), [&] {
            // The lock comes before ResetWriter and lasts until the text has been passed on, since
            // another user of the shared writer would otherwise reset it or mix its output into
            // this clip.
            auto lock = LockShared();
            ResetWriter();
            JsonWriter& writer = *GetWriter();
            writer.StartObject(true);
            writer.Key("Animation Looping", true).Bool(record.looping);
            writer.Key("Animation Total Time", true).Float(record.totalTime);
            writer.Key("Frame Timing", true).StartArray(false);
            for (const float timing : record.frameTimings)
                writer.Float(timing);
            writer.EndArray(false);
            writer.Key("Frame Index", true).StartArray(false);
            for (const int index : record.frameIndices)
                writer.Int(index);
            writer.EndArray(false);
            return Detail::WriteResourceFile(writer.GetString(), fileName);
        });
    }

    bool ReadAnimStateFile(AnimState& record, const std::string& path)
    {
        return ReadDataFile(path, "animation state", [&](DataFileRead& file, JsonReader& reader) {
            file.Read("Spritesheet Texture", &record.spriteSheetTexture);
            file.Read("Spritesheet Animation", &record.spriteSheetAnimation);
            file.Read("Audio Clip", &record.audioClip);

            // Four numbers per edge; a count that is not a multiple of four fails at the array's end.
            std::size_t count = 0;
            reader.Member("Edge Transition Timings").StartArray(&count);
            // The edge count is derived from the array's length: 8 numbers make 2 edges. With 10
            // numbers it is still 2, and the last two numbers are left unread when the array is
            // closed.
            const std::size_t edges = count / 4;
            record.entryWaits.assign(edges, 0.0f);
            record.exitTimes.assign(edges, 0.0f);
            record.transitionDelays.assign(edges, 0.0f);
            record.clipStartTimes.assign(edges, 0.0f);
            // The numbers lie edge by edge, not list by list: wait, exit, delay and clip start of
            // edge 0, then the same four of edge 1. WriteAnimStateFile must keep this order, as
            // nothing in the file labels the single numbers.
            for (std::size_t e = 0; e < edges; ++e)
                for (float* time : {&record.entryWaits[e], &record.exitTimes[e], &record.transitionDelays[e],
                                    &record.clipStartTimes[e]})
                    ReadValue(reader, time);
            reader.EndArray();
            file.Check("Edge Transition Timings");

            file.Read("Loop", &record.loop);
            file.Read("Animation Finish Playing", &record.finishPlaying);
            file.ReadList("List Of Timeline", record.timelines);
            return file.Finish();
        });
    }

    std::string WriteAnimStateFile(const AnimState& record, const std::string& fileName)
    {
        return CatchPerFile(fileName, std::string(), [&] {
            // The entry waits decide how many edges are written. Should another list be shorter
            // and the assertion not stop the run, At fills its missing times with 0, so the array
            // still holds four numbers per edge.
            const std::size_t edges = record.entryWaits.size();
            ENGINE_ASSERT(record.exitTimes.size() == edges && record.transitionDelays.size() == edges &&
                          record.clipStartTimes.size() == edges && "The four timing lists of a state differ in length.");
            JsonWriter writer;
            writer.StartObject(true);
            writer.Key("Spritesheet Texture", true).String(record.spriteSheetTexture);
            writer.Key("Spritesheet Animation", true).String(record.spriteSheetAnimation);
            writer.Key("Audio Clip", true).String(record.audioClip);
            // Information for people reading the file: ReadAnimStateFile does not use it and works
            // out the count from the length of the timing array.
            writer.Key("DebugInfo-TimingCount", true).Uint(static_cast<std::uint32_t>(edges));
            writer.Key("Edge Transition Timings", true).StartArray(false);
            for (std::size_t e = 0; e < edges; ++e)
                writer.Float(record.entryWaits[e])
                    .Float(At(record.exitTimes, e))
                    .Float(At(record.transitionDelays, e))
                    .Float(At(record.clipStartTimes, e));
            writer.EndArray(false);
            writer.Key("Loop", true).Bool(record.loop);
            writer.Key("Animation Finish Playing", true).Bool(record.finishPlaying);
            writer.Key("List Of Timeline", true).StartArray(false);
            for (const std::string& timeline : record.timelines)
                writer.String(timeline);
            writer.EndArray(false);
            writer.EndObject(true);
            return Detail::WriteResourceFile(writer.GetString(), fileName);
        });
    }

    namespace
    {
        bool ReadAnimGraphContents(DataFileRead& file, JsonReader& reader, AnimationGraph::Contents& record)
        {
            // The state names have to be read before "Starting Index", which is checked against
            // their number further down.
            file.ReadList("All Anim States", record.stateNames);

            std::size_t count = 0;
            reader.Member("All Anim Condition").StartArray(&count);
            // Names and types are parallel lists, both sized up front so that each object can be
            // read straight into its slot. A parameter whose type cannot be read keeps type 0.
            record.parameterNames.assign(count, std::string());
            record.parameterTypes.assign(count, 0);
            for (std::size_t i = 0; i < count; ++i)
                reader.StartObject()
                    .Member("Name")
                    .ReadString(&record.parameterNames[i])
                    .Member("Type")
                    .ReadInt(&record.parameterTypes[i])
                    .EndObject();
            reader.EndArray();
            file.Check("All Anim Condition");

            reader.Member("Anim Graph");
            // Deserialize is given no reader. It works on the shared document, which the Member
            // call above has moved to the graph, and this is why ReadAnimGraphFile asks for
            // DocumentForm::Shared.
            record.graph.Deserialize();
            file.Check("Anim Graph");

            count = 0;
            reader.Member("Edge Conditions").StartArray(&count);
            record.edgeConditions.assign(count, {});
            for (std::size_t e = 0; e < count; ++e)
            {
                std::size_t conditions = 0;
                reader.StartArray(&conditions);
                record.edgeConditions[e].assign(conditions, EdgeCondition());
                for (EdgeCondition& condition : record.edgeConditions[e])
                {
                    // Read into a copy, so that a failure halfway through the object leaves the
                    // stored condition as it was instead of mixing a new comparator with an old
                    // value.
                    EdgeCondition read = condition;
                    std::uint32_t type = read.type;
                    reader.StartObject().Member("Comparision").ReadInt(&read.comparator);
                    reader.Member("Variant Type").ReadUint(&type);
                    const bool known = ReadConditionValue(reader, type, read);
                    if (!reader.Failed())
                    {
                        if (!known)
                        {
                            // An unknown type has no value: the condition keeps its own.
                            file.Report("a condition of edge " + std::to_string(e) + " has \"Variant Type\" " +
                                        std::to_string(type) + ", which is not a parameter type; its value is kept.");
                            // Value and type go back together, because a value is only meaningful
                            // under its own type. The comparator read from the file is still taken
                            // over.
                            read.value = condition.value;
                            read.type = condition.type;
                        }
                        condition = read;
                    }
                    reader.EndObject();
                }
                reader.EndArray();
            }
            reader.EndArray();
            file.Check("Edge Conditions");

            count = 0;
            reader.Member("All Nodes Position").StartArray(&count);
            record.nodePositions.assign(count, MathLib::Vector2D());
            for (MathLib::Vector2D& position : record.nodePositions)
                reader.StartObject().Member("x").ReadFloat(&position.x).Member("y").ReadFloat(&position.y).EndObject();
            reader.EndArray();
            file.Check("All Nodes Position");

            // Preset with the current index and copied back only when it names a state. With three
            // states 0 to 2 are accepted, while 3 is reported and the old index stays.
            std::uint32_t starting = record.startingIndex;
            if (file.Read("Starting Index", &starting))
            {
                if (starting < record.stateNames.size())
                    record.startingIndex = starting;
                else
                    file.Report("\"Starting Index\" " + std::to_string(starting) + " names no state (the graph has " +
                                std::to_string(record.stateNames.size()) + "); the starting index stays " +
                                std::to_string(record.startingIndex) + ".");
            }
            // The cross-checks run only on a file that was read in full, since a graph cut short
            // would bring up misleading reports about missing nodes. A graph with a reported
            // problem also gives false, although its contents have been filled in.
            const bool whole = file.Finish();
            if (whole)
                CheckGraph(file, record);
            return whole && !file.HadProblem();
        }
    }

    bool ReadAnimGraphFile(AnimationGraph& record, const std::string& path)
    {
        // The whole read happens inside one Change call, so the graph's contents are not touched
        // outside it. The result is carried out through a local variable because the inner lambda
        // returns nothing.
        return ReadDataFile(path, "animation graph", DocumentForm::Shared, [&](DataFileRead& file, JsonReader& reader) {
            bool read = false;
            record.Change([&](AnimationGraph::Contents& contents) { read = ReadAnimGraphContents(file, reader, contents); });
            return read;
        });
    }

    std::string WriteAnimGraphFile(AnimationGraph& record, const std::string& fileName, const std::string& graphName)
    {
        return CatchPerFile(fileName, std::string(), [&] {
            // Each graph gets its own any-state file, found by this name.
            const std::size_t dot = graphName.rfind('.');
            // Only the last extension is cut: "Boss.graph" gives "Any State_Boss" and
            // "Boss.v2.graph" gives "Any State_Boss.v2".
            const std::string anyStateName =
                std::string(ANY_STATE) + "_" + (dot == std::string::npos ? graphName : graphName.substr(0, dot));
            // The rename is made in the record itself, so the graph in memory and its file agree
            // on the name. Only the exact plain name matches: a graph renamed by an earlier save
            // is left alone and keeps that name even when saved under another graph name.
            if (std::find(record.StateNames().begin(), record.StateNames().end(), ANY_STATE) != record.StateNames().end())
                record.Change([&anyStateName](AnimationGraph::Contents& c) {
                    for (std::string& name : c.stateNames)
                        if (name == ANY_STATE)
                            name = anyStateName;
                });

            auto lock = LockShared();
            ResetWriter();
            JsonWriter& writer = *GetWriter();
            writer.StartObject(true);
            writer.Key("All Anim States", true).StartArray(false);
            for (const std::string& name : record.StateNames())
                writer.String(name);
            writer.EndArray(false);

            writer.Key("All Anim Condition", true).StartArray(false);
            for (std::size_t i = 0; i < record.ParameterNames().size(); ++i)
            {
                // A parameter without an entry in the type list is written with type 0, so every
                // name in the file has a type beside it.
                const std::int32_t type = i < record.ParameterTypes().size() ? record.ParameterTypes()[i] : 0;
                writer.StartObject(true)
                    .Key("Name", true)
                    .String(record.ParameterNames()[i])
                    .Key("Type", true)
                    .Int(type)
                    .EndObject(true);
            }
            writer.EndArray(false);

            writer.Key("Anim Graph", true);
            // Serialize is given no writer and adds its output to the shared one, right after the
            // key above. A local JsonWriter, as in WriteAnimStateFile, would not receive the
            // graph.
            record.Graph().Serialize();

            writer.Key("Edge Conditions", true).StartArray(false);
            for (const auto& conditions : record.EdgeConditions())
            {
                writer.StartArray(false);
                for (const EdgeCondition& condition : conditions)
                {
                    writer.StartObject(true);
                    writer.Key("Comparision", true).Int(condition.comparator);
                    writer.Key("Variant Type", true).Uint(condition.type);
                    WriteConditionValue(writer, condition);
                    writer.EndObject(true);
                }
                writer.EndArray(false);
            }
            writer.EndArray(false);

            writer.Key("All Nodes Position", true).StartArray(false);
            for (const MathLib::Vector2D& position : record.NodePositions())
                writer.StartObject(true).Key("x", true).Float(position.x).Key("y", true).Float(position.y).EndObject(true);
            writer.EndArray(false);

            writer.Key("Starting Index", true).Uint(record.StartingIndex());
            writer.EndObject(true);
            return Detail::WriteResourceFile(writer.GetString(), fileName);
        });
    }
}

// The clip record is reflected by name only (the editor creates it); its fields are not properties.
RTTR_REGISTRATION
{
    rttr::registration::class_<AnimMetaDataType>("AnimMetaDataType").constructor<>()(rttr::policy::ctor::as_std_shared_ptr);
}

// Rebuilds both lookup tables from _contents, so it has to run again after the states, edges,
// parameters or conditions change. _edgesFrom lists the outgoing edges of each state, and
// _preparedEdges holds the conditions of each edge that need testing.
void AnimationGraph::Prepare()
{
    _edgesFrom.clear();
    const std::vector<DirectedGraph::Edge>& edges = _contents.graph.edges;
    for (std::size_t e = 0; e < edges.size(); ++e)
    {
        const std::uint32_t from = edges[e].from;
        // Node ids past the state names are never current; their edges are never tested.
        if (from >= _contents.stateNames.size())
            continue;
        // Grown only as far as the highest state with an outgoing edge, so the table can be
        // shorter than the state list and an index must be checked against its size. Edges
        // starting at 0, 2 and 0 give {0, 2}, {} and {1}: edge order is kept within a state.
        if (from >= _edgesFrom.size())
            _edgesFrom.resize(from + 1);
        _edgesFrom[from].push_back(static_cast<std::int64_t>(e));
    }

    const std::vector<std::int32_t>& types = _contents.parameterTypes;
    // One parameter of unknown type is enough to leave every edge of the graph untyped.
    const bool knownTypes = std::all_of(types.begin(), types.end(), [](std::int32_t t) { return MechanimParameter::IsKnownType(t); });
    _preparedEdges.assign(_contents.edgeConditions.size(), PreparedEdge());
    for (std::size_t e = 0; e < _contents.edgeConditions.size(); ++e)
    {
        const std::vector<EdgeCondition>& conditions = _contents.edgeConditions[e];
        PreparedEdge& prepared = _preparedEdges[e];
        // Condition m is tested against parameter m, so an edge can be typed only when it has
        // exactly one condition per parameter. An edge with no conditions stays untyped too.
        prepared.typed = knownTypes && !conditions.empty() && conditions.size() == types.size();
        for (std::size_t m = 0; prepared.typed && m < conditions.size(); ++m)
        {
            const EdgeCondition& condition = conditions[m];
            // A numeric parameter whose active condition holds another type, such as a float
            // condition on an int parameter, makes the whole edge untyped. Conditions with
            // comparator 0 are dropped, except on triggers. With int, bool and trigger parameters
            // and comparators 0, 1 and 0, conditions 1 and 2 are kept, each with its parameter
            // index since positions no longer match.
            const bool numeric = types[m] == MECHANIM_INT || types[m] == MECHANIM_UINT || types[m] == MECHANIM_FLOAT;
            if (condition.comparator != 0 && numeric && condition.type != types[m])
                prepared.typed = false;
            else if (condition.comparator != 0 || types[m] == MECHANIM_TRIGGER)
                prepared.conditions.push_back({static_cast<std::uint32_t>(m), condition});
        }
        // A mismatch can turn up after some conditions were already added, so the partial list is
        // emptied: an untyped edge carries no prepared conditions.
        if (!prepared.typed)
            prepared.conditions.clear();
    }
}

std::uint64_t AnimationGraph::NextGeneration()
{
    // One counter serves all graphs, so two graphs do not get the same number. The first call
    // gives 1, because fetch_add returns the value before the addition. Relaxed order is enough,
    // as the number only has to be unique and does not publish other data between threads.
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
