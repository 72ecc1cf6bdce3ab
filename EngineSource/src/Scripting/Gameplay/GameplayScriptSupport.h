#pragma once
// Small helpers the gameplay scripts share: reporting a component a script cannot do without,
// and the bus of the current world on which scripts subscribe.

#include "Architecture/ECS/ECSTypes.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Architecture/ECS/GameplayEvents.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace GameplayScripts
{
    // True when component is there; otherwise one line "[script]: entity N has no type; ...".
    bool Require(const char* script, Entity entity, const void* component, const char* typeName);
    // Require for each {component, type name}, every one reported; true when none is missing.
    bool RequireAll(const char* script, Entity entity,
                    std::initializer_list<std::pair<const void*, const char*>> components);
    // The current world's bus, null when there is no world.
    EventHandlerMap* CurrentBus();

    // The three conversation handlers of a talking character, subscribed under its entity id on
    // the current world's bus; the bus (null without a world), for the matching unsubscribe.
    template <typename S>
    EventHandlerMap* SubscribeConversation(Entity entity, S* owner,
                                           bool (S::*start)(std::int32_t, Events_Gameplay::OnInitateDialogue*),
                                           bool (S::*reply)(std::int32_t, Events_Gameplay::OnReplyDialogue*),
                                           bool (S::*end)(std::int32_t, Events_Gameplay::OnEndDialogue*))
    {
        EventHandlerMap* bus = CurrentBus();
        if (bus == nullptr)
            return nullptr;
        const auto id = static_cast<std::int32_t>(entity);
        bus->Subscribe<Events_Gameplay::OnInitateDialogue>(id, owner, start);
        bus->Subscribe<Events_Gameplay::OnReplyDialogue>(id, owner, reply);
        bus->Subscribe<Events_Gameplay::OnEndDialogue>(id, owner, end);
        return bus;
    }
    // Nothing when bus is null.
    void UnsubscribeConversation(EventHandlerMap* bus, Entity entity);
}
