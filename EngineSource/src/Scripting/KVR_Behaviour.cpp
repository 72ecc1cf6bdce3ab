#include "Scripting/KVR_Behaviour.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"

#include <atomic>
#include <cstring>

namespace
{
    const char* const OPERATION_NAMES[] = {"Start", "Update", "FixedUpdate", "End"};

    // The operation slot of one of the four names (exact match of the whole text); -1 otherwise.
    int OperationIndex(const char* name)
    {
        int index = -1;
        switch (name[0])
        {
        case 'S': index = 0; break;
        case 'U': index = 1; break;
        case 'F': index = 2; break;
        case 'E': index = 3; break;
        default: return -1;
        }
        return std::strcmp(name, OPERATION_NAMES[index]) == 0 ? index : -1;
    }
}

KVR_Behaviour::KVR_Behaviour()
    : _serial([] {
          static std::atomic<std::uint64_t> made{0};
          return made.fetch_add(1, std::memory_order_relaxed) + 1;
      }())
{
}

void KVR_Behaviour::InvokeMethod(const char* name)
{
    if (name == nullptr)
        return;
    // Only the four operation names can be in the map, so their slots answer for it.
    const int index = OperationIndex(name);
    if (index < 0)
        return;
    // Copied out first: the call may delete this script (its entity destroyed from inside).
    const BoundMethod method = _operations[index];
    if (method.function != nullptr)
        method.function(method.object);
}

void KVR_Behaviour::BindMethod(const char* name, void (*function)(KVR_Behaviour*))
{
    if (!_methodMap.emplace(name, BoundMethod{function, this}).second)
        return; // the first binding of a name wins
    const int index = OperationIndex(name);
    if (index >= 0)
        _operations[index] = BoundMethod{function, this};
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
