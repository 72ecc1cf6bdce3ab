#pragma once
// Sprite-sheet animation records and their files: ".anim" clips, ".animstate" states and
// ".animgraph" state machines.
//
// Readers take the full path of an indexed asset, return true when the whole file was read
// without a problem, and report the first problem as one line naming the file; a file that
// does not parse leaves the record untouched. Writers take a file name, resolve it with
// Serializer::ResolveResourcePath and return the path written, or "" when writing failed.

#include "Math/Vector2D.h"
#include "DataStructures/DirectedGraph/DirectedGraph.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// One ".anim" clip: which sprite-sheet frames play, for how long, looping or not.
struct AnimMetaDataType
{
    std::vector<int> frameIndices;   // sprite UV frame numbers
    std::vector<float> frameTimings; // seconds
    float totalTime = 0.0f;          // seconds
    bool looping = false;
};

// One ".animstate" state: what it applies when entered, and four timings per edge of its graph
// (the four timing lists have one entry per edge index).
struct AnimState
{
    std::string spriteSheetTexture;   // sprite metadata name
    std::string spriteSheetAnimation; // ".anim" clip name
    std::string audioClip;            // ".audio" name
    std::vector<std::string> timelines;
    std::vector<float> entryWaits;      // seconds
    std::vector<float> exitTimes;       // seconds
    std::vector<float> transitionDelays; // seconds
    std::vector<float> clipStartTimes;  // seconds
    // Run-time state of the state machine; not in the file.
    float entryTimer = 0.0f;
    float elapsed = 0.0f;
    float delayCountdown = 0.0f;
    float clipStart = 0.0f;
    std::int32_t pendingEdge = -1; // edge index of the next switch, -1 for none
    bool loop = false;
    bool finishPlaying = false; // the state leaves only when its clip has finished
};

// Parameter and condition value types.
enum MechanimParameterType : std::uint8_t
{
    MECHANIM_INT = 0,
    MECHANIM_UINT = 1,
    MECHANIM_FLOAT = 2,
    MECHANIM_BOOL = 3,
    MECHANIM_TRIGGER = 4,
};

// A typed 32-bit value: a state machine parameter, and the value an edge condition compares it
// with. Bool and trigger hold 0 or 1 (a trigger up to 255) in the low byte. Graph files store
// a parameter's type as "Type" (int) and a condition's as "Variant Type" (uint); both are
// these codes.
struct MechanimParameter
{
    std::uint32_t value = 0; // the value's bits
    std::uint8_t type = MECHANIM_INT;

    // A known type code (0 to 4).
    static bool IsKnownType(std::int64_t code) { return code >= MECHANIM_INT && code <= MECHANIM_TRIGGER; }

    std::int32_t GetInt() const { return static_cast<std::int32_t>(value); }
    std::uint32_t GetUint() const { return value; }
    float GetFloat() const
    {
        float f = 0.0f;
        std::memcpy(&f, &value, sizeof f);
        return f;
    }
    bool GetBool() const { return (value & 0xFFu) != 0; }
    std::uint8_t GetByte() const { return static_cast<std::uint8_t>(value & 0xFFu); }
    std::uint8_t GetTrigger() const { return GetByte(); }
    // The value as a float whatever its type (bool and trigger as their byte).
    float AsFloat() const
    {
        switch (type)
        {
        case MECHANIM_INT: return static_cast<float>(GetInt());
        case MECHANIM_UINT: return static_cast<float>(GetUint());
        case MECHANIM_FLOAT: return GetFloat();
        default: return static_cast<float>(GetByte());
        }
    }

    void SetInt(std::int32_t v) { Set(static_cast<std::uint32_t>(v), MECHANIM_INT); }
    void SetUint(std::uint32_t v) { Set(v, MECHANIM_UINT); }
    void SetFloat(float v)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Set(bits, MECHANIM_FLOAT);
    }
    void SetBool(bool v) { Set(v ? 1u : 0u, MECHANIM_BOOL); }
    void SetTrigger(std::uint8_t v) { Set(v, MECHANIM_TRIGGER); }

private:
    void Set(std::uint32_t bits, std::uint8_t typeCode)
    {
        value = bits;
        type = typeCode;
    }
};

// A condition on one parameter for one edge: comparator (0 none, 1 greater, 2 less, 3 equal,
// 4 true, 5 false, 6 trigger set, 7 trigger not set) and the typed value it compares with.
struct EdgeCondition : MechanimParameter
{
    std::int32_t comparator = 0;
};

// One ".animgraph" state machine. State name n belongs to node id n.
//
// Read through the accessors, changed only through Change or the setters; each change (a copy,
// an assignment and a file read included) gives the graph a generation no graph had before, so
// a reader that kept the generation knows whether anything it read may have changed.
class AnimationGraph
{
public:
    struct Contents
    {
        std::vector<std::string> stateNames;
        std::vector<std::string> parameterNames;
        std::vector<std::int32_t> parameterTypes; // MechanimParameterType, parallel to the names
        DirectedGraph graph;
        std::vector<std::vector<EdgeCondition>> edgeConditions; // per edge index
        std::uint32_t startingIndex = 1;                        // the state entered first
        std::vector<MathLib::Vector2D> nodePositions;           // per state, for the editing front end
    };

    // A condition the state machine's test reads: one that compares, or one on a trigger (held
    // on, it is consumed), with the position of its parameter.
    struct PreparedCondition
    {
        std::uint32_t parameter = 0;
        EdgeCondition condition;
    };
    // An edge's prepared conditions, in list order. Typed: the list has one condition per
    // declared parameter, every declared type is known and every numeric condition has its
    // parameter's type; for parameters of the declared types the edge then holds exactly when
    // its prepared conditions do.
    struct PreparedEdge
    {
        std::vector<PreparedCondition> conditions;
        bool typed = false;
    };

    AnimationGraph() : _generation(NextGeneration()) { Prepare(); }
    AnimationGraph(const AnimationGraph& other) : _contents(other._contents), _generation(NextGeneration())
    {
        Prepare();
    }
    AnimationGraph(AnimationGraph&& other) noexcept : _contents(std::move(other._contents)), _generation(NextGeneration())
    {
        Prepare();
        other.Change([](Contents&) {});
    }
    AnimationGraph& operator=(const AnimationGraph& other)
    {
        Change([&other](Contents& c) { c = other._contents; });
        return *this;
    }
    AnimationGraph& operator=(AnimationGraph&& other) noexcept
    {
        Change([&other](Contents& c) { c = std::move(other._contents); });
        other.Change([](Contents&) {});
        return *this;
    }

    const std::vector<std::string>& StateNames() const { return _contents.stateNames; }
    const std::vector<std::string>& ParameterNames() const { return _contents.parameterNames; }
    const std::vector<std::int32_t>& ParameterTypes() const { return _contents.parameterTypes; }
    const DirectedGraph& Graph() const { return _contents.graph; }
    const std::vector<std::vector<EdgeCondition>>& EdgeConditions() const { return _contents.edgeConditions; }
    std::uint32_t StartingIndex() const { return _contents.startingIndex; }
    const std::vector<MathLib::Vector2D>& NodePositions() const { return _contents.nodePositions; }
    const Contents& GetContents() const { return _contents; }
    std::uint64_t Generation() const { return _generation; }
    // The edges leaving a node id, in edge-list order (empty for a node without any).
    const std::vector<std::int64_t>& EdgesFrom(std::uint32_t node) const
    {
        static const std::vector<std::int64_t> none;
        return node < _edgesFrom.size() ? _edgesFrom[node] : none;
    }
    // Null for an edge without a condition list.
    const PreparedEdge* PreparedEdgeAt(std::size_t edge) const
    {
        return edge < _preparedEdges.size() ? &_preparedEdges[edge] : nullptr;
    }

    // Applies change(Contents&), prepares the edges again and moves the generation on.
    template <typename F>
    void Change(F&& change)
    {
        change(_contents);
        Prepare();
        _generation = NextGeneration();
    }
    void SetStartingIndex(std::uint32_t index)
    {
        Change([index](Contents& c) { c.startingIndex = index; });
    }

private:
    // Program-wide and never repeated, so two graphs never share one either.
    static std::uint64_t NextGeneration();
    void Prepare();

    Contents _contents;
    std::uint64_t _generation;
    std::vector<std::vector<std::int64_t>> _edgesFrom; // per node id
    std::vector<PreparedEdge> _preparedEdges;          // per edge with a condition list
};

namespace Serializer
{
    // Appends the file's frame timings and indices, so pass a new record.
    bool ReadAnimationClipFile(AnimMetaDataType& record, const std::string& path);
    std::string WriteAnimationClipFile(const AnimMetaDataType& record, const std::string& fileName);

    bool ReadAnimStateFile(AnimState& record, const std::string& path);
    std::string WriteAnimStateFile(const AnimState& record, const std::string& fileName);

    // Leaves the file in the shared document until its next reset.
    bool ReadAnimGraphFile(AnimationGraph& record, const std::string& path);
    // Renames, in record too, every state named exactly "Any State" to "Any State_" followed by
    // graphName up to its last "." (the whole name when it has none).
    std::string WriteAnimGraphFile(AnimationGraph& record, const std::string& fileName, const std::string& graphName);
}
