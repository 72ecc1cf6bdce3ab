/*
 * Reports components that scripts lack and ties conversation handlers to the current world's event
 * bus. A script checks its components once and keeps the bus it subscribed on for the later
 * unsubscribe.
 */
#include "Scripting/Gameplay/GameplayScriptSupport.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/World.h"
#include "Debug/Diagnostics.h"

namespace GameplayScripts
{
    bool Require(const char* script, Entity entity, const void* component, const char* typeName)
    {
        if (component != nullptr)
            return true;
        Debug::Diagnostic(script, "entity " + std::to_string(entity) + " has no " + typeName +
                                      "; the script leaves it alone.");
        return false;
    }

    bool RequireAll(const char* script, Entity entity,
                    std::initializer_list<std::pair<const void*, const char*>> components)
    {
        bool complete = true;
        // Require stands left of the && so that it runs for each entry; the other way round, the
        // first missing component would silence later reports.
        for (const auto& [component, typeName] : components)
            complete = Require(script, entity, component, typeName) && complete;
        return complete;
    }

    EventHandlerMap* CurrentBus()
    {
        World* world = Core::Get().GetCurrentWorld();
        return world != nullptr ? &world->GetEventHandlerMap() : nullptr;
    }

    // Pass the bus that SubscribeConversation returned, since the current world may have changed
    // meanwhile.
    void UnsubscribeConversation(EventHandlerMap* bus, Entity entity)
    {
        if (bus == nullptr)
            return;
        const auto id = static_cast<std::int32_t>(entity);
        bus->Unsubscribe<Events_Gameplay::OnInitateDialogue>(id);
        bus->Unsubscribe<Events_Gameplay::OnReplyDialogue>(id);
        bus->Unsubscribe<Events_Gameplay::OnEndDialogue>(id);
    }
}
