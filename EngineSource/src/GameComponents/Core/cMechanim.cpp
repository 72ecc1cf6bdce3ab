/*
 * Holds one entity's animation state machine and stamps its changes. Graphs and state records are
 * looked up by name and stay owned by their managers, so the component keeps bare pointers, while
 * parameters and timers are its own. Changes to the machine end in Touch, which takes a new stamp;
 * the timers are outside this, and changing them alone takes none. Loading fills in names and an
 * index without binding anything, and choosing a graph clears the set-up flag so that the system
 * sets the machine up again.
 */
#include "GameComponents/Core/cMechanim.h"

#include "Debug/Assert.h"
#include "GameComponents/Core/ComponentJson.h"
#include "Managers/ResourceManager/AnimationResourceManagers.h"

#include <rttr/registration>

#include <atomic>

namespace
{
    AnimState* FindState(const std::string& stateName)
    {
        AnimStateResourceManager* states = AnimStateResourceManager::Get();
        return states ? states->GetState(MechanimStateFileName(stateName)) : nullptr;
    }

    std::uint64_t NextStamp()
    {
        // One counter serves all machines, and the atomic increment keeps stamps unique across
        // threads. Relaxed order is enough because no other data is published through it. The
        // first stamp is 1.
        static std::atomic<std::uint64_t> last{0};
        return last.fetch_add(1, std::memory_order_relaxed) + 1;
    }
}

std::string MechanimStateFileName(const std::string& stateName) { return stateName + ".animstate"; }

std::string MechanimAnyStateFileName(const std::string& graphName)
{
    // Cuts at the last dot only: "Hero.v2.graph" gives "Any State_Hero.v2.animstate".
    const std::size_t dot = graphName.rfind('.');
    return "Any State_" + (dot == std::string::npos ? graphName : graphName.substr(0, dot)) + ".animstate";
}

cMechanim::cMechanim() : _stamp(NextStamp()) {}

// Copies the record pointers, not the records, so both machines share them, but gives the copy its
// own parameters and timers. A new field has to be added here and in the assignment by hand.
cMechanim::cMechanim(const cMechanim& other)
    : Component(other), _currentStateIndex(other._currentStateIndex), _isSetUp(other._isSetUp), _graph(other._graph),
      _currentState(other._currentState), _anyState(other._anyState), _parameters(other._parameters),
      _stateTimers(other._stateTimers), _stamp(NextStamp()), _currentStateName(other._currentStateName),
      _animGraphName(other._animGraphName)
{
}

cMechanim& cMechanim::operator=(const cMechanim& other)
{
    if (this != &other)
    {
        Component::operator=(other);
        _currentStateIndex = other._currentStateIndex;
        _isSetUp = other._isSetUp;
        _graph = other._graph;
        _currentState = other._currentState;
        _anyState = other._anyState;
        _parameters = other._parameters;
        _stateTimers = other._stateTimers;
        _currentStateName = other._currentStateName;
        _animGraphName = other._animGraphName;
        Touch();
    }
    return *this;
}

void cMechanim::Touch() { _stamp = NextStamp(); }

MechanimStateTimers& cMechanim::TimersOf(std::uint32_t stateIndex)
{
    if (stateIndex < _stateTimers.size())
        return _stateTimers[stateIndex];
    // Scratch timers are cleared on each such call, so nothing written to them carries over. For a
    // graph of 4 states and no timers yet, index 2 grows the list to 4; growing can move the
    // entries, so references taken earlier must not be kept.
    if (_graph == nullptr || stateIndex >= _graph->StateNames().size())
        return _scratchTimers = MechanimStateTimers();
    _stateTimers.resize(_graph->StateNames().size());
    return _stateTimers[stateIndex];
}

bool cMechanim::TryGetParameter(std::string_view name, float& value) const
{
    if (_graph == nullptr)
        return false;
    const std::vector<std::string>& names = _graph->ParameterNames();
    const std::vector<std::int32_t>& types = _graph->ParameterTypes();
    const std::size_t searched = std::min(names.size(), _parameters.size());
    for (std::size_t i = 0; i < searched; ++i)
    {
        if (!SameRecordName(names[i], name))
            continue;
        // The first parameter of that name decides, whereas SetTyped passes over those of another
        // type. A types list that is too short gives -1 as the declared type.
        const std::int32_t declared = i < types.size() ? types[i] : -1;
        if (!ENGINE_ASSERT(declared == _parameters[i].type && "Parameter type differs from the graph's."))
            return false;
        value = _parameters[i].AsFloat();
        return true;
    }
    return false;
}

void cMechanim::SetParameterAt(std::size_t index, const MechanimParameter& parameter)
{
    if (!ENGINE_ASSERT(index < _parameters.size() && "Parameter index out of range."))
        return;
    MechanimParameter& held = _parameters[index];
    // Keeps the stamp, so a script that sets the same value every frame does not cause a new
    // transition test.
    if (held.value == parameter.value && held.type == parameter.type)
        return;
    held = parameter;
    Touch();
}

void cMechanim::SetStateByIndex(std::uint32_t index)
{
    if (_graph == nullptr || index >= _graph->StateNames().size())
        return;
    // Must run while _currentStateIndex still names the state being left. The timers may not have
    // been made yet, hence the bounds check.
    if (_currentStateIndex < _stateTimers.size())
        _stateTimers[_currentStateIndex].pendingEdge = -1;
    _currentStateIndex = index;
    _currentStateName = _graph->StateNames()[index];
    _currentState = FindState(_currentStateName);
    Touch();
}

void cMechanim::SetMechanimStateName(std::string name)
{
    if (_graph == nullptr)
        return;
    const std::vector<std::string>& names = _graph->StateNames();
    for (std::uint32_t i = 0; i < names.size(); ++i)
    {
        if (!SameRecordName(names[i], name))
            continue;
        _graph->SetStartingIndex(i);
        _currentStateIndex = i;
        _currentStateName = std::move(name);
        _currentState = FindState(_currentStateName);
        Touch();
        return;
    }
}

void cMechanim::SetAnimationGraph(std::string name)
{
    AnimGraphResourceManager* graphs = AnimGraphResourceManager::Get();
    AnimationGraph* found = graphs ? graphs->GetGraph(name) : nullptr;
    if (found == nullptr)
        return;
    // Until the system's set-up, the state index, state records and parameters are still those
    // from before. The name loops stop at the shorter of the two lists for that reason.
    _isSetUp = false;
    _animGraphName = std::move(name);
    _graph = found;
    Touch();
}

template <>
bool Serialize<cMechanim>(JsonWriter& writer, const cMechanim& mechanim)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "Curr Anim State Name", mechanim.GetStateName());
    WriteUint(writer, "Curr Anim State Index", mechanim.GetStateIndex());
    Write(writer, "Anim Graph Name", mechanim.GetGraphName());
    writer.EndObject(true);
    return true;
}

// Binds nothing: the graph, the records and the parameters come with the system's set-up.
template <>
bool Deserialize<cMechanim>(cMechanim& mechanim, const std::string& prefix)
{
    using namespace ComponentJson;
    // Written straight to the fields because the state setters return early without a bound graph.
    // Name and index are not checked against each other.
    ReadString(prefix, "Curr Anim State Name", mechanim._currentStateName);
    ReadUint(prefix, "Curr Anim State Index", mechanim._currentStateIndex);
    ReadString(prefix, "Anim Graph Name", mechanim._animGraphName);
    // Read into a running machine too (the editor's live changes).
    mechanim.Touch();
    return true;
}

COMPONENT_STORAGE_INSTANCES(cMechanim);

// The properties are read-only, so changes made through reflection go through the two methods,
// which look the name up and take a new stamp.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cMechanim>("Mechanim Component")
        .constructor(&cMechanim::CreateShared)
        .property_readonly("Animation Graph", &cMechanim::GetGraph)
        .property_readonly("Animation Graph Name", &cMechanim::GetGraphName)
        .property_readonly("Mechanim State Name", &cMechanim::GetStateName)
        .method("Set Animation Graph", &cMechanim::SetAnimationGraph)
        .method("SetMechanim State Name", &cMechanim::SetMechanimStateName);
}
