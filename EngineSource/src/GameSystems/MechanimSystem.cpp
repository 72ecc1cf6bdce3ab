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
#include <cstring>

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

bool MechanimSystem::SetUpEntity(Entity entity)
{
    if (_world == nullptr)
        return false;
    if (entity < MAX_ENTITIES)
        (*_marks)[entity] = 1;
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
    cAudioSource* audio = state.audioClip.size() >= MIN_AUDIO_NAME_LENGTH ? Find(_storages.audio, entity) : nullptr;
    if (audio != nullptr)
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

template <std::vector<float> AnimState::*list>
inline bool MechanimSystem::Timing(Entity entity, const cMechanim& mechanim, std::size_t edge, bool anyStateFirst,
                                   float& out)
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
    _edgeFault = true;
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

namespace
{
    // How a prepared condition tests its parameter, its type checked first.
    enum PreparedKind : std::uint8_t
    {
        KEY_UNSIGNED,  // key: value & mask
        KEY_SIGNED,    // key: the value as a 32-bit int
        FLOAT_GREATER, // compared as floats (never equal: a float test is greater or less)
        FLOAT_LESS,
        KIND_TYPE_ERROR, // the condition's value is not of the declared type
    };
    constexpr std::uint8_t ANY_TYPE = 0xFF;
    // Edges leaving ids past this come from bad files only; they are kept apart and scanned.
    constexpr std::uint32_t MAX_INDEXED_NODE = 65536;
}

void MechanimSystem::PrepareCondition(std::int32_t declared, const EdgeCondition& condition, PreparedCondition& c)
{
    PrepareTest(declared, condition, c);
    c.typeMask = c.type == ANY_TYPE ? 0 : 0xFF;
    if (c.kind == FLOAT_GREATER || c.kind == FLOAT_LESS)
        c.mask = condition.value; // the float's bits
}

void MechanimSystem::PrepareTest(std::int32_t declared, const EdgeCondition& condition, PreparedCondition& c)
{
    const auto neverHolds = [&c]() { // key 0 outside [1, 1]
        c.kind = KEY_UNSIGNED;
        c.mask = 0;
        c.low = 1;
        c.span = 0;
    };
    const auto keyRange = [&c, &neverHolds](std::int64_t low, std::int64_t high) {
        c.low = low;
        c.span = static_cast<std::uint64_t>(high - low);
        if (low > high)
            neverHolds();
    };
    c.type = ANY_TYPE;
    c.kind = KEY_UNSIGNED;
    c.mask = 0;
    c.low = 0;
    c.span = 0; // key 0: holds
    if (condition.comparator == NONE)
        return;
    const std::int32_t comparator = condition.comparator;
    switch (declared)
    {
    case MECHANIM_INT:
    case MECHANIM_UINT:
    case MECHANIM_FLOAT:
        if (condition.type != declared)
        {
            c.kind = KIND_TYPE_ERROR;
            return;
        }
        c.type = static_cast<std::uint8_t>(declared);
        if (declared == MECHANIM_FLOAT)
        {
            if (comparator == GREATER || comparator == LESS)
                c.kind = comparator == GREATER ? FLOAT_GREATER : FLOAT_LESS;
            else
                neverHolds();
            return;
        }
        {
            const bool isSigned = declared == MECHANIM_INT;
            const std::int64_t v = isSigned ? condition.GetInt() : static_cast<std::int64_t>(condition.GetUint());
            const std::int64_t lowest = isSigned ? INT32_MIN : 0;
            const std::int64_t highest = isSigned ? INT32_MAX : UINT32_MAX;
            c.kind = isSigned ? KEY_SIGNED : KEY_UNSIGNED;
            c.mask = 0xFFFFFFFFu;
            if (comparator == GREATER)
                keyRange(v + 1, highest);
            else if (comparator == LESS)
                keyRange(lowest, v - 1);
            else if (comparator == EQUAL)
                keyRange(v, v);
            else
                neverHolds();
        }
        return;
    case MECHANIM_BOOL:
        c.type = MECHANIM_BOOL;
        c.mask = 0xFFu;
        if (comparator == IS_TRUE)
            keyRange(1, 1);
        else if (comparator == IS_FALSE)
            keyRange(0, 0);
        else
            neverHolds();
        return;
    case MECHANIM_TRIGGER:
        c.type = MECHANIM_TRIGGER;
        c.mask = 0xFFu;
        if (comparator == TRIGGER_SET)
            keyRange(1, 0xFF);
        else if (comparator == TRIGGER_NOT_SET)
            keyRange(0, 0);
        else
            neverHolds();
        return;
    default: // no type to check against: the condition does not hold
        neverHolds();
        return;
    }
}

bool MechanimSystem::ConditionHolds(const PreparedCondition& c, const MechanimParameter& parameter, bool& typeError)
{
    if (((parameter.type ^ c.type) & c.typeMask) != 0 || c.kind == KIND_TYPE_ERROR)
    {
        typeError = true;
        return false;
    }
    if (c.kind <= KEY_SIGNED)
        return KeyHolds(c, parameter);
    MechanimParameter operand;
    operand.value = c.mask;
    return c.kind == FLOAT_GREATER ? parameter.GetFloat() > operand.GetFloat() : parameter.GetFloat() < operand.GetFloat();
}

bool MechanimSystem::EvaluateCondition(std::int32_t typeCode, const EdgeCondition& condition,
                                       const MechanimParameter& parameter, bool& typeError)
{
    PreparedCondition prepared;
    PrepareCondition(typeCode, condition, prepared);
    return ConditionHolds(prepared, parameter, typeError);
}

void MechanimSystem::Prepare(const AnimationGraph& graph, PreparedGraph& prepared)
{
    const std::vector<DirectedGraph::Edge>& edges = graph.graph.edges;
    std::vector<PreparedEdge> byEdge(edges.size());
    prepared.conditions.clear();
    prepared.unindexed.clear();
    prepared.unindexedFrom.clear();
    std::uint32_t nodes = 0;
    for (std::size_t e = 0; e < edges.size(); ++e)
    {
        if (edges[e].from < MAX_INDEXED_NODE)
            nodes = std::max(nodes, edges[e].from + 1);
        PreparedEdge& edge = byEdge[e];
        edge.edge = static_cast<std::uint32_t>(e);
        if (e >= graph.edgeConditions.size())
            continue;
        const std::vector<EdgeCondition>& conditions = graph.edgeConditions[e];
        edge.hasConditions = true;
        edge.firstCondition = static_cast<std::uint32_t>(prepared.conditions.size());
        edge.conditionCount = static_cast<std::uint32_t>(conditions.size());
        for (std::size_t m = 0; m < conditions.size(); ++m)
        {
            PreparedCondition condition;
            condition.parameter = static_cast<std::uint32_t>(m);
            const std::int32_t declared = m < graph.parameterTypes.size() ? graph.parameterTypes[m] : -1;
            PrepareCondition(declared, conditions[m], condition);
            prepared.conditions.push_back(condition);
        }
    }

    // Outgoing edges per node, in edge order.
    prepared.nodeStart.assign(static_cast<std::size_t>(nodes) + 1, 0);
    for (const DirectedGraph::Edge& edge : edges)
        if (edge.from < nodes)
            ++prepared.nodeStart[edge.from + 1];
    for (std::size_t n = 1; n < prepared.nodeStart.size(); ++n)
        prepared.nodeStart[n] += prepared.nodeStart[n - 1];
    prepared.outgoing.assign(prepared.nodeStart.back(), PreparedEdge());
    std::vector<std::uint32_t> fill(prepared.nodeStart.begin(), prepared.nodeStart.end() - 1);
    for (std::size_t e = 0; e < edges.size(); ++e)
    {
        if (edges[e].from < nodes)
            prepared.outgoing[fill[edges[e].from]++] = byEdge[e];
        else
        {
            prepared.unindexed.push_back(byEdge[e]);
            prepared.unindexedFrom.push_back(edges[e].from);
        }
    }

    // The earlier parameters that share each name: a trigger is cleared by its name.
    const std::vector<std::string>& names = graph.parameterNames;
    prepared.namesakeStart.assign(names.size() + 1, 0);
    prepared.namesakes.clear();
    for (std::size_t m = 0; m < names.size(); ++m)
    {
        prepared.namesakeStart[m] = static_cast<std::uint32_t>(prepared.namesakes.size());
        for (std::size_t j = 0; j < m; ++j)
            if (SameRecordName(names[j], names[m]))
                prepared.namesakes.push_back(static_cast<std::uint32_t>(j));
    }
    prepared.namesakeStart[names.size()] = static_cast<std::uint32_t>(prepared.namesakes.size());
}

inline bool MechanimSystem::EdgeHolds(Entity entity, cMechanim& mechanim, const PreparedGraph& prepared,
                                      const PreparedEdge& edge, std::uint64_t& triggers)
{
    if (!edge.hasConditions)
    {
        ReportEdgeFault(entity, mechanim, NO_CONDITIONS, edge.edge, 0);
        return false;
    }
    const std::size_t count = edge.conditionCount;
    const std::size_t parameterCount = mechanim.parameters.size();
    if (count != parameterCount)
        ReportEdgeFault(entity, mechanim, COUNT_MISMATCH, edge.edge, 0);
    if (count == 0)
        return false;
    const PreparedCondition* condition = prepared.conditions.data() + edge.firstCondition;
    const PreparedCondition* const end = condition + count;
    const MechanimParameter* const parameters = &mechanim.parameters[0];
    // The common case: every condition has its parameter, positions fit the trigger bits.
    if (count <= parameterCount && count <= 64)
    {
        std::uint64_t held = 0;
        for (; condition != end; ++condition)
        {
            const MechanimParameter parameter = parameters[condition->parameter];
            if (((parameter.type ^ condition->type) & condition->typeMask) != 0 || condition->kind > KEY_SIGNED)
                break; // a type error, or a float comparison
            if (!KeyHolds(*condition, parameter))
            {
                triggers |= held;
                return false;
            }
            held |= static_cast<std::uint64_t>(parameter.type == MECHANIM_TRIGGER) << condition->parameter;
        }
        triggers |= held;
        if (condition == end)
            return true;
    }
    for (; condition != end; ++condition)
    {
        const std::size_t m = condition->parameter;
        if (m >= parameterCount)
            return false;
        const MechanimParameter& parameter = parameters[m];
        bool typeError = false;
        const bool holds = ConditionHolds(*condition, parameter, typeError);
        if (typeError)
        {
            ReportEdgeFault(entity, mechanim, TYPE_ERROR, edge.edge, m);
            return false;
        }
        if (!holds)
            return false;
        if (parameter.type == MECHANIM_TRIGGER)
        {
            if (m < 64)
                triggers |= std::uint64_t{1} << m;
            else if (std::find(_triggers.begin(), _triggers.end(), m) == _triggers.end())
                _triggers.push_back(m);
        }
    }
    return true;
}

void MechanimSystem::ConsumeTrigger(cMechanim& mechanim, const PreparedGraph& prepared, std::size_t m)
{
    // A graph with fewer names than parameters gives this trigger no name to match by.
    if (m + 1 >= prepared.namesakeStart.size())
        return;
    // The first trigger of that name: m itself is one, so it is m or one before it.
    std::size_t target = m;
    for (std::uint32_t n = prepared.namesakeStart[m]; n < prepared.namesakeStart[m + 1]; ++n)
        if (mechanim.parameters[prepared.namesakes[n]].type == MECHANIM_TRIGGER)
        {
            target = prepared.namesakes[n];
            break;
        }
    if (mechanim.parameters[target].value == 0)
        return; // cleared already: the write would change nothing
    MechanimParameter cleared = mechanim.parameters[target];
    cleared.SetTrigger(0);
    mechanim.parameters.Set(target, cleared);
}

void MechanimSystem::ConsumeTriggers(cMechanim& mechanim, const PreparedGraph& prepared, std::uint64_t triggers)
{
    // Each clear is the same whatever the order, and so is the stamp after them.
    for (; triggers != 0; triggers &= triggers - 1)
        ConsumeTrigger(mechanim, prepared, static_cast<std::size_t>(__builtin_ctzll(triggers)));
    for (const std::size_t m : _triggers)
        ConsumeTrigger(mechanim, prepared, m);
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
    std::vector<ResolvedState>& resolved = WatchedOf(graph).states;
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
    std::vector<ResolvedState>& resolved = WatchedOf(*mechanim.graph).states;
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
            Prepare(graph, watched.prepared);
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

MechanimSystem::MechanimSystem()
    : _marks(std::make_shared<std::vector<std::uint8_t>>(MAX_ENTITIES + MARK_PADDING, std::uint8_t{1}))
{
}

void MechanimSystem::Visit(Entity entity, cMechanim* mechanim, bool firstPausedUpdate, float frameTime)
{
    std::vector<std::uint8_t>& marks = *_marks;
    // The marks cover every id a storage holds a component for.
    static_assert(MAX_ENTITIES >= WORLD_COMPONENT_CAPACITY, "marks shorter than the storages");
    if (entity >= MAX_ENTITIES)
        return;
    if (mechanim == nullptr)
    {
        // A component stored later changes the storage's revision.
        marks[entity] = 0;
        return;
    }
    if (firstPausedUpdate)
        mechanim->isSetUp = false;
    if (!mechanim->isSetUp)
        SetUp(entity, *mechanim);
    marks[entity] = 1;
    if (paused || mechanim->graph == nullptr || mechanim->currentState == nullptr)
        return;
    if (!StillQuiet(entity, *mechanim))
    {
        UpdateEntity(entity, *mechanim, frameTime);
        // At rest only when the test it ran left it so.
        if (mechanim->graph == nullptr || mechanim->currentState == nullptr || !StillQuiet(entity, *mechanim))
            return;
    }
    // A set-up that failed is tried again every update.
    if (!mechanim->isSetUp)
        return;
    // StillQuiet answered for the entity's own record, so the entity is tracked.
    MechanimWakeLink& link = mechanim->parameters._wake;
    if (link._marks != _marks || link._entity != entity)
    {
        link._marks = _marks;
        link._entity = entity;
    }
    WatchedOf(*mechanim->graph).resting = true;
    marks[entity] = 0;
}

bool MechanimSystem::MustVisitAll(bool firstPausedUpdate)
{
    bool all = _visitAll || firstPausedUpdate;
    const std::uint64_t revision = _storages.mechanim != nullptr ? _storages.mechanim->Revision() : 0;
    AnimGraphResourceManager* graphs = AnimGraphResourceManager::Get();
    const std::uint64_t table = graphs != nullptr ? graphs->Generation() : 0;
    if (revision != _storageRevision || table != _graphTable)
        all = true;
    _storageRevision = revision;
    _graphTable = table;
    // Unchanged table: the graphs of resting machines are still the manager's records.
    if (!all)
        for (std::size_t i = 0; i < _watched.size(); ++i)
        {
            WatchedGraph& watched = _watched[i];
            if (!watched.resting)
                continue;
            const std::uint64_t before = watched.generation;
            if (GenerationOf(*watched.graph) != before)
                all = true;
        }
    _visitAll = false;
    if (all)
        for (WatchedGraph& watched : _watched)
            watched.resting = false;
    return all;
}

void MechanimSystem::VisitMarked(Storage<cMechanim>* machines, bool firstPausedUpdate, float frameTime)
{
    const std::uint8_t* marks = _marks->data();
    const std::size_t end = _marks->size() - MARK_PADDING;
    // Each step reads the marks afresh from just past the latest visit, which may have woken
    // later machines; never the byte it wrote, whose store the load would wait for.
    for (std::size_t at = 0; at < end && !entities.empty();)
    {
        // Visits add and remove members: the pass ends after the highest one as it stands.
        if (at > entities.data()[entities.size() - 1])
            break;
        std::uint64_t word = 0;
        std::memcpy(&word, marks + at, sizeof word);
        if (word == 0)
        {
            at += sizeof word;
            continue;
        }
        const Entity entity = static_cast<Entity>(at + static_cast<unsigned>(__builtin_ctzll(word)) / 8);
        if (entity >= end)
            break;
        if (entities.count(entity) != 0)
            Visit(entity, Find(machines, entity), firstPausedUpdate, frameTime);
        else
            (*_marks)[entity] = 0;
        at = static_cast<std::size_t>(entity) + 1;
    }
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
                                      [this](const WatchedGraph& w) {
                                          // Never with machines at rest (checked every update): were
                                          // it, nobody would compare their graph.
                                          if (w.checkedAt + 1 >= _updates)
                                              return false;
                                          _visitAll = _visitAll || w.resting;
                                          return true;
                                      }),
                       _watched.end());
        const bool firstPausedUpdate = paused && !_lastUpdatePaused.load();
        Storage<cMechanim>* const machines = _storages.mechanim; // read once, not after every call
        if (MustVisitAll(firstPausedUpdate))
            entities.ForEach([&](Entity entity) { Visit(entity, Find(machines, entity), firstPausedUpdate, frameTime); });
        else
            VisitMarked(machines, firstPausedUpdate, frameTime);
    }
    _lastUpdatePaused.store(paused);
}

bool MechanimSystem::FoundQuietBefore(const WatchedGraph& watched, const cMechanim& mechanim)
{
    const std::uint32_t state = mechanim.currentStateIndex;
    if (state >= watched.quietValues.size())
        return false;
    const QuietValues& quiet = watched.quietValues[state];
    const std::size_t count = mechanim.parameters.size();
    if (quiet.generation != watched.generation || quiet.count != count)
        return false;
    for (std::size_t m = 0; m < count; ++m)
        if (quiet.values[m].value != mechanim.parameters[m].value || quiet.values[m].type != mechanim.parameters[m].type)
            return false;
    return true;
}

void MechanimSystem::KeepQuietValues(WatchedGraph& watched, const cMechanim& mechanim)
{
    const std::size_t count = mechanim.parameters.size();
    const std::uint32_t state = mechanim.currentStateIndex;
    if (count > QUIET_VALUES || state >= mechanim.graph->stateNames.size())
        return;
    if (state >= watched.quietValues.size())
        watched.quietValues.resize(static_cast<std::size_t>(state) + 1);
    QuietValues& quiet = watched.quietValues[state];
    quiet.generation = watched.generation;
    quiet.count = count;
    for (std::size_t m = 0; m < count; ++m)
        quiet.values[m] = mechanim.parameters[m];
}

void MechanimSystem::UpdateEntity(Entity entity, cMechanim& mechanim, float frameTime)
{
    const AnimationGraph& graph = *mechanim.graph;
    WatchedGraph& watched = WatchedOf(graph);
    const PreparedGraph& prepared = watched.prepared;
    // Stays in place: only a switch makes another state's timers current.
    MechanimStateTimers& timers = mechanim.CurrentTimers();
    const bool settled = timers.pendingEdge == -1 && timers.entryTimer <= 0.0f;
    const std::uint64_t stampBefore = mechanim.parameters.Stamp();
    const bool tracked = entity < _quiet.size();
    if (tracked && settled && FoundQuietBefore(watched, mechanim))
    {
        _quiet[entity] = {mechanim.graph, watched.generation, stampBefore, mechanim.currentStateIndex, true};
        return;
    }
    if (tracked)
        _quiet[entity].valid = false;
    _candidates.clear();
    _triggers.clear();
    _edgeFault = false;
    std::uint64_t triggers = 0;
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
        const PreparedEdge* outgoing = nullptr;
        const PreparedEdge* outgoingEnd = nullptr;
        if (static_cast<std::size_t>(node) + 1 < prepared.nodeStart.size())
        {
            outgoing = prepared.outgoing.data() + prepared.nodeStart[node];
            outgoingEnd = prepared.outgoing.data() + prepared.nodeStart[static_cast<std::size_t>(node) + 1];
        }
        else if (!prepared.unindexed.empty())
        {
            _scanned.clear();
            for (std::size_t i = 0; i < prepared.unindexed.size(); ++i)
                if (prepared.unindexedFrom[i] == node)
                    _scanned.push_back(prepared.unindexed[i]);
            outgoing = _scanned.data();
            outgoingEnd = outgoing + _scanned.size();
        }
        const std::int32_t pending = timers.pendingEdge;
        if (pending != -1)
        {
            _candidates.assign(1, pending);
            chosen = pending;
        }
        // The entry timer counts down once for every node examined.
        if (timers.entryTimer > 0.0f)
            ApplyState(entity, mechanim, &BindingsOf(mechanim));
        if (pending != -1)
            break;
        for (; outgoing != outgoingEnd; ++outgoing)
        {
            if (!EdgeHolds(entity, mechanim, prepared, *outgoing, triggers))
                continue;
            const std::size_t e = outgoing->edge;
            held = true;
            // A state that waits for its clip holds back edges with a delay of 0 or more.
            float delay = 0.0f;
            if (!Timing<&AnimState::transitionDelays>(entity, mechanim, e, false, delay))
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
            chosen = static_cast<std::int64_t>(e);
            _candidates.push_back(chosen);
        }
        if (!_candidates.empty())
            break;
    }

    // Consumed whether or not a transition follows.
    if (triggers != 0 || !_triggers.empty())
        ConsumeTriggers(mechanim, prepared, triggers);
    if (_candidates.empty())
    {
        // Held edges wait on clips and timings; a trigger consumed from 1 or more changed the
        // parameters (one consumed at 0 keeps the stamp).
        if (tracked && settled && !held && mechanim.parameters.Stamp() == stampBefore)
        {
            _quiet[entity] = {mechanim.graph, watched.generation, stampBefore, mechanim.currentStateIndex, true};
            if (!_edgeFault)
                KeepQuietValues(watched, mechanim);
        }
        return;
    }

    std::int64_t edge = timers.pendingEdge;
    if (edge == -1)
    {
        bool armed = false;
        for (const std::int64_t candidate : _candidates)
        {
            // Elapsed grows once for every candidate examined.
            timers.elapsed += frameTime;
            float exitTime = 0.0f;
            if (Timing<&AnimState::exitTimes>(entity, mechanim, static_cast<std::size_t>(candidate), false, exitTime) &&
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
        if (!Timing<&AnimState::transitionDelays>(entity, mechanim, e, fromAnyState, delay) ||
            !Timing<&AnimState::clipStartTimes>(entity, mechanim, e, fromAnyState, clipStart) ||
            !Timing<&AnimState::entryWaits>(entity, mechanim, e, fromAnyState, entryWait) ||
            !Timing<&AnimState::exitTimes>(entity, mechanim, e, fromAnyState, exitTime))
        {
            timers.pendingEdge = -1;
            return;
        }
        timers.delayCountdown = delay;
        timers.clipStart = clipStart;
        timers.entryTimer = entryWait;
        timers.elapsed = exitTime;
    }

    const std::vector<DirectedGraph::Edge>& edges = graph.graph.edges;
    if (edge < 0 || static_cast<std::size_t>(edge) >= edges.size() ||
        edges[static_cast<std::size_t>(edge)].to >= graph.stateNames.size())
    {
        Report(entity, BAD_EDGE,
               "edge " + std::to_string(edge) + " of graph \"" + mechanim.animGraphName + "\" leads to no state; it is dropped.");
        timers.pendingEdge = -1;
        return;
    }
    const std::uint32_t target = edges[static_cast<std::size_t>(edge)].to;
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
    // Applied and settled in a state whose test with these values found nothing: the next
    // update's test would stop at FoundQuietBefore, so it is done now and the machine rests.
    // (Kept values are only ever those of a test that found nothing and met no fault, so the
    // answer holds while the graph's generation does.)
    if (tracked && mechanim.currentState != nullptr && entered.pendingEdge == -1 && entered.entryTimer <= 0.0f &&
        FoundQuietBefore(watched, mechanim))
        _quiet[entity] = {mechanim.graph, watched.generation, mechanim.parameters.Stamp(), mechanim.currentStateIndex, true};
}
