#include "Scripting/KVR_Behaviour.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"

void KVR_Behaviour::InvokeMethod(const char* name)
{
    const auto found = _methodMap.find(name);
    if (found == _methodMap.end())
        return;
    // Copied out first: the call may delete this script (its entity destroyed from inside).
    const BoundMethod method = found->second;
    method.function(method.object);
}

void KVR_Behaviour::BindMethod(const char* name, void (*function)(KVR_Behaviour*))
{
    _methodMap.emplace(name, BoundMethod{function, this});
}

void DeleteScriptObject(KVR_Behaviour* script)
{
    if (script == nullptr)
        return;
    if (World* world = script->GetWorldRunIn())
    {
        // A world deletes its scripts in its Clear while the Core still holds it and its bus;
        // once the Core has let go of the world its bus may be gone.
        Core& core = Core::Get();
        for (std::uint64_t i = 0; i < MAX_WORLDS; ++i)
            if (core.GetWorld(i) == world)
            {
                world->GetEventHandlerMap().UnsubscribeObject(script);
                break;
            }
        if (EventHandlerMap* globalBus = EventHandlerMap::GetGlobal())
            globalBus->UnsubscribeObject(script);
    }
    delete script;
}
