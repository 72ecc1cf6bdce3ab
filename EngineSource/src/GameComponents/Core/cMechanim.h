#pragma once
// Animation state machine of an entity: the graph it runs (by name, bound to the graph
// manager's shared record), its current state and its parameter values. MechanimSystem sets it
// up, evaluates the conditions and switches states; scripts set the parameters by name.
//
// Every field is written through a member function, and every change takes a stamp no other
// change anywhere has had (copies included), so an unchanged stamp means an unchanged machine:
// MechanimSystem skips the transition test of a machine whose stamp and graph generation are
// those of a test that found nothing.

#include "Architecture/ECS/ComponentStorage.h"
#include "Managers/ResourceManager/ResourceTables.h"
#include "Serialization/AnimationFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The run-time timers of one state of one entity (seconds). They live with the entity, not in
// the state record that every entity in that state shares, so entities never advance each
// other's timers and a scene-load thread setting entities up touches only its own ones.
struct MechanimStateTimers
{
    float entryTimer = 0.0f;     // holds back the next application of the state
    float elapsed = 0.0f;        // time spent with a candidate transition
    float delayCountdown = 0.0f; // delay left before an armed transition switches
    float clipStart = 0.0f;      // clip time the state's clip starts at when applied
    std::int32_t pendingEdge = -1; // armed edge index, -1 for none
};

class cMechanim;
template <>
bool Deserialize<cMechanim>(cMechanim& mechanim, const std::string& prefix);

class cMechanim : public Component
{
public:
    cMechanim();
    // A copy is a change: it takes a stamp of its own.
    cMechanim(const cMechanim& other);
    cMechanim& operator=(const cMechanim& other);
    ~cMechanim() override = default;

    static std::shared_ptr<cMechanim> CreateShared() { return std::make_shared<cMechanim>(); }

    // Each walks the graph's parameter names in order and sets the first one of that name whose
    // parameter has the setter's type; parameters of other types are never changed. Without a
    // graph, or before the parameters are built, nothing happens. Scripts pass 1 or 2 as a
    // trigger's value.
    void SetTrigger(std::string_view name, std::uint8_t value)
    {
        MechanimParameter parameter;
        parameter.SetTrigger(value);
        SetTyped(name, parameter);
    }
    void SetBool(std::string_view name, bool value)
    {
        MechanimParameter parameter;
        parameter.SetBool(value);
        SetTyped(name, parameter);
    }
    void SetInt(std::string_view name, std::int32_t value)
    {
        MechanimParameter parameter;
        parameter.SetInt(value);
        SetTyped(name, parameter);
    }
    void SetFloat(std::string_view name, float value)
    {
        MechanimParameter parameter;
        parameter.SetFloat(value);
        SetTyped(name, parameter);
    }
    // The first parameter of that name, converted to float; false without a graph, for an
    // absent name, or when the stored type is not the one the graph declares.
    bool TryGetParameter(std::string_view name, float& value) const;
    // The parameter at a position of the graph's list (the editor's by-index writes); an index
    // past the list asserts and changes nothing. A write of the value it holds is no change.
    void SetParameterAt(std::size_t index, const MechanimParameter& parameter);

    // Makes the graph's state at index current (its ".animstate" record, null when none)
    // without applying it; the pending edge of the state left is cleared. An index outside the
    // graph's states, or a call without a graph, changes nothing.
    void SetStateByIndex(std::uint32_t index);
    // Makes the first state of that name the graph's starting state (for every user of the
    // shared graph) and the current one; a name that is no state changes nothing.
    void SetMechanimStateName(std::string name);
    // Binds the graph manager's graph of that name; the system sets the component up again at
    // its next update. An unknown name changes nothing.
    void SetAnimationGraph(std::string name);

    std::uint32_t GetStateIndex() const { return _currentStateIndex; }
    const std::string& GetStateName() const { return _currentStateName; }
    const std::string& GetGraphName() const { return _animGraphName; }
    bool IsSetUp() const { return _isSetUp; }
    const AnimationGraph* GetGraph() const { return _graph; }
    // The current state's record and the graph's any-state record (the state manager's; null
    // when none).
    const AnimState* GetCurrentState() const { return _currentState; }
    const AnimState* GetAnyState() const { return _anyState; }
    // Parallel to the graph's parameter names.
    const std::vector<MechanimParameter>& GetParameters() const { return _parameters; }
    std::uint64_t Stamp() const { return _stamp; }

private:
    friend class MechanimSystem;
    friend bool Deserialize<cMechanim>(cMechanim& mechanim, const std::string& prefix);

    // Sets the first graph parameter of that name whose parameter has parameter's type.
    void SetTyped(std::string_view name, const MechanimParameter& parameter)
    {
        if (_graph == nullptr)
            return;
        const std::vector<std::string>& names = _graph->ParameterNames();
        const std::size_t searched = std::min(names.size(), _parameters.size());
        for (std::size_t i = 0; i < searched; ++i)
            if (_parameters[i].type == parameter.type && SameRecordName(names[i], name))
                return SetParameterAt(i, parameter);
    }
    void Touch();
    // The timers of a state of the graph, made for the graph's states on first use; an index
    // outside the graph gets scratch timers that are never kept.
    MechanimStateTimers& TimersOf(std::uint32_t stateIndex);
    MechanimStateTimers& CurrentTimers() { return TimersOf(_currentStateIndex); }

    std::uint32_t _currentStateIndex = 0;
    bool _isSetUp = false;
    AnimationGraph* _graph = nullptr;   // owned by the graph manager
    AnimState* _currentState = nullptr; // owned by the state manager
    AnimState* _anyState = nullptr;     // the graph's "Any State_<stem>.animstate" record
    std::vector<MechanimParameter> _parameters;
    // Run-time, per state index of the graph; not saved.
    std::vector<MechanimStateTimers> _stateTimers;
    MechanimStateTimers _scratchTimers;
    std::uint64_t _stamp = 0;
    std::string _currentStateName = " ";
    std::string _animGraphName = " ";
};

// "<state>.animstate".
std::string MechanimStateFileName(const std::string& stateName);
// "Any State_" + the graph name up to its last "." (whole when it has none) + ".animstate".
std::string MechanimAnyStateFileName(const std::string& graphName);

DECLARE_COMPONENT(cMechanim);
