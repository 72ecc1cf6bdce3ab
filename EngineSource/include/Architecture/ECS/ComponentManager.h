#pragma once
// Every component of one world (or of the prefab store): one storage per registered type,
// reachable by the type's name and by its COMPONENTID.

#include "Architecture/ECS/ComponentStorage.h"
#include "Architecture/ECS/ComponentTypes.h"
#include "Architecture/ECS/ECSTypes.h"
#include "Debug/Assert.h"

#include <rttr/variant.h>

#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

// One component of an entity as handed to the editing front end.
struct ComponentVariantEntry
{
    rttr::variant variant; // holds a pointer to the live component, typed as its class
    COMPONENTID id = COMPONENT_NONE;
};

// A small number per component class, handed out on first use, that indexes the managers'
// look-up tables instead of a hash of the class's type name.
std::size_t NextComponentTypeSlot();
template <typename T>
std::size_t ComponentTypeSlot()
{
    static const std::size_t SLOT = NextComponentTypeSlot();
    return SLOT;
}

class ComponentManager
{
public:
    ComponentManager();
    ComponentManager(const ComponentManager&) = delete;
    ComponentManager& operator=(const ComponentManager&) = delete;
    ~ComponentManager();

    // Registers all 56 types in their fixed order: capacity 256 for mode 1 (prefab store),
    // 3001 for any other mode (worlds).
    void RegisterAllComponents(int mode);

    // Registers T with capacity N under id. Refused silently when the id is taken, out of
    // range, or T is already registered.
    template <typename T, std::size_t N>
    void RegisterComponent(COMPONENTID id)
    {
        if (id >= MAX_COMPONENTS || !_freeComponentIds.test(id))
            return;
        const std::string& typeName = GetComponentTypeName<T>();
        if (_componentCollection.find(typeName) != _componentCollection.end())
            return;
        auto storage = std::make_shared<ComponentStorage<T, N>>();
        _componentCollection.emplace(typeName, storage);
        _componentTypeIds.emplace(typeName, id);
        _componentStorages[id] = storage;
        _componentTypeNames[id] = typeName;
        _freeComponentIds.reset(id);
        _storagesById[id] = storage.get();
        const std::size_t slot = ComponentTypeSlot<T>();
        if (slot >= _registeredTypes.size())
            _registeredTypes.resize(slot + 1);
        _registeredTypes[slot] = RegisteredType{storage.get(), id};
    }

    // The id registered for T; throws std::out_of_range when T is not registered.
    template <typename T>
    COMPONENTID GetComponentId() const
    {
        if (const RegisteredType* type = FindRegisteredType<T>())
            return type->id;
        return _componentTypeIds.at(GetComponentTypeName<T>());
    }

    // T's storage of capacity N, as a non-owning reference; empty (after an assertion) when
    // T is not registered here, or registered with another capacity.
    template <typename T, std::size_t N = WORLD_COMPONENT_CAPACITY>
    std::weak_ptr<ComponentStorage<T, N>> GetComponentStorage()
    {
        const std::string& componentTypeName = GetComponentTypeName<T>();
        const auto found = _componentCollection.find(componentTypeName);
        if (!ENGINE_ASSERT(found != _componentCollection.end() && "Component is not registered yet"))
            return {};
        return std::dynamic_pointer_cast<ComponentStorage<T, N>>(found->second);
    }

    // The entity's T, or null. Non-owning: valid until the component is removed or replaced.
    template <typename T, std::size_t N = WORLD_COMPONENT_CAPACITY>
    T* GetComponent(Entity entity)
    {
        ComponentStorage<T, N>* storage = FindStorage<T, N>();
        return storage ? storage->GetTyped(entity) : nullptr;
    }

    // T's storage of capacity N, or null when T is not registered here with that capacity. No
    // lock and no reference count: for systems that reach a storage once per pass.
    template <typename T, std::size_t N = WORLD_COMPONENT_CAPACITY>
    ComponentStorage<T, N>* GetTypedStorage() const
    {
        const RegisteredType* type = FindRegisteredType<T>();
        ComponentStorage_Generic* storage = type != nullptr ? type->storage : nullptr;
        // The storage class is final: an exact type match is what a dynamic cast would accept.
        return storage != nullptr && typeid(*storage) == typeid(ComponentStorage<T, N>)
                   ? static_cast<ComponentStorage<T, N>*>(storage)
                   : nullptr;
    }

    // Hands a component made by the caller to T's storage (refused if the entity has one).
    template <typename T, std::size_t N = WORLD_COMPONENT_CAPACITY>
    bool InsertComponent(Entity entity, std::unique_ptr<T> component)
    {
        ComponentStorage<T, N>* storage = FindStorage<T, N>();
        return storage ? storage->InsertData(entity, std::move(component)) : false;
    }
    // Makes T in its storage's pool from the arguments (refused as InsertComponent refuses);
    // the new component, or null.
    template <typename T, std::size_t N = WORLD_COMPONENT_CAPACITY, typename... Args>
    T* EmplaceComponent(Entity entity, Args&&... args)
    {
        ComponentStorage<T, N>* storage = FindStorage<T, N>();
        return storage ? storage->EmplaceData(entity, std::forward<Args>(args)...) : nullptr;
    }
    template <typename T, std::size_t N = WORLD_COMPONENT_CAPACITY>
    bool InsertComponent(Entity entity, T* component)
    {
        return InsertComponent<T, N>(entity, std::unique_ptr<T>(component));
    }

    // The live storage of id, or null (no type, or id out of range).
    std::shared_ptr<ComponentStorage_Generic> GetStorage(COMPONENTID id) const;
    // The same without taking a reference (the storages live as long as this manager), for
    // loops over many entities. Non-owning.
    ComponentStorage_Generic* GetStoragePointer(COMPONENTID id) const
    {
        return id < MAX_COMPONENTS ? _storagesById[id] : nullptr;
    }

    // Gives the entity a default component of type id unless it has one. Silent for ids
    // without a storage.
    void AddComponent(Entity entity, COMPONENTID id);
    // Removes the entity's component of type id (asserts when it has none).
    void RemoveComponent(Entity entity, COMPONENTID id);
    // Removes every component of the entity.
    void EntityDestroyed(Entity entity);

    // Appends one member per component of the entity (ascending id, cEntityInfo and the ids
    // set in excluded left out) to the JSON object open on the shared writer.
    void SerializeEntity(Entity entity, Signature excluded);
    // Reads every registered type but cEntityInfo found at prefix + type name in the global
    // document ("/Contents/ENTITY 3/" + "class cTransform"); ids set in excluded are skipped.
    void DeserializeEntity(Entity entity, const std::string& prefix, Signature excluded);

    // Lists the entity's components in ascending id for the editing front end; the signature
    // only sizes the list. Entity 0 gives an empty list.
    void CollectEntityComponents(Entity entity, Signature signature);
    const std::vector<ComponentVariantEntry>& GetEntityComponentVariants() const { return _entityComponentVariants; }

    // Address of a component field reached by its reflected name (through the Vector3D
    // property outerPropertyName when given), for kinds 1 to 5 when the field has the kind's
    // type (int32, uint32, float, bool, std::function<void(uint32)>); null otherwise.
    void* GetComponentPropertyPointer(Entity entity, COMPONENTID id, const std::string& propertyName,
                                      const char* outerPropertyName, int kind);

    // Takes and releases one reference to every storage; changes nothing.
    void Clear();

    // Tables, read directly by the world and the prefab store.
    std::bitset<MAX_COMPONENTS> _freeComponentIds;
    std::unordered_map<std::string, std::shared_ptr<ComponentStorage_Generic>> _componentCollection;
    std::array<std::string, MAX_COMPONENTS> _componentTypeNames;
    std::array<std::weak_ptr<ComponentStorage_Generic>, MAX_COMPONENTS> _componentStorages;
    std::unordered_map<std::string, COMPONENTID> _componentTypeIds;
    std::vector<ComponentVariantEntry> _entityComponentVariants;

private:
    // Registration fills these next to the tables above and nothing removes an entry, so a
    // look-up never needs to write (several threads may read one manager).
    struct RegisteredType
    {
        ComponentStorage_Generic* storage = nullptr;
        COMPONENTID id = COMPONENT_NONE;
    };

    template <typename T>
    const RegisteredType* FindRegisteredType() const
    {
        const std::size_t slot = ComponentTypeSlot<T>();
        if (slot >= _registeredTypes.size() || _registeredTypes[slot].storage == nullptr)
            return nullptr;
        return &_registeredTypes[slot];
    }

    // What GetComponentStorage finds, without taking a reference: the storages live as long
    // as this manager, and the per-component calls of a load are too many for reference counts.
    template <typename T, std::size_t N>
    ComponentStorage<T, N>* FindStorage()
    {
        ComponentStorage_Generic* storage = nullptr;
        if (const RegisteredType* type = FindRegisteredType<T>())
        {
            storage = type->storage;
        }
        else
        {
            const auto found = _componentCollection.find(GetComponentTypeName<T>());
            if (!ENGINE_ASSERT(found != _componentCollection.end() && "Component is not registered yet"))
                return nullptr;
            storage = found->second.get();
        }
        // The storage class is final: an exact type match is what a dynamic cast would accept.
        return storage != nullptr && typeid(*storage) == typeid(ComponentStorage<T, N>)
                   ? static_cast<ComponentStorage<T, N>*>(storage)
                   : nullptr;
    }

    std::vector<RegisteredType> _registeredTypes;
    std::array<ComponentStorage_Generic*, MAX_COMPONENTS> _storagesById{};
};
