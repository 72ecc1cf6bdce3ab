/*
 * Runs an animation state machine for each entity with a cMechanim: it tests the graph's edges
 * against the component's parameters, times the edge it takes, and hands the entered state's
 * sprite sheet, clip, sound and timelines to the entity's other components. Update passes each
 * machine to Visit, which sets it up if needed and skips it while paused or while nothing has
 * changed since a test that found no edge. UpdateEntity then picks an edge through EdgeHolds and
 * Timing and switches state through ApplyState. EdgeHolds and UpdateEntity share the _triggers
 * scratch list, which is cleared for each machine. Init has to run first, because component
 * lookups go through the world it stores.
 */
#include "GameSystems/MechanimSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cTimeline.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameSystems/SpriteFrames.h"
#include "Managers/ResourceManager/AnimationResourceManagers.h"
#include "Managers/ResourceManager/TimelineResourceManager.h"
#include "WinFramework/FrameTimer.h"

#include <algorithm>

namespace
{
    const char* const SOURCE = "MechanimSystem";
    // Audio clip names of five characters or fewer are placeholders.
    constexpr std::size_t MIN_AUDIO_NAME_LENGTH = 6;

    // These numbers are matched against the comparator stored in each edge condition, so they must
    // stay as they are. A comparator that does not fit the parameter's type makes the condition
    // fail, except NONE, which holds for every type.
    enum Comparator : std::int32_t
    {
        NONE = 0,
        GREATER = 1,
        LESS = 2,
        EQUAL = 3,
        IS_TRUE = 4,
        IS_FALSE = 5,
        TRIGGER_SET = 6,
        TRIGGER_NOT_SET = 7,
    };

    AnimState* FindState(const std::string& fileName)
    {
        AnimStateResourceManager* states = AnimStateResourceManager::Get();
        return states ? states->GetState(fileName) : nullptr;
    }

    // The parameter stands on the left: parameter 5 with operand 3 satisfies GREATER and not LESS.
    // Callers pass equalAllowed as false for floats, so EQUAL never holds for them.
    template <typename T>
    bool Compare(std::int32_t comparator, T parameter, T operand, bool equalAllowed)
    {
        switch (comparator)
        {
        case GREATER: return parameter > operand;
        case LESS: return parameter < operand;
        case EQUAL: return equalAllowed && parameter == operand;
        default: return false;
        }
    }
}

// Shared by all instances of the system. It keeps the pause flag of the last finished Update, so
// that the next one can tell the start of a pause from its continuation.
std::atomic<bool> MechanimSystem::_lastUpdatePaused{false};

// The world is taken once here; a later change of the current world does not move this system to
// it.
void MechanimSystem::Init()
{
    DeclareSystemSignature<MechanimSystem>({COMPONENT_MECHANIM});
    _world = Core::Get().GetCurrentWorld();
}

template <typename T>
T* MechanimSystem::Find(Entity entity) const
{
    // The system's own world: on the scene-load thread that is world 0, where the load goes.
    return _world != nullptr ? _world->GetComponentManager().GetComponent<T>(entity) : nullptr;
}

// Faults are bits of one 16-bit mask per entity, so each kind is written out once and then stays
// silent until OnEntityAdded clears the mask. A new fault needs a bit of its own.
void MechanimSystem::Report(Entity entity, Fault fault, const std::string& message)
{
    if (Reported(entity, fault))
        return;
    _reported[entity] = static_cast<std::uint16_t>(_reported[entity] | fault);
    Debug::Diagnostic(SOURCE, "entity " + std::to_string(entity) + ": " + message);
}

void MechanimSystem::OnEntityAdded(Entity entity)
{
    if (entity < _reported.size())
        _reported[entity] = 0;
    SetUpEntity(entity);
}

bool MechanimSystem::SetUpEntity(Entity entity)
{
    cMechanim* mechanim = Find<cMechanim>(entity);
    return mechanim != nullptr && SetUp(entity, *mechanim);
}

// Puts the machine back to its beginning: parameters rebuilt from the graph's types, fresh timers
// for each state, and the starting state applied. Without a graph it returns before changing the
// component. It can return true with no state loaded; _isSetUp then stays as it was, and if that
// is false Visit tries again on the next Update.
bool MechanimSystem::SetUp(Entity entity, cMechanim& mechanim)
{
    AnimGraphResourceManager* graphs = AnimGraphResourceManager::Get();
    AnimationGraph* graph = graphs ? graphs->GetGraph(mechanim._animGraphName) : nullptr;
    if (graph == nullptr)
        return false;

    mechanim.Touch();
    mechanim._graph = graph;
    mechanim._parameters.clear();
    for (const std::int32_t type : graph->ParameterTypes())
    {
        // A skipped type shifts the parameters behind it: three types with the middle one unknown
        // give two parameters. The counts then differ, which keeps UpdateEntity from using the
        // prepared conditions and sends EdgeHolds through its checked path.
        if (!MechanimParameter::IsKnownType(type))
        {
            Report(entity, BAD_TYPE_CODE,
                   "graph \"" + mechanim._animGraphName + "\" declares parameter type " + std::to_string(type) +
                       ", which is no parameter type; it gets no parameter.");
            continue;
        }
        MechanimParameter parameter;
        parameter.type = static_cast<std::uint8_t>(type);
        mechanim._parameters.push_back(parameter);
    }
    mechanim._stateTimers.assign(graph->StateNames().size(), MechanimStateTimers());

    const std::uint32_t start = graph->StartingIndex();
    // This also catches a graph without states, where even a start of 0 is out of range.
    if (start >= graph->StateNames().size())
    {
        Report(entity, BAD_START,
               "graph \"" + mechanim._animGraphName + "\" starts at state " + std::to_string(start) + " but has " +
                   std::to_string(graph->StateNames().size()) + " states; the machine does not run.");
        mechanim._currentState = nullptr;
        return false;
    }
    mechanim._currentStateIndex = start;
    mechanim._currentStateName = graph->StateNames()[start];
    mechanim._currentState = FindState(MechanimStateFileName(mechanim._currentStateName));
    mechanim._anyState = FindState(MechanimAnyStateFileName(mechanim._animGraphName));
    if (mechanim._currentState != nullptr)
        mechanim._isSetUp = true;
    ApplyState(entity, mechanim);
    return true;
}

void MechanimSystem::ApplyState(Entity entity)
{
    if (cMechanim* mechanim = Find<cMechanim>(entity))
        ApplyState(entity, *mechanim);
}

// Applies the current state to whichever of the sprite, animation, audio and timeline components
// the entity has. While the entry timer runs, a call only counts it down. UpdateEntity therefore
// calls this both to advance the wait and to enter a state.
void MechanimSystem::ApplyState(Entity entity, cMechanim& mechanim)
{
    if (mechanim._currentState == nullptr)
        mechanim._currentState = FindState(MechanimStateFileName(mechanim._currentStateName));
    if (mechanim._currentState == nullptr)
        return;
    const AnimState& state = *mechanim._currentState;
    MechanimStateTimers& timers = mechanim.CurrentTimers();
    // With 0.03 left and a frame of 0.02, the first call leaves 0.01 and returns; the second
    // reaches -0.01 and falls through to apply the state.
    if (timers.entryTimer > 0.0f)
    {
        timers.entryTimer -= FrameTimer::GetDeltaTime();
        if (timers.entryTimer > 0.0f)
            return;
    }
    timers.entryTimer = 0.0f;
    timers.pendingEdge = -1;

    if (cSprite* sprite = Find<cSprite>(entity))
        SpriteFrames::ApplySpriteSheet(*sprite, state.spriteSheetTexture);
    if (cAnimation* animation = Find<cAnimation>(entity))
        // The same clip keeps running: its frame and time are left alone.
        if (!SameRecordName(animation->animationDataName, state.spriteSheetAnimation))
        {
            animation->SetAnimation(state.spriteSheetAnimation);
            animation->currentAnimationDuration = timers.clipStart;
            animation->SetLoopAnimationFlag(state.loop);
        }
    cAudioSource* audio = state.audioClip.size() >= MIN_AUDIO_NAME_LENGTH ? Find<cAudioSource>(entity) : nullptr;
    if (audio != nullptr)
    {
        // The state's sound never loops and restarts on every application.
        audio->SetisPlaying(false);
        audio->SetAudioFile(state.audioClip);
        audio->SetLoop(false);
        // While paused the sound is loaded but not started, so the reset that Visit makes at the
        // start of a pause stays silent.
        if (!paused)
            audio->SetisPlaying(true);
    }
    if (cTimeline* timeline = Find<cTimeline>(entity))
    {
        // A copy, because the names are replaced by file names below and the state itself must
        // keep its timeline names. Without a manager each name becomes "INVALID".
        std::vector<std::string> files = state.timelines;
        TimelineResourceManager* timelines = TimelineResourceManager::Get();
        for (std::string& name : files)
            name = timelines ? timelines->FindFileByTimelineName(name) : std::string("INVALID");
        cTimeline::BindTimelines(files, timeline);
    }
}

// Tests one condition against one parameter. typeError is only ever set here, never cleared, so
// the caller must pass it in as false. Numeric types need the condition and the parameter to carry
// the declared type; bools and triggers check the parameter alone.
bool MechanimSystem::EvaluateCondition(std::int32_t typeCode, const EdgeCondition& condition,
                                       const MechanimParameter& parameter, bool& typeError)
{
    // This comes before the type checks, so an unused condition holds without a type error even
    // when its type is unknown.
    if (condition.comparator == NONE)
        return true;
    const std::int32_t comparator = condition.comparator;
    switch (typeCode)
    {
    case MECHANIM_INT:
    case MECHANIM_UINT:
    case MECHANIM_FLOAT:
        if (condition.type != typeCode || parameter.type != typeCode)
        {
            typeError = true;
            return false;
        }
        if (typeCode == MECHANIM_INT)
            return Compare(comparator, parameter.GetInt(), condition.GetInt(), true);
        if (typeCode == MECHANIM_UINT)
            return Compare(comparator, parameter.GetUint(), condition.GetUint(), true);
        return Compare(comparator, parameter.GetFloat(), condition.GetFloat(), false);
    case MECHANIM_BOOL:
    case MECHANIM_TRIGGER:
        if (parameter.type != typeCode)
        {
            typeError = true;
            return false;
        }
        // A bool counts as true only at exactly 1 and as false only at 0; a byte of 2 satisfies
        // neither. A trigger is set at 1 or more.
        if (typeCode == MECHANIM_BOOL)
            return comparator == IS_TRUE ? parameter.GetByte() == 1 : comparator == IS_FALSE && parameter.GetByte() == 0;
        return comparator == TRIGGER_SET ? parameter.GetByte() >= 1
                                         : comparator == TRIGGER_NOT_SET && parameter.GetByte() == 0;
    default: // no type to check against: the condition does not hold
        return false;
    }
}

// An edge holds when all its conditions do. Prepared edges take the short path, which needs
// parameters that match the graph's types one for one; the others pair condition m with parameter
// m and check each index and type. Triggers that were met are noted in _triggers and reset later
// by UpdateEntity.
bool MechanimSystem::EdgeHolds(Entity entity, const cMechanim& mechanim, std::size_t edge, bool typedParameters)
{
    const AnimationGraph& graph = *mechanim._graph;
    const AnimationGraph::PreparedEdge* prepared = graph.PreparedEdgeAt(edge);
    if (typedParameters && prepared != nullptr && prepared->typed)
    {
        // Nothing here can be at fault: the conditions that always hold are left out.
        for (const AnimationGraph::PreparedCondition& c : prepared->conditions)
        {
            const MechanimParameter& parameter = mechanim._parameters[c.parameter];
            bool typeError = false;
            if (!EvaluateCondition(parameter.type, c.condition, parameter, typeError))
                return false;
            if (parameter.type == MECHANIM_TRIGGER &&
                std::find(_triggers.begin(), _triggers.end(), c.parameter) == _triggers.end())
                _triggers.push_back(c.parameter);
        }
        return true;
    }
    if (edge >= graph.EdgeConditions().size())
    {
        Report(entity, NO_CONDITIONS,
               "graph \"" + mechanim._animGraphName + "\" has no condition list for edge " + std::to_string(edge) +
                   "; the edge never passes.");
        return false;
    }
    const std::vector<EdgeCondition>& conditions = graph.EdgeConditions()[edge];
    const std::vector<MechanimParameter>& parameters = mechanim._parameters;
    // A mismatch is reported but does not end the test. With two conditions and three parameters
    // the third parameter is ignored; with three conditions and two parameters the edge fails at
    // the third condition at the latest. Asking Reported first avoids building the message again
    // on later frames.
    if (conditions.size() != parameters.size() && !Reported(entity, COUNT_MISMATCH))
        Report(entity, COUNT_MISMATCH, "Mismatch between edge criteria and component criterias");
    if (conditions.empty())
        return false;
    const std::vector<std::int32_t>& types = graph.ParameterTypes();
    for (std::size_t m = 0; m < conditions.size(); ++m)
    {
        if (m >= parameters.size())
            return false;
        bool typeError = false;
        // -1 marks a condition with no declared type, which then holds only if its comparator is
        // NONE.
        const std::int32_t declared = m < types.size() ? types[m] : -1;
        const bool holds = EvaluateCondition(declared, conditions[m], parameters[m], typeError);
        if (typeError)
        {
            if (!Reported(entity, TYPE_ERROR))
                Report(entity, TYPE_ERROR,
                       "condition " + std::to_string(m) + " of edge " + std::to_string(edge) + " in graph \"" +
                           mechanim._animGraphName + "\" does not match the type of its parameter; it does not hold.");
            return false;
        }
        if (!holds)
            return false;
        // Consumed later, whether or not the rest of the edge holds.
        if (parameters[m].type == MECHANIM_TRIGGER && std::find(_triggers.begin(), _triggers.end(), m) == _triggers.end())
            _triggers.push_back(m);
    }
    return true;
}

// Reads one timing of an edge. The lists are indexed by the edge's number in the whole graph, not
// by its place within the state. If the preferred state's list is too short the other state's is
// used: for edge 4, lists of three and six entries give the second one's value. When neither
// reaches, out is left alone and the result is false.
bool MechanimSystem::Timing(Entity entity, const cMechanim& mechanim, std::vector<float> AnimState::*list,
                            std::size_t edge, bool anyStateFirst, float& out)
{
    const AnimState* first = anyStateFirst ? mechanim._anyState : mechanim._currentState;
    const AnimState* second = anyStateFirst ? mechanim._currentState : mechanim._anyState;
    if (first != nullptr && edge < (first->*list).size())
    {
        out = (first->*list)[edge];
        return true;
    }
    if (anyStateFirst && first == nullptr)
        Report(entity, NO_ANY_STATE,
               "graph \"" + mechanim._animGraphName + "\" has no \"" + MechanimAnyStateFileName(mechanim._animGraphName) +
                   "\"; the timings of its \"Any State\" transitions come from the current state.");
    if (second != nullptr && edge < (second->*list).size())
    {
        out = (second->*list)[edge];
        return true;
    }
    Report(entity, SHORT_TIMINGS,
           "state \"" + mechanim._currentStateName + "\" has no timings for edge " + std::to_string(edge) +
               "; the transition is not taken.");
    return false;
}

// Works in steps: collect the edges that may be taken, reset the triggers they met, wait for an
// exit time, count down the delay, then switch. Visit has already made sure that the graph and
// current state exist and that the state index is in range.
void MechanimSystem::UpdateEntity(Entity entity, cMechanim& mechanim, float frameTime)
{
    const AnimationGraph& graph = *mechanim._graph;
    // Stays in place: only a switch makes another state's timers current.
    MechanimStateTimers& timers = mechanim.CurrentTimers();
    // Read before the loop, since ApplyState can change both timers.
    const bool settled = timers.pendingEdge == -1 && timers.entryTimer <= 0.0f;
    const std::uint64_t stampBefore = mechanim.Stamp();
    _candidates.clear();
    _triggers.clear();
    bool held = false;
    std::int64_t chosen = 0;
    std::uint32_t leftAt = mechanim._currentStateIndex;
    const std::vector<std::int32_t>& types = graph.ParameterTypes();
    const std::vector<MechanimParameter>& parameters = mechanim._parameters;
    // When true, EdgeHolds may index the parameters from prepared conditions without checking
    // bounds or types.
    const bool typedParameters =
        parameters.size() == types.size() &&
        std::equal(parameters.begin(), parameters.end(), types.begin(),
                   [](const MechanimParameter& p, std::int32_t type) { return p.type == type; });

    // Node 0 holds the "Any State" edges. They are tried only when the current state's own edges
    // give no candidate.
    const std::uint32_t nodes[2] = {mechanim._currentStateIndex, 0};
    for (const std::uint32_t node : nodes)
    {
        leftAt = node;
        // Copied first because ApplyState can set pendingEdge back to -1; the edge must still
        // remain the only candidate and end the loop. Its conditions are not tested again, as its
        // triggers may already have been reset.
        const std::int32_t pending = timers.pendingEdge;
        if (pending != -1)
        {
            _candidates.assign(1, pending);
            chosen = pending;
        }
        // The entry timer counts down once for every node examined.
        if (timers.entryTimer > 0.0f)
            ApplyState(entity, mechanim);
        if (pending != -1)
            break;
        for (const std::int64_t e : graph.EdgesFrom(node))
        {
            const std::size_t edge = static_cast<std::size_t>(e);
            if (!EdgeHolds(entity, mechanim, edge, typedParameters))
                continue;
            // Set before the timing and clip checks, so an edge that is merely waiting keeps the
            // machine from being marked quiet.
            held = true;
            // A state that waits for its clip holds back edges with a delay of 0 or more.
            float delay = 0.0f;
            if (!Timing(entity, mechanim, &AnimState::transitionDelays, edge, false, delay))
                continue;
            // An entity without a cAnimation is not held back, and a negative delay lets the edge
            // interrupt the clip.
            if (mechanim._currentState->finishPlaying && delay >= 0.0f)
            {
                const cAnimation* animation = Find<cAnimation>(entity);
                if (animation != nullptr && !animation->finishedAnimationFlag)
                    continue;
            }
            // Ends up as the last candidate, whereas the exit time search below takes the first
            // one whose time has come.
            chosen = e;
            _candidates.push_back(e);
        }
        if (!_candidates.empty())
            break;
    }

    // Consumed whether or not a transition follows; a parameter without a name is not.
    const std::vector<std::string>& names = graph.ParameterNames();
    // Reset only after the loop, so that several edges using the same trigger all see it set
    // within this update.
    for (const std::size_t m : _triggers)
        if (m < names.size())
            mechanim.SetTrigger(names[m], 0);
    if (_candidates.empty())
    {
        // Held edges wait on clips and timings; a trigger consumed from 1 or more changed the
        // stamp. Otherwise the same test would find the same.
        if (settled && !held && mechanim.Stamp() == stampBefore && entity < _quiet.size())
            _quiet[entity] = {&graph, graph.Generation(), stampBefore};
        return;
    }

    std::int64_t edge = timers.pendingEdge;
    if (edge == -1)
    {
        bool armed = false;
        // With a frame of 0.02, an exit time of 0.03 and one candidate, elapsed is 0.02 on the
        // first update and 0.04 on the second, which arms the edge. With two such candidates the
        // second one is armed within the first update.
        for (const std::int64_t candidate : _candidates)
        {
            // Elapsed grows once for every candidate examined.
            timers.elapsed += frameTime;
            float exitTime = 0.0f;
            if (Timing(entity, mechanim, &AnimState::exitTimes, static_cast<std::size_t>(candidate), false, exitTime) &&
                timers.elapsed >= exitTime)
            {
                timers.pendingEdge = static_cast<std::int32_t>(candidate);
                armed = true;
                break;
            }
        }
        edge = armed ? timers.pendingEdge : chosen;
        const std::size_t e = static_cast<std::size_t>(edge);
        const bool fromAnyState = leftAt == 0;
        // An edge of the current state waits here for its exit time, and elapsed keeps its sum for
        // the next update. An edge out of node 0 goes on without waiting.
        if (!fromAnyState && !armed)
            return;
        float delay = 0.0f, clipStart = 0.0f, entryWait = 0.0f, exitTime = 0.0f;
        // All four values are read into locals first, so a missing one leaves the countdowns as
        // they were. For an edge out of node 0 the "Any State" timings take precedence.
        if (!Timing(entity, mechanim, &AnimState::transitionDelays, e, fromAnyState, delay) ||
            !Timing(entity, mechanim, &AnimState::clipStartTimes, e, fromAnyState, clipStart) ||
            !Timing(entity, mechanim, &AnimState::entryWaits, e, fromAnyState, entryWait) ||
            !Timing(entity, mechanim, &AnimState::exitTimes, e, fromAnyState, exitTime))
        {
            timers.pendingEdge = -1;
            return;
        }
        timers.delayCountdown = delay;
        timers.clipStart = clipStart;
        timers.entryTimer = entryWait;
        timers.elapsed = exitTime;
    }

    const std::vector<DirectedGraph::Edge>& edges = graph.Graph().edges;
    // The order matters: the sign is checked before the cast and the range before the edge is
    // read.
    if (edge < 0 || static_cast<std::size_t>(edge) >= edges.size() ||
        edges[static_cast<std::size_t>(edge)].to >= graph.StateNames().size())
    {
        Report(entity, BAD_EDGE,
               "edge " + std::to_string(edge) + " of graph \"" + mechanim._animGraphName +
                   "\" leads to no state; it is dropped.");
        timers.pendingEdge = -1;
        return;
    }
    const std::uint32_t target = edges[static_cast<std::size_t>(edge)].to;
    // A delay of 0.05 with frames of 0.02 runs 0.03, 0.01, -0.01 and returns each time, so the
    // switch comes on the fourth update. A delay of 0 or less switches at once.
    if (timers.delayCountdown > 0.0f)
    {
        timers.delayCountdown -= frameTime;
        return;
    }

    // This clears the timers of the state being left. Once the index changes, CurrentTimers
    // returns those of the target.
    timers.pendingEdge = -1;
    mechanim._currentStateIndex = target;
    mechanim._currentStateName = graph.StateNames()[target];
    mechanim._currentState = FindState(MechanimStateFileName(mechanim._currentStateName));
    // Marks the machine as changed, so that a quiet record made for the old state cannot hide the
    // new state's edges.
    mechanim.Touch();
    MechanimStateTimers& entered = mechanim.CurrentTimers();
    // Exit times count from this entry, not from time left over from an earlier stay in the same
    // state.
    entered.elapsed = 0.0f;
    entered.delayCountdown = 0.0f;
    ApplyState(entity, mechanim);
}

void MechanimSystem::Visit(Entity entity, cMechanim& mechanim, bool firstPausedUpdate, float frameTime)
{
    // The first paused Update sends each machine back through SetUp, to its starting state with
    // new parameters and timers. This has to come before the paused return below, which stops
    // everything else.
    if (firstPausedUpdate)
        mechanim._isSetUp = false;
    if (!mechanim._isSetUp)
        SetUp(entity, mechanim);
    if (paused || mechanim._graph == nullptr || mechanim._currentState == nullptr)
        return;
    const AnimationGraph& graph = *mechanim._graph;
    if (mechanim._currentStateIndex >= graph.StateNames().size())
    {
        // A read index outside the graph: no state is entered (nor timers made for it).
        Report(entity, BAD_STATE,
               "state index " + std::to_string(mechanim._currentStateIndex) + " is no state of graph \"" +
                   mechanim._animGraphName + "\" (" + std::to_string(graph.StateNames().size()) +
                   " states); the machine does not run.");
        return;
    }
    if (entity < _quiet.size())
    {
        // The stamp covers changes to the component, the generation changes to the graph. Skipping
        // loses no time, because elapsed grows only when there are candidates.
        const QuietTest& quiet = _quiet[entity];
        if (quiet.stamp == mechanim.Stamp() && quiet.graph == &graph && quiet.generation == graph.Generation())
            return;
    }
    UpdateEntity(entity, mechanim, frameTime);
}

void MechanimSystem::Update()
{
    if (_world != nullptr)
    {
        const float frameTime = FrameTimer::GetDeltaTime();
        // Worked out once before the loop so that all machines see the same answer; the flag is
        // stored only after the loop, as storing it earlier would hide the start of the pause.
        const bool firstPausedUpdate = paused && !_lastUpdatePaused.load();
        ComponentStorage<cMechanim, WORLD_COMPONENT_CAPACITY>* machines =
            _world->GetComponentManager().GetTypedStorage<cMechanim>();
        if (machines != nullptr)
            entities.ForEach([&](Entity entity) {
                if (cMechanim* mechanim = machines->GetTyped(entity))
                    Visit(entity, *mechanim, firstPausedUpdate, frameTime);
            });
    }
    _lastUpdatePaused.store(paused);
}
