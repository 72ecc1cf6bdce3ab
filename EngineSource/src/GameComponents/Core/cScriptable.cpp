/*
 * Makes, replaces and deletes the script objects of an entity from its list of names. Names and
 * scripts are two lists addressed by the same current slot, but their lengths can differ, so slot
 * access checks both. The entity id has to be set before scripts are made, because each one gets
 * its copy then. Walks form a chain per thread, through which the destructor tells running loops
 * that their component is gone. Files hold just the id and the names; the objects are made again
 * from these.
 */
#include "GameComponents/Core/cScriptable.h"

#include "Debug/Diagnostics.h"
#include "GameComponents/Core/ComponentJson.h"
#include "Scripting/CPPScriptResourceManager.h"

#include <rttr/registration>

#include <algorithm>

namespace
{
    constexpr const char* SOURCE = "cScriptable";

    // The innermost walk of this thread; walks nest when a script's call runs another pass.
    thread_local cScriptable::Walk* t_walks = nullptr;

    // Null stands both for a missing registry and for a name without a wrapper, so callers handle
    // the two alike.
    CPPWrapperBase* WrapperFor(const std::string& name)
    {
        CPPScriptResourceManager* registry = CPPScriptResourceManager::Get();
        return registry ? registry->GetScriptWrapper(name.c_str()) : nullptr;
    }
}

// The new walk remembers the one that was innermost and takes its place. Walks must therefore end
// in reverse order of their start and on the same thread, as local variables do.
cScriptable::Walk::Walk(cScriptable& component) : _component(&component), _outer(t_walks)
{
    t_walks = this;
}

cScriptable::Walk::~Walk()
{
    t_walks = _outer;
}

cScriptable::~cScriptable()
{
    // The whole chain is searched, since nested passes may be walking the same component and each
    // of them has to stop. Only walks of the destroying thread are reached.
    for (Walk* walk = t_walks; walk != nullptr; walk = walk->_outer)
        if (walk->_component == this)
            walk->_component = nullptr;
}

// unique_ptr calls this for non-null pointers only, so empty slots never get here.
void cScriptable::ScriptDeleter::operator()(KVR_Behaviour* script) const
{
    DeleteScriptObject(script);
}

void cScriptable::CreateScripts()
{
    if (!scriptNames.empty())
    {
        CPPScriptName = scriptNames.front();
        MaxIndex = static_cast<std::int32_t>(scriptNames.size());
    }
    // The old scripts are gone before the first new one is made, so old and new never exist side
    // by side.
    liveScripts.clear();
    for (const std::string& name : scriptNames)
    {
        CPPWrapperBase* wrapper = WrapperFor(name);
        // A skipped name leaves no gap in liveScripts: the names A, X, B with X unregistered give
        // the scripts A, B, while MaxIndex is 3.
        if (wrapper == nullptr)
            continue;
        wrapper->BindScript();
        ScriptPointer script(wrapper->NewBoundScript());
        script->entityID = entityID;
        liveScripts.push_back(std::move(script));
    }
}

bool cScriptable::SetCPPScript(std::string name)
{
    // The current slot is searched too, so setting the name it already holds returns false and
    // does not remake its script.
    if (std::find(scriptNames.begin(), scriptNames.end(), name) != scriptNames.end())
        return false;
    // A component without names first gets one slot, so with CurrIndex at 0 its first script goes
    // there.
    if (scriptNames.empty() || liveScripts.empty())
        SetMaxIndex(1);
    // After a skipped unregistered name the script list is shorter than the names, and a
    // larger slot count does not move the current slot: either list may end before it.
    const std::size_t slot = static_cast<std::size_t>(CurrIndex);
    // CurrIndex can be written directly through reflection, so it is tested here again. With 3
    // names, 2 scripts and CurrIndex 2, the slot has a name but no script entry, and the call is
    // refused.
    if (CurrIndex < 0 || slot >= scriptNames.size() || slot >= liveScripts.size())
    {
        Debug::Diagnostic(SOURCE, "The current script slot " + std::to_string(CurrIndex) + " is past the " +
                                      std::to_string(scriptNames.size()) + " names and " +
                                      std::to_string(liveScripts.size()) + " scripts of entity " +
                                      std::to_string(entityID) + "; the script \"" + name + "\" was not set.");
        return false;
    }
    scriptNames[slot] = name;
    CPPScriptName = name;
    ScriptPointer script;
    if (CPPWrapperBase* wrapper = WrapperFor(name))
    {
        script.reset(wrapper->NewBoundScript());
        script->entityID = entityID;
    }
    // The old script goes as the new one takes its slot; an unregistered name leaves it empty.
    liveScripts[slot] = std::move(script);
    // True means that the name was stored; with an unregistered name the slot has no script.
    return true;
}

void cScriptable::SetCurrIndex(std::int32_t index)
{
    if (index < 0 || index >= MaxIndex)
        return;
    // MaxIndex can be written without resizing the list: with MaxIndex 4 and 2 names, index 3
    // passes the check above and is stopped here.
    if (static_cast<std::size_t>(index) >= scriptNames.size())
    {
        Debug::Diagnostic(SOURCE, "The script slot " + std::to_string(index) + " holds no name (entity " +
                                      std::to_string(entityID) + " has " + std::to_string(scriptNames.size()) +
                                      "); the current slot stays " + std::to_string(CurrIndex) + ".");
        return;
    }
    CurrIndex = index;
    CPPScriptName = scriptNames[static_cast<std::size_t>(index)];
}

void cScriptable::SetMaxIndex(std::int32_t count)
{
    if (count < 1)
        return;
    // CurrIndex is not moved. Going from 3 slots to 1 while slot 2 is current leaves it at 2, and
    // SetCPPScript refuses until SetCurrIndex(0) is called.
    MaxIndex = count;
    const std::size_t size = static_cast<std::size_t>(count);
    scriptNames.resize(size);
    // Shrinking deletes the scripts past the end; growing appends empty slots.
    liveScripts.resize(size);
}

template <>
bool Serialize<cScriptable>(JsonWriter& writer, const cScriptable& component)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    WriteUint(writer, "Entity ID", component.entityID);
    writer.Key("C++ Scripts", true).StartArray(false);
    // Empty names are written as well, so the later ones keep their positions when read back.
    for (const std::string& name : component.scriptNames)
        writer.String(name);
    writer.EndArray(false);
    writer.EndObject(true);
    return true;
}

template <>
bool Deserialize<cScriptable>(cScriptable& component, const std::string& prefix)
{
    // The id is read before any scripts are remade below, so that the new scripts carry it.
    if (const rapidjson::Value* id = ComponentJson::Find(prefix, "Entity ID"))
    {
        if (id->IsUint())
            component.entityID = id->GetUint();
        else
            Debug::Diagnostic(SOURCE, "\"Entity ID\" at \"" + prefix +
                                          "\" is not an unsigned integer; the entity id was left as it was.");
    }
    if (const rapidjson::Value* names = ComponentJson::Find(prefix, "C++ Scripts"))
    {
        if (!names->IsArray())
        {
            Debug::Diagnostic(SOURCE, "\"C++ Scripts\" at \"" + prefix +
                                          "\" is not an array; the script names were left as they were.");
            return true;
        }
        component.scriptNames.resize(names->Size());
        for (rapidjson::SizeType i = 0; i < names->Size(); ++i)
        {
            const rapidjson::Value& name = (*names)[i];
            if (name.IsString())
            {
                // Passing the length keeps a name whole even if it contains a null character.
                component.scriptNames[i].assign(name.GetString(), name.GetStringLength());
                continue;
            }
            // An empty name keeps the later names in their slots and makes no script.
            component.scriptNames[i].clear();
            Debug::Diagnostic(SOURCE, "Element " + std::to_string(i) + " of \"C++ Scripts\" at \"" + prefix +
                                          "\" is not a string; that slot has no script.");
        }
    }
    // A freshly read component gets its scripts when its entity joins the scripting system; one
    // that already has scripts (a body read again into a living entity) remakes them now.
    if (!component.liveScripts.empty())
        component.CreateScripts();
    return true;
}

COMPONENT_STORAGE_INSTANCES(cScriptable);

// CurrIndex and MaxIndex are handed out by reference, which bypasses the range checks of
// SetCurrIndex and SetMaxIndex. Writing CPPScriptName changes only the text; SetCPPScript is what
// makes a script.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cScriptable>("C++ Scripting Component")
        .constructor(&cScriptable::CreateShared)
        .property("CPPScript", &cScriptable::CPPScript)
        .property("CPPScriptName", &cScriptable::CPPScriptName)
        .property("CurrIndex", &cScriptable::CurrIndex)(policy::prop::as_reference_wrapper)
        .property("MaxIndex", &cScriptable::MaxIndex)(policy::prop::as_reference_wrapper)
        .method("SetCPPScript", &cScriptable::SetCPPScript)
        .method("SetCurrIndex", &cScriptable::SetCurrIndex)
        .method("SetMaxIndex", &cScriptable::SetMaxIndex);
}
