#pragma once
// Small helpers the gameplay scripts share: reporting a component a script cannot do without,
// and the bus of the current world on which scripts subscribe.

#include "Architecture/ECS/ECSTypes.h"

#include <string>

class EventHandlerMap;

namespace GameplayScripts
{
    // True when component is there; otherwise one line "[script]: entity N has no type; ...".
    bool Require(const char* script, Entity entity, const void* component, const char* typeName);
    // The current world's bus, null when there is no world.
    EventHandlerMap* CurrentBus();
}
