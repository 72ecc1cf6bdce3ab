#pragma once
// The event bus: typed plain records delivered synchronously to handlers subscribed per type.
// The publisher allocates the record with new; Publish owns it from then on and deletes it
// before it returns. One global bus (the program entry's) and one bus per world.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

// One subscription. Invoke calls the handler and keeps its result for GetResult.
class IEventsWrapper
{
public:
    virtual void Invoke(void* event) = 0;
    virtual std::int32_t GetSubscriberId() const = 0;
    virtual bool GetResult() const = 0;
    virtual ~IEventsWrapper() = default;
    // The object whose member function is called, or null for a free function.
    virtual const void* GetObject() const = 0;
};

// Subscription of a free function: bool handler(subscriberId, event).
template <typename T>
class EventsWrapper final : public IEventsWrapper
{
public:
    using Handler = bool (*)(std::int32_t subscriberId, T* event);

    EventsWrapper(Handler handler, std::int32_t subscriberId) : _handler(handler), _subscriberId(subscriberId) {}

    void Invoke(void* event) override { _result = _handler(_subscriberId, static_cast<T*>(event)); }
    std::int32_t GetSubscriberId() const override { return _subscriberId; }
    bool GetResult() const override { return _result; }
    const void* GetObject() const override { return nullptr; }

private:
    Handler _handler;
    std::int32_t _subscriberId;
    bool _result = false;
};

// Subscription of a member function of an object that the subscription does not own.
template <typename T, typename C>
class EventsWrapperMemFn final : public IEventsWrapper
{
public:
    using Handler = bool (C::*)(std::int32_t subscriberId, T* event);

    EventsWrapperMemFn(C* object, Handler handler, std::int32_t subscriberId)
        : _object(object), _handler(handler), _subscriberId(subscriberId) {}

    void Invoke(void* event) override { _result = (_object->*_handler)(_subscriberId, static_cast<T*>(event)); }
    std::int32_t GetSubscriberId() const override { return _subscriberId; }
    bool GetResult() const override { return _result; }
    const void* GetObject() const override { return _object; }

private:
    C* _object;
    Handler _handler;
    std::int32_t _subscriberId;
    bool _result = false;
};

class EventHandlerMap
{
public:
    EventHandlerMap() = default;
    EventHandlerMap(const EventHandlerMap&) = delete;
    EventHandlerMap& operator=(const EventHandlerMap&) = delete;
    // Frees whatever Clear did not; owners still clear the bus before destroying it.
    ~EventHandlerMap();

    // Appends a free-function subscription; the same handler twice runs twice per publish.
    template <typename T>
    void Subscribe(typename EventsWrapper<T>::Handler handler, std::int32_t subscriberId)
    {
        ListFor(typeid(T)).items.push_back(new EventsWrapper<T>(handler, subscriberId));
    }

    // Appends a member-function subscription on object.
    template <typename T, typename C>
    void Subscribe(std::int32_t subscriberId, C* object, typename EventsWrapperMemFn<T, C>::Handler handler)
    {
        ListFor(typeid(T)).items.push_back(new EventsWrapperMemFn<T, C>(object, handler, subscriberId));
    }

    // Calls every subscription of T present when the walk begins, in subscription order, then
    // deletes the event. True when at least one handler returned true. Handlers may subscribe
    // and unsubscribe meanwhile, also themselves; added ones are first called by the next publish.
    template <typename T>
    bool Publish(T* event)
    {
        std::unique_ptr<T> owned(event);
        return PublishRaw(typeid(T), owned.get());
    }

    // Removes and deletes the first subscription of T with that subscriber id; nothing if none.
    template <typename T>
    void Unsubscribe(std::int32_t subscriberId)
    {
        UnsubscribeRaw(typeid(T), subscriberId);
    }

    // Removes every member-function subscription, of any type, made on object. Used when the
    // object is about to be destroyed while the bus lives on.
    void UnsubscribeObject(const void* object);

    // Deletes every subscription and every list and empties the map.
    void Clear();

    // Subscriptions of T currently held (removed ones excluded).
    template <typename T>
    std::size_t SubscriptionCount() const
    {
        return CountRaw(typeid(T));
    }

    // The program's global bus, set by the program entry; null before.
    static EventHandlerMap* GetGlobal();
    static void SetGlobal(EventHandlerMap* bus);

private:
    struct SubscriptionList
    {
        std::vector<IEventsWrapper*> items;   // null: removed while a walk was running
        std::vector<IEventsWrapper*> retired; // removed during a walk, deleted when it ends
        int walkers = 0;                      // publishes currently walking this list
        bool holes = false;                   // null entries to compact when the walks end
        bool orphaned = false;                // cleared out of the map during a walk: freed at its end
    };

    SubscriptionList& ListFor(std::type_index type);
    bool PublishRaw(std::type_index type, void* event);
    void UnsubscribeRaw(std::type_index type, std::int32_t subscriberId);
    std::size_t CountRaw(std::type_index type) const;
    // Deletes item i of the list. While the list is walked the slot becomes a hole and the
    // subscription lives on until the walk ends: its handler may be the one running.
    static void RemoveAt(SubscriptionList& list, std::size_t index);
    static void EndWalk(SubscriptionList* list);
    static void Compact(SubscriptionList& list);

    // Lists are separate allocations so the map can grow while one of them is walked.
    std::unordered_map<std::type_index, SubscriptionList*> _handlers;
};
