#pragma once
// Animation state machine of an entity: the graph it runs (by name, bound to the graph
// manager's shared record), its current state and its parameter values. MechanimSystem sets it
// up, evaluates the conditions and switches states; scripts set the parameters by name.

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

// Where a machine tells its system to look at it again: the system's marks, one per entity,
// and the machine's entity. MechanimSystem links a machine when it stops visiting it at rest;
// the marks are shared so that a machine outliving its system (or a copy of it elsewhere)
// never writes into freed memory. Wakes in excess only cost a visit.
class MechanimWakeLink
{
public:
    MechanimWakeLink() = default;
    MechanimWakeLink(const MechanimWakeLink&) = default;
    // The machine assigned to changes as a whole: its own entity is woken before the link is.
    MechanimWakeLink& operator=(const MechanimWakeLink& other)
    {
        if (this != &other)
        {
            Wake();
            _marks = other._marks;
            _entity = other._entity;
        }
        return *this;
    }

    void Wake() const
    {
        if (_marks != nullptr && _entity < _marks->size())
            (*_marks)[_entity] = 1;
    }

private:
    friend class MechanimSystem;
    std::shared_ptr<std::vector<std::uint8_t>> _marks;
    std::uint32_t _entity = 0;
};

// The parameter values of a machine, parallel to its graph's parameter names. Read-only but
// through Assign and Set; every change takes a stamp no other change anywhere has, so an
// unchanged stamp means unchanged values (MechanimSystem skips the transition test on it),
// and wakes the machine's system.
class MechanimParameterList
{
public:
    using const_iterator = std::vector<MechanimParameter>::const_iterator;

    bool empty() const { return _values.empty(); }
    std::size_t size() const { return _values.size(); }
    const MechanimParameter& operator[](std::size_t index) const { return _values[index]; }
    const_iterator begin() const { return _values.begin(); }
    const_iterator end() const { return _values.end(); }

    std::uint64_t Stamp() const { return _stamp; }
    void Assign(std::vector<MechanimParameter> values);
    // A write of the value it already holds keeps the stamp.
    void Set(std::size_t index, const MechanimParameter& parameter);
    // Asks the machine's system to test the machine again at its next update: for changes to
    // the machine other than its parameters (cMechanim's setters of its state and graph do).
    void NoteChange() const { _wake.Wake(); }

private:
    friend class MechanimSystem;
    std::uint64_t _stamp = 0;
    std::vector<MechanimParameter> _values;
    MechanimWakeLink _wake;
};

class cMechanim : public Component
{
public:
    static std::shared_ptr<cMechanim> CreateShared() { return std::make_shared<cMechanim>(); }

    // Each walks the graph's parameter names in order and sets the first one of that name whose
    // parameter has the setter's type; parameters of other types are never changed. Without a
    // graph, or before the parameters are built, nothing happens. Scripts pass 1 or 2 as a
    // trigger's value.
    // Inline, so that a name known where the call is made is compared as a constant.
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
    bool TryGetParameter(std::string_view name, float& value) const
    {
        if (graph == nullptr)
            return false;
        const std::vector<std::string>& names = graph->parameterNames;
        const std::size_t searched = std::min(names.size(), parameters.size());
        for (std::size_t i = 0; i < searched; ++i)
        {
            if (!SameRecordName(names[i], name))
                continue;
            const std::int32_t declared = i < graph->parameterTypes.size() ? graph->parameterTypes[i] : -1;
            if (declared != parameters[i].type)
                return ReportTypeMismatch(declared, parameters[i].type);
            value = parameters[i].AsFloat();
            return true;
        }
        return false;
    }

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

    // What the system reads of every entity it visits comes first, together (one or two cache
    // lines). Code other than this class and MechanimSystem that writes these fields directly
    // calls parameters.NoteChange() afterwards, or a machine at rest may not see the change.
    std::uint32_t currentStateIndex = 0;
    bool isSetUp = false;
    AnimationGraph* graph = nullptr;       // owned by the graph manager
    AnimState* currentState = nullptr;     // owned by the state manager
    MechanimParameterList parameters; // parallel to the graph's parameter names

private:
    // Run-time, per state index of the graph; not saved. Here, since a visit reads it with the
    // fields above.
    std::vector<MechanimStateTimers> stateTimers;

public:
    AnimState* anyState = nullptr;         // the graph's "Any State_<stem>.animstate" record
    std::string currentStateName = " ";
    std::string animGraphName = " ";

private:
    // Sets the first graph parameter of that name whose parameter has parameter's type.
    void SetTyped(std::string_view name, const MechanimParameter& parameter)
    {
        if (graph == nullptr)
            return;
        const std::vector<std::string>& names = graph->parameterNames;
        const std::size_t searched = std::min(names.size(), parameters.size());
        for (std::size_t i = 0; i < searched; ++i)
            if (parameters[i].type == parameter.type && SameRecordName(names[i], name))
                return parameters.Set(i, parameter);
    }
    // Asserts on the mismatch; false.
    [[gnu::cold]] static bool ReportTypeMismatch(std::int32_t declared, std::uint8_t stored);

    // Written by MechanimSystem alone, which relies on that to skip tests of machines at rest.
    friend class MechanimSystem;

    // The timers of a state (grown on demand); called several times per entity and frame.
    MechanimStateTimers& TimersOf(std::uint32_t stateIndex)
    {
        if (stateIndex >= stateTimers.size())
            stateTimers.resize(static_cast<std::size_t>(stateIndex) + 1);
        return stateTimers[stateIndex];
    }
    MechanimStateTimers& CurrentTimers() { return TimersOf(currentStateIndex); }
};

// "<state>.animstate".
std::string MechanimStateFileName(const std::string& stateName);
// "Any State_" + the graph name up to its last "." (whole when it has none) + ".animstate".
std::string MechanimAnyStateFileName(const std::string& graphName);

DECLARE_COMPONENT(cMechanim);
