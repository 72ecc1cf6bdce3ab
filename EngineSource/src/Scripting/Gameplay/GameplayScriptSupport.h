#pragma once
// Small helpers the gameplay scripts share: reporting a component a script cannot do without,
// and the bus of the current world on which scripts subscribe.

#include "Architecture/ECS/ECSTypes.h"

#include <initializer_list>
#include <string>
#include <utility>

class EventHandlerMap;

namespace GameplayScripts
{
    // True when component is there; otherwise one line "[script]: entity N has no type; ...".
    bool Require(const char* script, Entity entity, const void* component, const char* typeName);
    // Require for each {component, type name}, every one reported; true when none is missing.
    bool RequireAll(const char* script, Entity entity,
                    std::initializer_list<std::pair<const void*, const char*>> components);
    // The current world's bus, null when there is no world.
    EventHandlerMap* CurrentBus();
}
