#include "Architecture/ECS/EventHandlerMap.h"

namespace
{
    EventHandlerMap* g_globalBus = nullptr;
}

EventHandlerMap* EventHandlerMap::GetGlobal()
{
    return g_globalBus;
}

void EventHandlerMap::SetGlobal(EventHandlerMap* bus)
{
    g_globalBus = bus;
}

EventHandlerMap::~EventHandlerMap()
{
    Clear();
}

EventHandlerMap::SubscriptionList& EventHandlerMap::ListFor(std::type_index type)
{
    SubscriptionList*& list = _handlers[type];
    if (list == nullptr)
        list = new SubscriptionList();
    return *list;
}

bool EventHandlerMap::PublishRaw(std::type_index type, void* event)
{
    const auto found = _handlers.find(type);
    if (found == _handlers.end() || found->second == nullptr || found->second->items.empty())
        return false;

    // The list object stays put while the map changes. The walk covers the entries present
    // now, by index, because handlers may append to the vector and so move its storage.
    // Nothing of `this` is touched after the walk: a handler may even clear the bus.
    SubscriptionList* list = found->second;
    const std::size_t count = list->items.size();
    bool anyHandled = false;
    ++list->walkers;
    for (std::size_t i = 0; i < count; ++i)
    {
        IEventsWrapper* subscription = list->items[i];
        if (subscription == nullptr)
            continue;
        subscription->Invoke(event);
        // Still alive when the handler removed it: removals during a walk are deferred.
        if (subscription->GetResult())
            anyHandled = true;
    }
    EndWalk(list);
    return anyHandled;
}

void EventHandlerMap::EndWalk(SubscriptionList* list)
{
    if (--list->walkers > 0)
        return;
    for (IEventsWrapper* subscription : list->retired)
        delete subscription;
    list->retired.clear();
    if (list->orphaned)
    {
        delete list;
        return;
    }
    if (list->holes)
    {
        std::size_t kept = 0;
        for (IEventsWrapper* subscription : list->items)
            if (subscription != nullptr)
                list->items[kept++] = subscription;
        list->items.resize(kept);
        list->holes = false;
    }
}

void EventHandlerMap::RemoveAt(SubscriptionList& list, std::size_t index)
{
    IEventsWrapper* subscription = list.items[index];
    if (list.walkers > 0)
    {
        list.items[index] = nullptr;
        list.holes = true;
        list.retired.push_back(subscription);
        return;
    }
    list.items.erase(list.items.begin() + static_cast<std::ptrdiff_t>(index));
    delete subscription;
}

void EventHandlerMap::UnsubscribeRaw(std::type_index type, std::int32_t subscriberId)
{
    const auto found = _handlers.find(type);
    if (found == _handlers.end() || found->second == nullptr)
        return;
    SubscriptionList& list = *found->second;
    for (std::size_t i = 0; i < list.items.size(); ++i)
    {
        if (list.items[i] != nullptr && list.items[i]->GetSubscriberId() == subscriberId)
        {
            RemoveAt(list, i);
            return;
        }
    }
}

void EventHandlerMap::UnsubscribeObject(const void* object)
{
    if (object == nullptr)
        return;
    for (auto& entry : _handlers)
    {
        if (entry.second == nullptr)
            continue;
        SubscriptionList& list = *entry.second;
        std::size_t i = 0;
        while (i < list.items.size())
        {
            if (list.items[i] != nullptr && list.items[i]->GetObject() == object)
            {
                const bool erases = list.walkers == 0;
                RemoveAt(list, i);
                if (erases)
                    continue; // the next entry moved into slot i
            }
            ++i;
        }
    }
}

void EventHandlerMap::Clear()
{
    for (auto& entry : _handlers)
    {
        SubscriptionList* list = entry.second;
        if (list == nullptr)
            continue;
        entry.second = nullptr;
        if (list->walkers > 0)
        {
            // Cleared from inside a publish of this type: the walk goes on over holes and
            // frees the list and its subscriptions when it ends.
            for (IEventsWrapper*& subscription : list->items)
            {
                if (subscription != nullptr)
                    list->retired.push_back(subscription);
                subscription = nullptr;
            }
            list->holes = true;
            list->orphaned = true;
            continue;
        }
        for (IEventsWrapper* subscription : list->items)
            delete subscription;
        delete list;
    }
    _handlers.clear();
}

std::size_t EventHandlerMap::CountRaw(std::type_index type) const
{
    const auto found = _handlers.find(type);
    if (found == _handlers.end() || found->second == nullptr)
        return 0;
    std::size_t count = 0;
    for (const IEventsWrapper* subscription : found->second->items)
        if (subscription != nullptr)
            ++count;
    return count;
}
