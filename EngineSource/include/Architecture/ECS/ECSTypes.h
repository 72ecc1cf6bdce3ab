#pragma once
// Basic ECS value types shared by the component registry and the ECS core.

#include <bitset>
#include <cstdint>
#include <vector>

// An entity id: 1 to 3000 in a world, 1 to 255 in the prefab store, 0 for none.
using Entity = std::uint32_t;

// Bit n set: the entity has (or the system needs) the component type with COMPONENTID n.
constexpr std::size_t MAX_COMPONENTS = 64;
using Signature = std::bitset<MAX_COMPONENTS>;

// A component field that names another entity. Scene loads translate the saved id in it.
struct ENTITYHANDLE
{
    Entity handleID = 0;

    void Setter(Entity id) { handleID = id; }
    Entity Getter() const { return handleID; }

    bool operator==(const ENTITYHANDLE& other) const { return handleID == other.handleID; }
    bool operator!=(const ENTITYHANDLE& other) const { return handleID != other.handleID; }
};

// While a scene or prefab file is read, points at the load's list of handle ids to translate;
// component readers append the address of every handleID they read. Null when no load runs.
// Defined in ComponentManager.cpp.
extern std::vector<Entity*>* _currentHandleFixups;

// Records a handle read from JSON in the current load's fix-up list, if a load is running.
inline void RecordHandleFixup(ENTITYHANDLE& handle)
{
    if (_currentHandleFixups)
        _currentHandleFixups->push_back(&handle.handleID);
}
