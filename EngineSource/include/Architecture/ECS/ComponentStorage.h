#pragma once
// Dense per-type component storage. Each slot points at one component, which keeps its address
// while it is stored: components live in a pool that grows in chunks (or, when handed over by a
// caller, where the caller made them). Removal moves the last slot's pointer into the hole. The
// entity-to-slot and slot-to-entity tables are fixed arrays sized by the capacity.

#include "Architecture/ECS/Component.h"
#include "Architecture/ECS/ECSTypes.h"
#include "Debug/Assert.h"

#include <rttr/variant.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class JsonWriter;

// The shared JSON writer that component storages write entities into (the global writer).
JsonWriter& ComponentJsonWriter();

// What code that knows a component type only by its COMPONENTID uses.
class ComponentStorage_Generic
{
public:
    virtual ~ComponentStorage_Generic() = default;
    // Removes the entity's component if it has one.
    virtual void EntityDestroyed(Entity entity) = 0;
    // Adds a default component unless the entity already has one.
    virtual void AddData(Entity entity) = 0;
    // Removes and destroys the entity's component; asserts when it has none.
    virtual void RemoveData(Entity entity) = 0;
    // The entity's component, or null. Non-owning.
    virtual Component* GetData(Entity entity) = 0;
    // Gives the entity a copy of the component (which must be of this storage's class),
    // replacing the one it had.
    virtual void CopyData(Entity entity, const Component& component) = 0;
    virtual bool HasData(Entity entity) = 0;
    // Writes the entity's component as one JSON object on the shared writer; false when absent.
    virtual bool Serialize(Entity entity) = 0;
    // Reads the entity's component from the object at the JSON pointer path of the global
    // document, adding a default one first when absent; keys of the wrong JSON type keep their
    // fields and are reported in one line (ComponentReadReport). Always true.
    virtual bool Deserialize(Entity entity, const std::string& path) = 0;
    // The entity's component as a variant holding a pointer of its class (null when absent).
    virtual rttr::variant GetVariant(Entity entity) = 0;
    // The component a variant points at when it holds a pointer of this storage's class; null
    // for an empty variant or one of another class.
    virtual const Component* FromVariant(const rttr::variant& value) const = 0;
};

template <typename T, std::size_t N>
class ComponentStorage final : public ComponentStorage_Generic
{
    static_assert(std::is_base_of_v<Component, T>, "Stored types derive from Component.");

public:
    static constexpr std::size_t CAPACITY = N;
    // entityToIndexMap entry of an entity without a component.
    static constexpr std::uint32_t NO_SLOT = static_cast<std::uint32_t>(-1);

    ComponentStorage()
    {
        entityToIndexMap.fill(NO_SLOT);
        indexToEntityMap.fill(0);
    }
    ComponentStorage(const ComponentStorage&) = delete;
    ComponentStorage& operator=(const ComponentStorage&) = delete;

    ~ComponentStorage() override
    {
        entityToIndexMap.fill(NO_SLOT);
        // Highest slot first, each held component destroyed once.
        for (std::size_t slot = N; slot-- > 0;)
            Release(static_cast<std::uint32_t>(slot));
    }

    // Takes over a component made by the caller, at its own address. Refused (and the component
    // freed) when the entity already has one, is outside the table, or the storage is full;
    // returns whether it was stored.
    bool InsertData(Entity entity, std::unique_ptr<T> component)
    {
        if (!component || !CanInsert(entity))
            return false;
        Place(entity, component.release(), true);
        return true;
    }
    bool InsertData(Entity entity, T* component) { return InsertData(entity, std::unique_ptr<T>(component)); }

    // Makes the entity's component in the storage's pool from the arguments; null when refused
    // as InsertData refuses.
    template <typename... Args>
    T* EmplaceData(Entity entity, Args&&... args)
    {
        if (!CanInsert(entity))
            return nullptr;
        T* component = _pool.Make(std::forward<Args>(args)...);
        Place(entity, component, false);
        return component;
    }

    void EntityDestroyed(Entity entity) override
    {
        if (SlotOf(entity) != NO_SLOT)
            RemoveData(entity);
    }

    void AddData(Entity entity) override
    {
        if (SlotOf(entity) != NO_SLOT)
            return;
        EmplaceData(entity);
    }

    void RemoveData(Entity entity) override
    {
        const std::uint32_t removed = SlotOf(entity);
        // Going on would destroy the last slot's component, which belongs to another entity.
        if (!ENGINE_ASSERT(removed != NO_SLOT && "Component Does not exist but trying to unregister"))
            return;
        const std::uint32_t last = componentCount - 1;
        std::swap(componentSlots[removed], componentSlots[last]);
        SwapOwnership(removed, last);
        const Entity moved = indexToEntityMap[last];
        // Rewriting the moved entity before clearing covers removed == last without a branch.
        entityToIndexMap[moved] = removed;
        indexToEntityMap[removed] = moved;
        entityToIndexMap[entity] = NO_SLOT;
        indexToEntityMap[last] = 0;
        --componentCount;
        Release(last);
    }

    Component* GetData(Entity entity) override { return GetTyped(entity); }

    // The entity's component as its own class, or null.
    T* GetTyped(Entity entity)
    {
        const std::uint32_t slot = SlotOf(entity);
        return slot == NO_SLOT ? nullptr : componentSlots[slot];
    }

    void CopyData(Entity entity, const Component& component) override
    {
        const T* source = dynamic_cast<const T*>(&component);
        if (!ENGINE_ASSERT(source && "Component copied into a storage of another class."))
            return;
        const std::uint32_t slot = SlotOf(entity);
        if (slot == NO_SLOT)
        {
            EmplaceData(entity, *source);
            return;
        }
        // Copy first: the source may be the entity's own component, destroyed below.
        T* copy = _pool.Make(*source);
        T* old = componentSlots[slot];
        const bool oldAdopted = _adopted.test(slot);
        componentSlots[slot] = copy;
        _adopted.reset(slot);
        Destroy(old, oldAdopted);
    }

    bool HasData(Entity entity) override { return SlotOf(entity) != NO_SLOT; }

    bool Serialize(Entity entity) override
    {
        T* component = GetTyped(entity);
        if (!component)
            return false;
        const bool successStatus = ::Serialize<T>(ComponentJsonWriter(), *component);
        ENGINE_ASSERT(successStatus && "Serialize function for this component was not properly declared");
        return successStatus;
    }

    bool Deserialize(Entity entity, const std::string& path) override
    {
        T* component = GetTyped(entity);
        if (!component)
        {
            component = EmplaceData(entity);
            if (!component)
                return true;
        }
        const ComponentReadReport report(path, GetComponentTypeName<T>());
        ::Deserialize<T>(*component, path);
        return true;
    }

    rttr::variant GetVariant(Entity entity) override { return rttr::variant(GetTyped(entity)); }
    const Component* FromVariant(const rttr::variant& value) const override
    {
        if (value.is_type<T*>())
            return value.get_value<T*>();
        if (value.is_type<const T*>())
            return value.get_value<const T*>();
        return nullptr;
    }

    // Number of components held.
    std::uint32_t Size() const { return componentCount; }

    // The slot of the entity's component, or NO_SLOT (also for ids outside the table).
    std::uint32_t SlotOf(Entity entity) const { return entity < N ? entityToIndexMap[entity] : NO_SLOT; }

    // Occupied slots 0 to componentCount - 1 each hold one component; the rest are null.
    std::array<T*, N> componentSlots{};
    // By entity id: its slot, or NO_SLOT. By slot: its entity (0 for a free slot).
    std::array<std::uint32_t, N> entityToIndexMap;
    std::array<Entity, N> indexToEntityMap;
    std::uint32_t componentCount = 0;

private:
    // Components live in chunks that are never moved or freed while the storage lives, so each
    // keeps its address while stored; freed places are reused first.
    class Pool
    {
    public:
        static constexpr std::size_t CHUNK = N < 64 ? N : 64;

        Pool() = default;
        Pool(const Pool&) = delete;
        Pool& operator=(const Pool&) = delete;

        template <typename... Args>
        T* Make(Args&&... args)
        {
            void* place = Take();
            try
            {
                return new (place) T(std::forward<Args>(args)...);
            }
            catch (...)
            {
                _free.push_back(place);
                throw;
            }
        }
        void Free(T* component)
        {
            component->~T();
            _free.push_back(component);
        }

    private:
        struct Chunk
        {
            alignas(T) unsigned char bytes[CHUNK * sizeof(T)];
        };

        void* Take()
        {
            if (!_free.empty())
            {
                void* place = _free.back();
                _free.pop_back();
                return place;
            }
            if (_chunks.empty() || _used == CHUNK)
            {
                _chunks.push_back(std::unique_ptr<Chunk>(new Chunk)); // left uninitialised
                _used = 0;
            }
            return _chunks.back()->bytes + sizeof(T) * _used++;
        }

        std::vector<std::unique_ptr<Chunk>> _chunks;
        std::vector<void*> _free;
        std::size_t _used = 0;
    };

    bool CanInsert(Entity entity)
    {
        if (!ENGINE_ASSERT(entity < N && "Entity is out of range."))
            return false;
        if (!ENGINE_ASSERT(entityToIndexMap[entity] == NO_SLOT && "Component already exists"))
            return false;
        return ENGINE_ASSERT(componentCount < N && "Component storage is full.");
    }

    void Place(Entity entity, T* component, bool adopted)
    {
        entityToIndexMap[entity] = componentCount;
        indexToEntityMap[componentCount] = entity;
        componentSlots[componentCount] = component;
        _adopted.set(componentCount, adopted);
        ++componentCount;
    }

    void SwapOwnership(std::uint32_t a, std::uint32_t b)
    {
        const bool atA = _adopted.test(a);
        _adopted.set(a, _adopted.test(b));
        _adopted.set(b, atA);
    }

    void Destroy(T* component, bool adopted)
    {
        if (component == nullptr)
            return;
        if (adopted)
            delete component;
        else
            _pool.Free(component);
    }

    // Destroys the component of a slot that no entity maps to any more.
    void Release(std::uint32_t slot)
    {
        T* component = componentSlots[slot];
        componentSlots[slot] = nullptr;
        Destroy(component, _adopted.test(slot));
        _adopted.reset(slot);
    }

    // Slots whose component was made by a caller (InsertData) and is freed with delete.
    std::bitset<N> _adopted;
    Pool _pool;
};

// Declares a component class's type name, JSON hooks and the storages instantiated in its own
// unit (COMPONENT_STORAGE_INSTANCES there), so no other unit compiles them again.
#define DECLARE_COMPONENT(Class)                                     \
    COMPONENT_TYPE(Class);                                           \
    extern template class ComponentStorage<Class, 3001>;             \
    extern template class ComponentStorage<Class, 256>

#define COMPONENT_STORAGE_INSTANCES(Class)                           \
    template class ComponentStorage<Class, 3001>;                    \
    template class ComponentStorage<Class, 256>

// JSON hooks of a component type whose saved form is not defined yet: an empty object is
// written and nothing is read, so a load only makes sure the entity has the component.
#define COMPONENT_JSON_EMPTY(Class)                                                   \
    template <>                                                                       \
    bool Serialize<Class>(JsonWriter & writer, const Class&)                          \
    {                                                                                 \
        return SerializeEmptyComponent(writer);                                       \
    }                                                                                 \
    template <>                                                                       \
    bool Deserialize<Class>(Class&, const std::string&)                               \
    {                                                                                 \
        return true;                                                                  \
    }
