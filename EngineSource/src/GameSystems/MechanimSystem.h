#pragma once
// Runs the animation state machines of the entities with a cMechanim, visiting them in
// ascending entity id. Per machine, the transitions out of the current state (then, when none
// holds, those out of the "Any State" node 0) are tested against its parameters; a holding
// transition is armed once its exit time is reached, switches after its delay, and the new
// state is applied: its sprite sheet to the cSprite, its clip to the cAnimation, its sound to
// the cAudioSource and its timelines to the cTimeline. Triggers a tested condition held on are
// consumed.
//
// The timers and the armed edge are kept per entity (in cMechanim), never in the state records
// that every entity in a state shares. Bad data (a condition of the wrong type, a missing
// condition list, timing lists shorter than the edges, a state index or an edge naming no
// state) makes the condition or transition fail, with one line per entity and fault.
//
// A test that found no holding edge and changed nothing is not repeated while the machine's
// stamp (cMechanim::Stamp: any change to it) and its graph's generation stay as they were: it
// would find the same.

#include "Architecture/ECS/ComponentStorage.h"
#include "Architecture/ECS/ComponentTypes.h"
#include "Architecture/ECS/EntityManager.h"
#include "Architecture/ECS/System.h"
#include "Serialization/AnimationFiles.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class World;
class cMechanim;

class MechanimSystem : public System
{
public:
    void Init() override;
    void Update() override;
    void Render() override {}
    // A joining entity (perhaps a reused id) gets its fault lines afresh, then is set up.
    void OnEntityAdded(Entity entity) override;
    void OnEntityRemoved(Entity) override {}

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
        BAD_STATE = 256,
    };
    // What a machine's latest test that found nothing read.
    struct QuietTest
    {
        const AnimationGraph* graph = nullptr;
        std::uint64_t generation = 0;
        std::uint64_t stamp = 0; // 0: none
    };

    template <typename T>
    T* Find(Entity entity) const;
    bool Reported(Entity entity, Fault fault) const
    {
        return entity >= _reported.size() || (_reported[entity] & fault) != 0;
    }
    void Report(Entity entity, Fault fault, const std::string& message);
    bool SetUp(Entity entity, cMechanim& mechanim);
    void ApplyState(Entity entity, cMechanim& mechanim);
    void Visit(Entity entity, cMechanim& mechanim, bool firstPausedUpdate, float frameTime);
    void UpdateEntity(Entity entity, cMechanim& mechanim, float frameTime);
    // Whether every condition of the edge holds; trigger parameters held on join _triggers.
    // typedParameters: the machine's parameters have the graph's declared types, so a typed
    // prepared edge is tested through its prepared conditions.
    bool EdgeHolds(Entity entity, const cMechanim& mechanim, std::size_t edge, bool typedParameters);
    // The timing of edge from the list of the state being left (or of the any-state record
    // first), falling back to the other record when the list is too short; false (with a line)
    // when neither has it, and the transition is not taken.
    bool Timing(Entity entity, const cMechanim& mechanim, std::vector<float> AnimState::*list, std::size_t edge,
                bool anyStateFirst, float& out);

    // The paused state seen at the end of the latest update of any world's system.
    static std::atomic<bool> _lastUpdatePaused;

    World* _world = nullptr;
    std::array<std::uint16_t, MAX_ENTITIES> _reported{};
    std::array<QuietTest, MAX_ENTITIES> _quiet{};
    // Scratch of one machine's test, kept for its capacity.
    std::vector<std::int64_t> _candidates; // edges that passed, in order found
    std::vector<std::size_t> _triggers;    // parameter positions to consume
};
