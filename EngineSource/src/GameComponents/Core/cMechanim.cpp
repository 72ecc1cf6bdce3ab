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

    std::atomic<std::uint64_t> lastStamp{0};
}

void MechanimParameterList::Assign(std::vector<MechanimParameter> values)
{
    _values = std::move(values);
    _stamp = lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
    _wake.Wake();
}

void MechanimParameterList::Set(std::size_t index, const MechanimParameter& parameter)
{
    if (!ENGINE_ASSERT(index < _values.size() && "Parameter index out of range."))
        return;
    MechanimParameter& held = _values[index];
    if (held.value == parameter.value && held.type == parameter.type)
        return;
    held = parameter;
    _stamp = lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
    _wake.Wake();
}

std::string MechanimStateFileName(const std::string& stateName) { return stateName + ".animstate"; }

std::string MechanimAnyStateFileName(const std::string& graphName)
{
    const std::size_t dot = graphName.rfind('.');
    return "Any State_" + (dot == std::string::npos ? graphName : graphName.substr(0, dot)) + ".animstate";
}

bool cMechanim::ReportTypeMismatch(std::int32_t declared, std::uint8_t stored)
{
    return ENGINE_ASSERT(declared == stored && "Parameter type differs from the graph's.");
}

void cMechanim::SetStateByIndex(std::uint32_t index)
{
    if (graph == nullptr || index >= graph->stateNames.size())
        return;
    if (currentStateIndex < stateTimers.size())
        stateTimers[currentStateIndex].pendingEdge = -1;
    currentStateIndex = index;
    currentStateName = graph->stateNames[index];
    currentState = FindState(currentStateName);
    parameters.NoteChange();
}

void cMechanim::SetMechanimStateName(std::string name)
{
    if (graph == nullptr || graph->stateNames.empty())
        return;
    const std::vector<std::string>& names = graph->stateNames;
    for (std::uint32_t i = 0; i < names.size(); ++i)
    {
        if (!SameRecordName(names[i], name))
            continue;
        graph->startingIndex = i;
        if (AnimGraphResourceManager* graphs = AnimGraphResourceManager::Get())
            graphs->SwapGraph(animGraphName, *graph);
        currentStateIndex = i;
        currentStateName = std::move(name);
        currentState = FindState(currentStateName);
        parameters.NoteChange();
        return;
    }
}

void cMechanim::SetAnimationGraph(std::string name)
{
    AnimGraphResourceManager* graphs = AnimGraphResourceManager::Get();
    AnimationGraph* found = graphs ? graphs->GetGraph(name) : nullptr;
    if (found == nullptr)
        return;
    isSetUp = false;
    animGraphName = std::move(name);
    graph = found;
    parameters.NoteChange();
}

template <>
bool Serialize<cMechanim>(JsonWriter& writer, const cMechanim& mechanim)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "Curr Anim State Name", mechanim.currentStateName);
    WriteUint(writer, "Curr Anim State Index", mechanim.currentStateIndex);
    Write(writer, "Anim Graph Name", mechanim.animGraphName);
    writer.EndObject(true);
    return true;
}

// Binds nothing: the graph, the records and the parameters come with the system's set-up.
template <>
bool Deserialize<cMechanim>(cMechanim& mechanim, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadString(prefix, "Curr Anim State Name", mechanim.currentStateName);
    ReadUint(prefix, "Curr Anim State Index", mechanim.currentStateIndex);
    ReadString(prefix, "Anim Graph Name", mechanim.animGraphName);
    // Read into a running machine too (the editor's live changes).
    mechanim.parameters.NoteChange();
    return true;
}

COMPONENT_STORAGE_INSTANCES(cMechanim);

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cMechanim>("Mechanim Component")
        .constructor(&cMechanim::CreateShared)
        .property_readonly("Animation Graph", &cMechanim::graph)
        .property_readonly("Animation Graph Name", &cMechanim::animGraphName)
        .property_readonly("Mechanim State Name", &cMechanim::currentStateName)
        .method("Set Animation Graph", &cMechanim::SetAnimationGraph)
        .method("SetMechanim State Name", &cMechanim::SetMechanimStateName);
}
