#include "GameComponents/Core/cMechanim.h"

#include "Debug/Assert.h"
#include "GameComponents/Core/ComponentJson.h"
#include "Managers/ResourceManager/AnimationResourceManagers.h"

#include <rttr/registration>

namespace
{
    AnimState* FindState(const std::string& stateName)
    {
        AnimStateResourceManager* states = AnimStateResourceManager::Get();
        return states ? states->GetState(MechanimStateFileName(stateName)) : nullptr;
    }

    // The component's parameter for the first graph parameter of that name and type.
    MechanimParameter* FindTyped(cMechanim& mechanim, const std::string& name, std::uint8_t type)
    {
        if (mechanim.graph == nullptr)
            return nullptr;
        const std::vector<std::string>& names = mechanim.graph->parameterNames;
        for (std::size_t i = 0; i < names.size() && i < mechanim.parameters.size(); ++i)
            if (names[i] == name && mechanim.parameters[i].type == type)
                return &mechanim.parameters[i];
        return nullptr;
    }
}

std::string MechanimStateFileName(const std::string& stateName) { return stateName + ".animstate"; }

std::string MechanimAnyStateFileName(const std::string& graphName)
{
    const std::size_t dot = graphName.rfind('.');
    return "Any State_" + (dot == std::string::npos ? graphName : graphName.substr(0, dot)) + ".animstate";
}

void cMechanim::SetTrigger(const std::string& name, std::uint8_t value)
{
    if (MechanimParameter* parameter = FindTyped(*this, name, MECHANIM_TRIGGER))
        parameter->SetTrigger(value);
}

void cMechanim::SetBool(const std::string& name, bool value)
{
    if (MechanimParameter* parameter = FindTyped(*this, name, MECHANIM_BOOL))
        parameter->SetBool(value);
}

void cMechanim::SetInt(const std::string& name, std::int32_t value)
{
    if (MechanimParameter* parameter = FindTyped(*this, name, MECHANIM_INT))
        parameter->SetInt(value);
}

void cMechanim::SetFloat(const std::string& name, float value)
{
    if (MechanimParameter* parameter = FindTyped(*this, name, MECHANIM_FLOAT))
        parameter->SetFloat(value);
}

bool cMechanim::TryGetParameter(const std::string& name, float& value) const
{
    if (graph == nullptr)
        return false;
    const std::vector<std::string>& names = graph->parameterNames;
    for (std::size_t i = 0; i < names.size() && i < parameters.size(); ++i)
    {
        if (names[i] != name)
            continue;
        const std::int32_t declared = i < graph->parameterTypes.size() ? graph->parameterTypes[i] : -1;
        if (!ENGINE_ASSERT(declared == parameters[i].type && "Parameter type differs from the graph's."))
            return false;
        value = parameters[i].AsFloat();
        return true;
    }
    return false;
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
}

void cMechanim::SetMechanimStateName(std::string name)
{
    if (graph == nullptr || graph->stateNames.empty())
        return;
    const std::vector<std::string>& names = graph->stateNames;
    for (std::uint32_t i = 0; i < names.size(); ++i)
    {
        if (names[i] != name)
            continue;
        graph->startingIndex = i;
        if (AnimGraphResourceManager* graphs = AnimGraphResourceManager::Get())
            graphs->SwapGraph(animGraphName, *graph);
        currentStateIndex = i;
        currentStateName = std::move(name);
        currentState = FindState(currentStateName);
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
