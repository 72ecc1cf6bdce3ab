#pragma once
// The scripts of an entity: their names and the live script objects made from them.

#include "Architecture/ECS/ComponentStorage.h"

#include <memory>
#include <string>
#include <vector>

class KVR_Behaviour;

class cScriptable : public Component
{
public:
    // Scripts are destroyed by the deleter of the code that made them (the script host).
    using ScriptDeleter = void (*)(KVR_Behaviour*);
    using ScriptPointer = std::unique_ptr<KVR_Behaviour, ScriptDeleter>;

    cScriptable() = default;
    // A copy starts clean and without script objects: it gets its own when its entity
    // joins the scripting system.
    cScriptable(const cScriptable& other)
        : Component(other), entityID(other.entityID), scriptNames(other.scriptNames), CPPScript(nullptr),
          CPPScriptName(other.CPPScriptName), CurrIndex(other.CurrIndex), MaxIndex(other.MaxIndex)
    {
        isDirty = false;
    }
    cScriptable& operator=(const cScriptable&) = delete;

    Entity entityID = 0;
    std::vector<std::string> scriptNames;
    std::vector<ScriptPointer> liveScripts;
    KVR_Behaviour* CPPScript = nullptr;
    std::string CPPScriptName = " ";
    std::int32_t CurrIndex = 0;
    std::int32_t MaxIndex = 0;
};

DECLARE_COMPONENT(cScriptable);
