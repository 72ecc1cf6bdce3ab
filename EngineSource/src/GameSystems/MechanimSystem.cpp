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

    template <typename T>
    bool Compare(std::int32_t comparator, T parameter, T value, bool allowEqual)
    {
        switch (comparator)
        {
        case GREATER: return parameter > value;
        case LESS: return parameter < value;
        case EQUAL: return allowEqual && parameter == value;
        default: return false;
        }
    }
}

std::atomic<bool> MechanimSystem::_lastUpdatePaused{false};

void MechanimSystem::Init()
{
    DeclareSystemSignature<MechanimSystem>({COMPONENT_MECHANIM});
    _world = Core::Get().GetCurrentWorld();
}

void MechanimSystem::ReachStorages()
{
    ComponentManager& components = _world->GetComponentManager();
    _storages.mechanim = components.GetTypedStorage<cMechanim>();
    _storages.animation = components.GetTypedStorage<cAnimation>();
    _storages.sprite = components.GetTypedStorage<cSprite>();
    _storages.audio = components.GetTypedStorage<cAudioSource>();
    _storages.timeline = components.GetTypedStorage<cTimeline>();
}

void MechanimSystem::Report(Entity entity, Fault fault, const std::string& message)
{
    if (Reported(entity, fault))
        return;
    _reported[entity] = static_cast<std::uint16_t>(_reported[entity] | fault);
    Debug::Diagnostic(SOURCE, "entity " + std::to_string(entity) + ": " + message);
}

namespace
{
    inline bool Evaluate(std::int32_t typeCode, const EdgeCondition& condition, const MechanimParameter& parameter,
                         bool& typeError)
    {
        if (condition.comparator == NONE)
            return true;
        const bool valueTyped = typeCode == MECHANIM_INT || typeCode == MECHANIM_UINT || typeCode == MECHANIM_FLOAT;
        if ((valueTyped && (parameter.type != typeCode || condition.type != typeCode)) ||
            ((typeCode == MECHANIM_BOOL || typeCode == MECHANIM_TRIGGER) && parameter.type != typeCode))
        {
            typeError = true;
            return false;
        }
        switch (typeCode)
        {
        case MECHANIM_INT: return Compare(condition.comparator, parameter.GetInt(), condition.GetInt(), true);
        case MECHANIM_UINT: return Compare(condition.comparator, parameter.GetUint(), condition.GetUint(), true);
        case MECHANIM_FLOAT: return Compare(condition.comparator, parameter.GetFloat(), condition.GetFloat(), false);
        case MECHANIM_BOOL:
            return (condition.comparator == IS_TRUE && parameter.GetByte() == 1) ||
                   (condition.comparator == IS_FALSE && parameter.GetByte() == 0);
        case MECHANIM_TRIGGER:
            return (condition.comparator == TRIGGER_SET && parameter.GetByte() >= 1) ||
                   (condition.comparator == TRIGGER_NOT_SET && parameter.GetByte() == 0);
        default: return false;
        }
    }
}

bool MechanimSystem::EvaluateCondition(std::int32_t typeCode, const EdgeCondition& condition,
                                       const MechanimParameter& parameter, bool& typeError)
{
    return Evaluate(typeCode, condition, parameter, typeError);
}

bool MechanimSystem::SetUpEntity(Entity entity)
{
    if (_world == nullptr)
        return false;
    ReachStorages();
    cMechanim* mechanim = Find(_storages.mechanim, entity);
    return mechanim != nullptr && SetUp(entity, *mechanim);
}

bool MechanimSystem::SetUp(Entity entity, cMechanim& component)
{
    cMechanim* mechanim = &component;
    AnimGraphResourceManager* graphs = AnimGraphResourceManager::Get();
    AnimationGraph* graph = graphs ? graphs->GetGraph(mechanim->animGraphName) : nullptr;
    if (graph == nullptr)
        return false;

    mechanim->graph = graph;
    std::vector<MechanimParameter> parameters;
    parameters.reserve(graph->parameterTypes.size());
    for (const std::int32_t type : graph->parameterTypes)
    {
        if (!MechanimParameter::IsKnownType(type))
        {
            Report(entity, BAD_TYPE_CODE,
                   "graph \"" + mechanim->animGraphName + "\" declares parameter type " + std::to_string(type) +
                       ", which is no parameter type; it gets no parameter.");
            continue;
        }
        MechanimParameter parameter;
        parameter.type = static_cast<std::uint8_t>(type);
        parameters.push_back(parameter);
    }
    mechanim->parameters.Assign(std::move(parameters));
    mechanim->stateTimers.assign(graph->stateNames.size(), MechanimStateTimers());

    const std::uint32_t start = graph->startingIndex;
    if (start >= graph->stateNames.size())
    {
        Report(entity, BAD_START,
               "graph \"" + mechanim->animGraphName + "\" starts at state " + std::to_string(start) + " but has " +
                   std::to_string(graph->stateNames.size()) + " states; the machine does not run.");
        mechanim->currentState = nullptr;
        return false;
    }
    mechanim->currentStateIndex = start;
    mechanim->currentStateName = graph->stateNames[start];
    // Set-up may run on the scene-load thread: it keeps away from the update's kept records.
    mechanim->currentState = FindState(MechanimStateFileName(mechanim->currentStateName));
    mechanim->anyState = FindState(MechanimAnyStateFileName(mechanim->animGraphName));
    if (mechanim->currentState != nullptr)
        mechanim->isSetUp = true;
    ApplyState(entity, *mechanim, nullptr);
    return true;
}

void MechanimSystem::ApplyState(Entity entity)
{
    if (_world == nullptr)
        return;
    ReachStorages();
    if (cMechanim* mechanim = Find(_storages.mechanim, entity))
        ApplyState(entity, *mechanim, nullptr);
}

void MechanimSystem::ApplyState(Entity entity, cMechanim& mechanim, ResolvedState* bindings)
{
    if (mechanim.currentState == nullptr)
        mechanim.currentState = FindState(MechanimStateFileName(mechanim.currentStateName));
    if (mechanim.currentState == nullptr)
        return;
    const AnimState& state = *mechanim.currentState;
    MechanimStateTimers& timers = mechanim.CurrentTimers();
    if (timers.entryTimer > 0.0f)
    {
        timers.entryTimer -= FrameTimer::GetDeltaTime();
        if (timers.entryTimer > 0.0f)
            return;
    }
    timers.entryTimer = 0.0f;
    timers.pendingEdge = -1;

    if (cSprite* sprite = Find(_storages.sprite, entity))
    {
        if (bindings != nullptr)
            SpriteFrames::ApplySpriteSheet(*sprite, state.spriteSheetTexture, bindings->sheet);
        else
            SpriteFrames::ApplySpriteSheet(*sprite, state.spriteSheetTexture);
    }
    if (cAnimation* animation = Find(_storages.animation, entity))
        // The same clip keeps running: its frame and time are left alone.
        if (!SameRecordName(animation->animationDataName, state.spriteSheetAnimation))
        {
            if (bindings == nullptr)
                animation->SetAnimation(state.spriteSheetAnimation);
            else if (AnimMetaDataType* clip = ClipOf(state.spriteSheetAnimation, *bindings))
                animation->BindClip(state.spriteSheetAnimation, *clip);
            animation->currentAnimationDuration = timers.clipStart;
            animation->SetLoopAnimationFlag(state.loop);
        }
    cAudioSource* audio = Find(_storages.audio, entity);
    if (audio != nullptr && state.audioClip.size() >= MIN_AUDIO_NAME_LENGTH)
    {
        // The state's sound never loops and restarts on every application.
        audio->SetisPlaying(false);
        audio->SetAudioFile(state.audioClip);
        audio->SetLoop(false);
        if (!paused)
            audio->SetisPlaying(true);
    }
    if (cTimeline* timeline = Find(_storages.timeline, entity))
    {
        std::vector<std::string> files = state.timelines;
        TimelineResourceManager* timelines = TimelineResourceManager::Get();
        for (std::string& name : files)
            name = timelines ? timelines->FindFileByTimelineName(name) : std::string("INVALID");
        cTimeline::BindTimelines(files, timeline);
    }
}

inline bool MechanimSystem::Timing(Entity entity, const cMechanim& mechanim, std::vector<float> AnimState::*list,
                                   std::size_t edge, bool anyStateFirst, float& out)
{
    const AnimState* first = anyStateFirst ? mechanim.anyState : mechanim.currentState;
    if (first != nullptr && edge < (first->*list).size())
    {
        out = (first->*list)[edge];
        return true;
    }
    return FallbackTiming(entity, mechanim, list, edge, anyStateFirst, out);
}

bool MechanimSystem::FallbackTiming(Entity entity, const cMechanim& mechanim, std::vector<float> AnimState::*list,
                                    std::size_t edge, bool anyStateFirst, float& out)
{
    const AnimState* first = anyStateFirst ? mechanim.anyState : mechanim.currentState;
    const AnimState* second = anyStateFirst ? mechanim.currentState : mechanim.anyState;
    if (anyStateFirst && first == nullptr && !Reported(entity, NO_ANY_STATE))
        Report(entity, NO_ANY_STATE,
               "graph \"" + mechanim.animGraphName + "\" has no \"" + MechanimAnyStateFileName(mechanim.animGraphName) +
                   "\"; the timings of its \"Any State\" transitions come from the current state.");
    if (second != nullptr && edge < (second->*list).size())
    {
        out = (second->*list)[edge];
        return true;
    }
    if (!Reported(entity, SHORT_TIMINGS))
        Report(entity, SHORT_TIMINGS,
           "state \"" + mechanim.currentStateName + "\" has no timings for edge " + std::to_string(edge) +
               "; the transition is not taken.");
    return false;
}

void MechanimSystem::ReportEdgeFault(Entity entity, const cMechanim& mechanim, Fault fault, std::size_t edge,
                                     std::size_t condition)
{
    if (Reported(entity, fault))
        return;
    if (fault == NO_CONDITIONS)
        Report(entity, NO_CONDITIONS,
               "graph \"" + mechanim.animGraphName + "\" has no condition list for edge " + std::to_string(edge) +
                   "; the edge never passes.");
    else if (fault == COUNT_MISMATCH)
        Report(entity, COUNT_MISMATCH, "Mismatch between edge criteria and component criterias");
    else
        Report(entity, TYPE_ERROR,
               "condition " + std::to_string(condition) + " of edge " + std::to_string(edge) + " in graph \"" +
                   mechanim.animGraphName + "\" does not match the type of its parameter; it does not hold.");
}

inline bool MechanimSystem::EdgeHolds(Entity entity, cMechanim& mechanim, std::size_t edge)
{
    const AnimationGraph& graph = *mechanim.graph;
    if (edge >= graph.edgeConditions.size())
    {
        ReportEdgeFault(entity, mechanim, NO_CONDITIONS, edge, 0);
        return false;
    }
    const std::vector<EdgeCondition>& conditions = graph.edgeConditions[edge];
    const std::size_t count = conditions.size();
    const std::size_t parameterCount = mechanim.parameters.size();
    if (count != parameterCount)
        ReportEdgeFault(entity, mechanim, COUNT_MISMATCH, edge, 0);
    if (count == 0)
        return false;
    const std::size_t declaredCount = graph.parameterTypes.size();
    for (std::size_t m = 0; m < count; ++m)
    {
        if (m >= parameterCount)
            return false;
        const std::int32_t declared = m < declaredCount ? graph.parameterTypes[m] : -1;
        const MechanimParameter& parameter = mechanim.parameters[m];
        bool typeError = false;
        const bool holds = Evaluate(declared, conditions[m], parameter, typeError);
        if (typeError)
            ReportEdgeFault(entity, mechanim, TYPE_ERROR, edge, m);
        if (!holds)
            return false;
        if (parameter.type == MECHANIM_TRIGGER && std::find(_triggers.begin(), _triggers.end(), m) == _triggers.end())
            _triggers.push_back(m);
    }
    return true;
}

namespace
{
    bool SameConditions(const std::vector<std::vector<EdgeCondition>>& a, const std::vector<std::vector<EdgeCondition>>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const std::vector<EdgeCondition>& x, const std::vector<EdgeCondition>& y) {
                              return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                                                [](const EdgeCondition& c, const EdgeCondition& d) {
                                                    return c.value == d.value && c.type == d.type &&
                                                           c.comparator == d.comparator;
                                                });
                          });
    }

    bool SameEdges(const std::vector<DirectedGraph::Edge>& a, const std::vector<DirectedGraph::Edge>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const DirectedGraph::Edge& x, const DirectedGraph::Edge& y) {
                              return x.from == y.from && x.to == y.to;
                          });
    }
}

std::size_t MechanimSystem::WatchIndex(const AnimationGraph& graph)
{
    if (_lastWatched >= _watched.size() || _watched[_lastWatched].graph != &graph)
    {
        _lastWatched = 0;
        while (_lastWatched < _watched.size() && _watched[_lastWatched].graph != &graph)
            ++_lastWatched;
        if (_lastWatched == _watched.size())
        {
            _watched.emplace_back();
            _watched.back().graph = &graph;
        }
    }
    return _lastWatched;
}

MechanimSystem::ResolvedState& MechanimSystem::StateAt(const AnimationGraph& graph, std::uint32_t index)
{
    std::vector<ResolvedState>& resolved = _watched[WatchIndex(graph)].states;
    if (index >= resolved.size())
        resolved.resize(static_cast<std::size_t>(index) + 1);
    ResolvedState& state = resolved[index];
    AnimStateResourceManager* states = AnimStateResourceManager::Get();
    if (states == nullptr)
    {
        state.record = nullptr;
        state.generation = 0; // no manager's
        return state;
    }
    const std::uint64_t generation = states->Generation();
    if (state.generation != generation || !SameRecordName(state.name, graph.stateNames[index]))
    {
        state.name = graph.stateNames[index];
        state.record = states->GetState(MechanimStateFileName(state.name));
        state.generation = generation;
    }
    return state;
}

MechanimSystem::ResolvedState& MechanimSystem::BindingsOf(const cMechanim& mechanim)
{
    if (mechanim.graph == nullptr)
        return _looseBindings;
    std::vector<ResolvedState>& resolved = _watched[WatchIndex(*mechanim.graph)].states;
    if (mechanim.currentStateIndex >= resolved.size())
    {
        if (mechanim.currentStateIndex >= mechanim.graph->stateNames.size())
            return _looseBindings;
        resolved.resize(static_cast<std::size_t>(mechanim.currentStateIndex) + 1);
    }
    return resolved[mechanim.currentStateIndex];
}

AnimMetaDataType* MechanimSystem::ClipOf(const std::string& name, ResolvedState& bindings)
{
    AnimationMetaDataResourceManager* clips = AnimationMetaDataResourceManager::Get();
    if (clips == nullptr)
        return nullptr;
    const std::uint64_t generation = clips->Generation();
    if (bindings.clipGeneration != generation || !SameRecordName(bindings.clipName, name))
    {
        bindings.clipName = name;
        bindings.clip = clips->GetAnimation(name);
        bindings.clipGeneration = generation;
    }
    return bindings.clip;
}

std::uint64_t MechanimSystem::CheckGeneration(const AnimationGraph& graph)
{
    WatchedGraph& watched = _watched[WatchIndex(graph)];
    if (watched.checkedAt != _updates)
    {
        watched.checkedAt = _updates;
        if (watched.generation == 0 || !SameEdges(watched.edges, graph.graph.edges) ||
            !SameConditions(watched.conditions, graph.edgeConditions) || watched.parameterTypes != graph.parameterTypes ||
            watched.parameterNames != graph.parameterNames)
        {
            watched.edges = graph.graph.edges;
            watched.conditions = graph.edgeConditions;
            watched.parameterTypes = graph.parameterTypes;
            watched.parameterNames = graph.parameterNames;
            watched.generation = ++_generations;
        }
    }
    _lastGraph = &graph;
    _lastGeneration = watched.generation;
    return watched.generation;
}

bool MechanimSystem::StillQuiet(Entity entity, cMechanim& mechanim)
{
    // Asked first, for every running machine: a graph stays watched (and its kept records with
    // it) while any machine runs it.
    const std::uint64_t generation = GenerationOf(*mechanim.graph);
    if (entity >= _quiet.size())
        return false;
    const QuietTest& quiet = _quiet[entity];
    // The timers need no look: they were at rest when the test found nothing, and only this
    // system writes them (SetStateByIndex clears the armed edge of the state it leaves).
    return quiet.valid && quiet.graph == mechanim.graph && quiet.parameterStamp == mechanim.parameters.Stamp() &&
           quiet.stateIndex == mechanim.currentStateIndex && quiet.generation == generation;
}

void MechanimSystem::Update()
{
    if (_world != nullptr)
    {
        const float frameTime = FrameTimer::GetDeltaTime();
        ReachStorages();
        ++_updates;
        _lastGraph = nullptr;
        // Graphs nobody ran in the last update are compared afresh when they come back.
        _watched.erase(std::remove_if(_watched.begin(), _watched.end(),
                                      [this](const WatchedGraph& w) { return w.checkedAt + 1 < _updates; }),
                       _watched.end());
        const bool firstPausedUpdate = paused && !_lastUpdatePaused.load();
        Storage<cMechanim>* const machines = _storages.mechanim; // read once, not after every call
        entities.ForEach([&](Entity entity) {
            cMechanim* mechanim = Find(machines, entity);
            if (mechanim == nullptr)
                return;
            if (firstPausedUpdate)
                mechanim->isSetUp = false;
            if (!mechanim->isSetUp)
                SetUp(entity, *mechanim);
            if (paused || mechanim->graph == nullptr || mechanim->currentState == nullptr || StillQuiet(entity, *mechanim))
                return;
            UpdateEntity(entity, *mechanim, frameTime);
        });
    }
    _lastUpdatePaused.store(paused);
}

void MechanimSystem::UpdateEntity(Entity entity, cMechanim& mechanim, float frameTime)
{
    const AnimationGraph& graph = *mechanim.graph;
    _candidates.clear();
    _triggers.clear();
    if (entity < _quiet.size())
        _quiet[entity].valid = false;
    const MechanimStateTimers& startTimers = mechanim.CurrentTimers();
    const bool settled = startTimers.pendingEdge == -1 && startTimers.entryTimer <= 0.0f;
    const std::uint64_t stampBefore = mechanim.parameters.Stamp();
    bool held = false;
    std::int64_t chosen = 0;
    std::uint32_t leftAt = mechanim.currentStateIndex;
    // Looked up only when a state that waits for its clip has a holding edge.
    cAnimation* animation = nullptr;
    bool animationLooked = false;

    const std::uint32_t nodes[2] = {mechanim.currentStateIndex, 0};
    for (const std::uint32_t node : nodes)
    {
        leftAt = node;
        const std::vector<std::int64_t>& outgoing = graph.graph.OutgoingEdges(node, _edges);
        const std::int32_t pending = mechanim.CurrentTimers().pendingEdge;
        if (pending != -1)
        {
            _candidates.assign(1, pending);
            chosen = pending;
        }
        // The entry timer counts down once for every node examined.
        if (mechanim.CurrentTimers().entryTimer > 0.0f)
            ApplyState(entity, mechanim, &BindingsOf(mechanim));
        if (pending != -1)
            break;
        for (const std::int64_t edge : outgoing)
        {
            const std::size_t e = static_cast<std::size_t>(edge);
            if (!EdgeHolds(entity, mechanim, e))
                continue;
            held = true;
            // A state that waits for its clip holds back edges with a delay of 0 or more.
            float delay = 0.0f;
            if (!Timing(entity, mechanim, &AnimState::transitionDelays, e, false, delay))
                continue;
            if (mechanim.currentState->finishPlaying && delay >= 0.0f)
            {
                if (!animationLooked)
                {
                    animation = Find(_storages.animation, entity);
                    animationLooked = true;
                }
                if (animation != nullptr && !animation->finishedAnimationFlag)
                    continue;
            }
            chosen = edge;
            _candidates.push_back(edge);
        }
        if (!_candidates.empty())
            break;
    }

    // Consumed whether or not a transition follows.
    for (const std::size_t m : _triggers)
    {
        // A graph with fewer names than parameters gives this trigger no name to match by.
        if (m >= graph.parameterNames.size())
            continue;
        // Clears the first trigger of that name: m itself is one, so it is m or one before it.
        mechanim.SetTrigger(graph.parameterNames[m], 0);
    }
    if (_candidates.empty())
    {
        // Held edges wait on clips and timings; a trigger consumed from 1 or more changed the
        // parameters (one consumed at 0 keeps the stamp).
        if (settled && !held && mechanim.parameters.Stamp() == stampBefore && entity < _quiet.size())
            _quiet[entity] = {mechanim.graph, GenerationOf(graph), stampBefore, mechanim.currentStateIndex, true};
        return;
    }

    MechanimStateTimers& timers = mechanim.CurrentTimers();
    std::int64_t edge = timers.pendingEdge;
    if (edge == -1)
    {
        bool armed = false;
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
        if (!fromAnyState && !armed)
            return;
        float delay = 0.0f, clipStart = 0.0f, entryWait = 0.0f, exitTime = 0.0f;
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

    if (edge < 0 || static_cast<std::size_t>(edge) >= graph.graph.edges.size() ||
        graph.graph.edges[static_cast<std::size_t>(edge)].to >= graph.stateNames.size())
    {
        Report(entity, BAD_EDGE,
               "edge " + std::to_string(edge) + " of graph \"" + mechanim.animGraphName + "\" leads to no state; it is dropped.");
        timers.pendingEdge = -1;
        return;
    }
    const std::uint32_t target = graph.graph.GetEdgeTarget(static_cast<std::size_t>(edge));
    if (timers.delayCountdown > 0.0f)
    {
        timers.delayCountdown -= frameTime;
        return;
    }

    timers.pendingEdge = -1;
    mechanim.currentStateIndex = target;
    mechanim.currentStateName = graph.stateNames[target];
    ResolvedState& entering = StateAt(graph, target);
    mechanim.currentState = entering.record;
    MechanimStateTimers& entered = mechanim.CurrentTimers();
    entered.elapsed = 0.0f;
    entered.delayCountdown = 0.0f;
    ApplyState(entity, mechanim, &entering);
}
