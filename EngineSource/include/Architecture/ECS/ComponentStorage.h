#pragma once
// Dense per-type component storage. Each component is a heap object owned by one slot, so its
// address never changes while it is stored; removal moves the last slot's pointer into the hole.

#include "Architecture/ECS/Component.h"
#include "Architecture/ECS/ECSTypes.h"
#include "Debug/Assert.h"

#include <rttr/variant.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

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
};

template <typename T, std::size_t N>
class ComponentStorage final : public ComponentStorage_Generic
{
    static_assert(std::is_base_of_v<Component, T>, "Stored types derive from Component.");

public:
    static constexpr std::size_t CAPACITY = N;

    ComponentStorage() = default;
    ComponentStorage(const ComponentStorage&) = delete;
    ComponentStorage& operator=(const ComponentStorage&) = delete;

    ~ComponentStorage() override
    {
        entityToIndexMap.clear();
        indexToEntityMap.clear();
        // Highest slot first, each held component destroyed once.
        for (std::size_t slot = N; slot-- > 0;)
            componentSlots[slot].reset();
    }

    // Takes over a component made by the caller. Refused (and the component freed) when the
    // entity already has one or the storage is full; returns whether it was stored.
    bool InsertData(Entity entity, std::unique_ptr<T> component)
    {
        if (!ENGINE_ASSERT(entityToIndexMap.find(entity) == entityToIndexMap.end() && "Component already exists"))
            return false;
        if (!ENGINE_ASSERT(componentCount < N && "Component storage is full."))
            return false;
        if (!component)
            return false;
        entityToIndexMap[entity] = componentCount;
        indexToEntityMap[componentCount] = entity;
        componentSlots[componentCount] = std::move(component);
        ++componentCount;
        return true;
    }
    bool InsertData(Entity entity, T* component) { return InsertData(entity, std::unique_ptr<T>(component)); }

    void EntityDestroyed(Entity entity) override
    {
        if (entityToIndexMap.find(entity) != entityToIndexMap.end())
            RemoveData(entity);
    }

    void AddData(Entity entity) override
    {
        if (entityToIndexMap.find(entity) != entityToIndexMap.end())
            return;
        InsertData(entity, std::unique_ptr<T>(new T()));
    }

    void RemoveData(Entity entity) override
    {
        const auto found = entityToIndexMap.find(entity);
        // Going on would destroy the last slot's component, which belongs to another entity.
        if (!ENGINE_ASSERT(found != entityToIndexMap.end() && "Component Does not exist but trying to unregister"))
            return;
        const std::uint32_t removed = found->second;
        const std::uint32_t last = componentCount - 1;
        std::swap(componentSlots[removed], componentSlots[last]);
        componentSlots[last].reset();
        const Entity moved = indexToEntityMap[last];
        // Rewriting the moved entity before erasing covers removed == last without a branch.
        entityToIndexMap[moved] = removed;
        indexToEntityMap[removed] = moved;
        entityToIndexMap.erase(entity);
        indexToEntityMap.erase(last);
        --componentCount;
    }

    Component* GetData(Entity entity) override { return GetTyped(entity); }

    // The entity's component as its own class, or null.
    T* GetTyped(Entity entity)
    {
        const auto found = entityToIndexMap.find(entity);
        return found == entityToIndexMap.end() ? nullptr : componentSlots[found->second].get();
    }

    void CopyData(Entity entity, const Component& component) override
    {
        const T* source = dynamic_cast<const T*>(&component);
        if (!ENGINE_ASSERT(source && "Component copied into a storage of another class."))
            return;
        // Copy first: the source may be the entity's own component, destroyed below.
        std::unique_ptr<T> copy(new T(*source));
        const auto found = entityToIndexMap.find(entity);
        if (found != entityToIndexMap.end())
        {
            std::unique_ptr<T> old = std::move(componentSlots[found->second]);
            componentSlots[found->second] = std::move(copy);
            old.reset();
            return;
        }
        InsertData(entity, std::move(copy));
    }

    bool HasData(Entity entity) override { return entityToIndexMap.find(entity) != entityToIndexMap.end(); }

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
            if (!InsertData(entity, std::unique_ptr<T>(new T())))
                return true;
            component = GetTyped(entity);
        }
        const ComponentReadReport report(path, GetComponentTypeName<T>());
        ::Deserialize<T>(*component, path);
        return true;
    }

    rttr::variant GetVariant(Entity entity) override { return rttr::variant(GetTyped(entity)); }

    // Number of components held.
    std::uint32_t Size() const { return componentCount; }

    // Occupied slots 0 to componentCount - 1 each own one component; the rest are empty.
    std::array<std::unique_ptr<T>, N> componentSlots{};
    std::unordered_map<Entity, std::uint32_t> entityToIndexMap;
    std::unordered_map<std::uint32_t, Entity> indexToEntityMap;
    std::uint32_t componentCount = 0;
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
