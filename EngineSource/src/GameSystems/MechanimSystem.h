#pragma once
// Runs the animation state machines of the entities with a cMechanim. Each frame, per entity,
// the transitions out of the current state (then, when none holds, those out of the "Any
// State" node 0) are tested against the entity's parameters; a holding transition is armed
// once its exit time is reached, switches after its delay, and the new state is applied: its
// sprite sheet to the cSprite, its clip to the cAnimation, its sound to the cAudioSource and
// its timelines to the cTimeline. Triggers a tested condition held on are consumed.
//
// The timers and the armed edge are kept per entity (cMechanim::stateTimers), never in the
// state records that every entity in a state shares. Bad data (a condition of the wrong type,
// a missing condition list, timing lists shorter than the edges, a starting index or an edge
// naming no state) makes the condition or transition fail, with one line per entity and fault.
//
// The test reads each graph as a table prepared once per change of its edges, conditions or
// parameter types and names: per node its outgoing edges, per condition its parameter position
// with the type it needs and the comparison as a key range, per trigger the earlier parameters
// of its name (a held trigger is cleared as cMechanim::SetTrigger(name, 0) would clear it).
//
// A test that found no holding edge and changed nothing is not repeated while the entity's
// state, its parameters (their stamp) and its graph's edges, conditions and parameter types
// and names stay as they were: it would find the same. Nor is it for another machine at rest
// in the same state of the same graph with the same parameter values, once a test of that
// state met no fault in the graph's data (faults are reported for every machine).
//
// A machine at rest (its test found nothing, and it has no pending edge, no entry timer and no
// set-up to retry) is not visited at all until something wakes it: a change of its parameters,
// state or graph through cMechanim (each wakes its entity's mark), a change of its graph's
// contents (the graphs with machines at rest are compared every update), a component of the
// storage stored, removed, replaced or read, a change of the graph manager's table, or the
// first paused update. Those last ones make the update visit every machine, as the pass
// before any rest did; the others only the woken. A machine that switches into a state where
// another's test with the same values found nothing rests from the switch on, as the next
// update's test would have found.
//
// The records a switch needs (the state's, its sprite sheet, texture and clip) are found by
// name once per graph state and kept while the names and the managers' generations stay the
// same, so edits and reloads are seen at the next switch.

#include "Architecture/ECS/ComponentStorage.h"
#include "Architecture/ECS/ComponentTypes.h"
#include "Architecture/ECS/EntityManager.h"
#include "Architecture/ECS/System.h"
#include "GameSystems/SpriteFrames.h"
#include "Serialization/AnimationFiles.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class World;
class cAnimation;
class cAudioSource;
class cMechanim;
class cSprite;
class cTimeline;

class MechanimSystem : public System
{
public:
    void Init() override;
    void Update() override;
    void Render() override {}
    void OnEntityAdded(Entity entity) override { SetUpEntity(entity); }
    void OnEntityRemoved(Entity) override {}
    MechanimSystem();

    // Binds the graph, builds the zeroed parameters, enters the starting state and applies it;
    // false when there is no component, graph or valid starting state (tried again next update).
    bool SetUpEntity(Entity entity);
    // Applies the current state once its entry timer has run out.
    void ApplyState(Entity entity);

    // Whether condition holds for parameter, the graph declaring type typeCode. A parameter or
    // condition of another type is a type error: typeError is set and the result is false.
    static bool EvaluateCondition(std::int32_t typeCode, const EdgeCondition& condition, const MechanimParameter& parameter,
                                  bool& typeError);

private:
    enum Fault : std::uint16_t
    {
        COUNT_MISMATCH = 1,
        TYPE_ERROR = 2,
        NO_CONDITIONS = 4,
        SHORT_TIMINGS = 8,
        NO_ANY_STATE = 16,
        BAD_START = 32,
        BAD_EDGE = 64,
        BAD_TYPE_CODE = 128,
    };
    // The world's storages, reached once per pass instead of once per component look-up.
    template <typename T>
    using Storage = ComponentStorage<T, WORLD_COMPONENT_CAPACITY>;
    struct Storages
    {
        Storage<cMechanim>* mechanim = nullptr;
        Storage<cAnimation>* animation = nullptr;
        Storage<cSprite>* sprite = nullptr;
        Storage<cAudioSource>* audio = nullptr;
        Storage<cTimeline>* timeline = nullptr;
    };
    void ReachStorages();
    template <typename T>
    static T* Find(Storage<T>* storage, Entity entity)
    {
        return storage != nullptr ? storage->GetTyped(entity) : nullptr;
    }

    bool Reported(Entity entity, Fault fault) const
    {
        return entity >= _reported.size() || (_reported[entity] & fault) != 0;
    }
    void Report(Entity entity, Fault fault, const std::string& message);
    bool SetUp(Entity entity, cMechanim& mechanim);
    // Kept out of the per-edge path: the lines are built only when one is written.
    void ReportEdgeFault(Entity entity, const cMechanim& mechanim, Fault fault, std::size_t edge, std::size_t condition);
    // Through the kept records of bindings when given (the update's switches), else by name.
    struct ResolvedState;
    void ApplyState(Entity entity, cMechanim& mechanim, ResolvedState* bindings);
    // A graph's edges and conditions laid out for the transition test, rebuilt when its
    // generation changes: per node its outgoing edges, per edge its conditions with their
    // types and comparisons resolved, and per parameter the earlier ones of its name.
    struct PreparedCondition
    {
        // Most conditions hold when a key made of the value's bits lies in [low, low + span].
        std::int64_t low = 0;
        std::uint64_t span = 0;
        std::uint32_t parameter = 0; // position in the parameter list
        std::uint32_t mask = 0;      // the value bits of an unsigned key (a float's bits)
        std::uint8_t kind = 0;
        std::uint8_t type = 0;     // the parameter type it needs
        std::uint8_t typeMask = 0; // 0 when any type will do
    };
    struct PreparedEdge
    {
        std::uint32_t edge = 0;
        std::uint32_t firstCondition = 0;
        std::uint32_t conditionCount = 0;
        bool hasConditions = false; // the graph has a condition list for it
    };
    struct PreparedGraph
    {
        std::vector<std::uint32_t> nodeStart; // per node id, into outgoing; one past the last
        std::vector<PreparedEdge> outgoing;   // grouped by from id, in edge order
        std::vector<PreparedEdge> unindexed;  // edges whose from id is too large for nodeStart
        std::vector<std::uint32_t> unindexedFrom;
        std::vector<PreparedCondition> conditions;
        std::vector<std::uint32_t> namesakeStart; // per parameter name, into namesakes
        std::vector<std::uint32_t> namesakes;     // earlier positions with the same name
    };
    static void Prepare(const AnimationGraph& graph, PreparedGraph& prepared);
    // What testing a condition needs that depends on the graph alone (its declared type).
    static void PrepareCondition(std::int32_t declared, const EdgeCondition& condition, PreparedCondition& prepared);
    static void PrepareTest(std::int32_t declared, const EdgeCondition& condition, PreparedCondition& prepared);
    static bool ConditionHolds(const PreparedCondition& condition, const MechanimParameter& parameter, bool& typeError);
    // The key comparison of a condition of kind KEY_UNSIGNED (0) or KEY_SIGNED (1).
    static bool KeyHolds(const PreparedCondition& c, const MechanimParameter& parameter)
    {
        const std::int64_t key = c.kind != 0 ? static_cast<std::int64_t>(parameter.GetInt())
                                             : static_cast<std::int64_t>(parameter.value & c.mask);
        return static_cast<std::uint64_t>(key - c.low) <= c.span;
    }
    // Whether every condition of the edge holds; trigger parameters held on join _triggers.
    // The first 64 parameter positions join triggers as bits, later ones _triggers.
    bool EdgeHolds(Entity entity, cMechanim& mechanim, const PreparedGraph& prepared, const PreparedEdge& edge,
                   std::uint64_t& triggers);
    // Clears the held triggers as cMechanim::SetTrigger(name, 0) would, by the prepared names.
    void ConsumeTriggers(cMechanim& mechanim, const PreparedGraph& prepared, std::uint64_t triggers);
    void ConsumeTrigger(cMechanim& mechanim, const PreparedGraph& prepared, std::size_t position);
    // The timing of edge from the list of the state being left (or of the any-state record
    // first), falling back to the other record when the list is too short; false (with a line)
    // when neither has it, and the transition is not taken.
    template <std::vector<float> AnimState::*list>
    bool Timing(Entity entity, const cMechanim& mechanim, std::size_t edge, bool anyStateFirst, float& out);
    // The rest of Timing, when the first record has no timing for the edge.
    bool FallbackTiming(Entity entity, const cMechanim& mechanim, std::vector<float> AnimState::*list, std::size_t edge,
                        bool anyStateFirst, float& out);
    void UpdateEntity(Entity entity, cMechanim& mechanim, float frameTime);
    // One machine's part of an update; marks it at rest or to be visited again.
    void Visit(Entity entity, cMechanim* mechanim, bool firstPausedUpdate, float frameTime);
    // Whether the update must visit every machine rather than the marked ones.
    bool MustVisitAll(bool firstPausedUpdate);
    void VisitMarked(Storage<cMechanim>* machines, bool firstPausedUpdate, float frameTime);

    // What an entity's latest transition test read, when it found nothing to do.
    struct QuietTest
    {
        const AnimationGraph* graph = nullptr;
        std::uint64_t generation = 0;     // of the graph's contents
        std::uint64_t parameterStamp = 0;
        std::uint32_t stateIndex = 0;
        bool valid = false;
    };
    // The parameter values of a state's latest transition test that found nothing, took no
    // fault path and changed nothing: a machine at rest in that state with the same values
    // would find the same, whichever machine it is.
    static constexpr std::size_t QUIET_VALUES = 8;
    struct QuietValues
    {
        std::uint64_t generation = 0; // of the graph's contents; 0 for none
        std::size_t count = 0;
        std::array<MechanimParameter, QUIET_VALUES> values{};
    };
    // A graph state's record and what applying it found.
    struct ResolvedState
    {
        std::string name; // the graph's state name the record was found for
        std::uint64_t generation = 0; // of the state manager
        AnimState* record = nullptr;
        SpriteFrames::SheetBinding sheet;
        std::string clipName;
        AnimMetaDataType* clip = nullptr;
        std::uint64_t clipGeneration = 0;
    };
    // A graph's contents as the transition test reads them, compared once per update.
    struct WatchedGraph
    {
        const AnimationGraph* graph = nullptr;
        std::vector<DirectedGraph::Edge> edges;
        std::vector<std::vector<EdgeCondition>> conditions;
        std::vector<std::int32_t> parameterTypes;
        std::vector<std::string> parameterNames; // trigger consumption goes by name
        std::uint64_t generation = 0;
        std::uint64_t checkedAt = 0; // update count
        std::vector<ResolvedState> states; // by state index
        PreparedGraph prepared;
        std::vector<QuietValues> quietValues; // by state index
        bool resting = false; // machines running it are at rest, unvisited
    };
    // The graph's entry; after GenerationOf for it this update, without a search.
    WatchedGraph& WatchedOf(const AnimationGraph& graph)
    {
        if (_lastWatched < _watched.size() && _watched[_lastWatched].graph == &graph)
            return _watched[_lastWatched];
        return _watched[WatchIndex(graph)];
    }
    // The position of the graph's entry in _watched, made when there is none.
    std::size_t WatchIndex(const AnimationGraph& graph);
    // The graph's state at index (one of its states), its record ("<name>.animstate", null when
    // none) found again when the name or the state manager's generation changed.
    ResolvedState& StateAt(const AnimationGraph& graph, std::uint32_t index);
    // Where the records applying the entity's current state found are kept.
    ResolvedState& BindingsOf(const cMechanim& mechanim);
    static AnimMetaDataType* ClipOf(const std::string& name, ResolvedState& bindings);
    bool StillQuiet(Entity entity, cMechanim& mechanim);
    bool FoundQuietBefore(const WatchedGraph& watched, const cMechanim& mechanim);
    void KeepQuietValues(WatchedGraph& watched, const cMechanim& mechanim);
    // A number that changes whenever the graph's edges, conditions or parameters do.
    std::uint64_t GenerationOf(const AnimationGraph& graph)
    {
        return &graph == _lastGraph ? _lastGeneration : CheckGeneration(graph);
    }
    std::uint64_t CheckGeneration(const AnimationGraph& graph);

    // The paused state seen at the end of the latest update of any world's system.
    static std::atomic<bool> _lastUpdatePaused;

    World* _world = nullptr;
    Storages _storages;
    std::array<std::uint16_t, MAX_ENTITIES> _reported{};
    std::vector<PreparedEdge> _scanned;    // scratch for a node id too large to index
    std::vector<std::int64_t> _candidates; // edges that passed, in order found
    std::vector<std::size_t> _triggers;    // graph parameter positions from 64 on to consume
    bool _edgeFault = false;               // the current test met a fault in an edge's data
    std::array<QuietTest, MAX_ENTITIES> _quiet{};
    std::vector<WatchedGraph> _watched;
    // By entity: 1 when the machine is to be visited at the next update, 0 when at rest; then
    // MARK_PADDING zeros, so that the scan reads whole words from any id.
    static constexpr std::size_t MARK_PADDING = 8;
    std::shared_ptr<std::vector<std::uint8_t>> _marks;
    bool _visitAll = true;
    std::uint64_t _storageRevision = 0; // of the cMechanim storage at the latest update
    std::uint64_t _graphTable = 0;      // the graph manager's generation at the latest update
    ResolvedState _looseBindings; // for a machine whose state is no state of its graph
    std::size_t _lastWatched = 0;
    // The graph GenerationOf last answered for in this update, and its answer.
    const AnimationGraph* _lastGraph = nullptr;
    std::uint64_t _lastGeneration = 0;
    std::uint64_t _updates = 0;
    std::uint64_t _generations = 0;
};
