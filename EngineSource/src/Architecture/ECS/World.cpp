/*
 * Ties together the entity, component and system managers and the event map that make up one
 * world. A component change goes through in a fixed order: the storage first, then the entity's
 * signature, then the systems, whose hooks therefore see the new state. Init has to run before
 * entities are used, because the entity methods use the managers without a null check, while
 * Update, Render, Clear and the count getters tolerate their absence. Entity id 0 stands for no
 * entity.
 */
#include "Architecture/ECS/World.h"

#include "Architecture/ECS/SceneEntityRecords.h"

#include "Debug/Assert.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "Managers/GameSceneManager/GameHierachySystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
    constexpr const char* DEFAULT_WORLD_NAME = "Default World";
}

World::World()
{
    // Copies the characters without a terminator, so the rest of _name has to be zero already.
    std::memcpy(_name.data(), DEFAULT_WORLD_NAME, std::strlen(DEFAULT_WORLD_NAME));
}

World::~World()
{
    // Systems are released before entities and components, so a system's destructor can still
    // reach both managers.
    _eventHandlerMap.reset();
    _systemManager.reset();
    _entityManager.reset();
    _componentManager.reset();
}

void World::Init()
{
    _componentManager = std::make_unique<ComponentManager>();
    _entityManager = std::make_unique<WorldEntityManager>();
    _systemManager = std::make_unique<SystemManager>();
    _eventHandlerMap = std::make_unique<EventHandlerMap>();
    // Registering the systems also runs their Init, so all four managers must exist and the
    // components must be registered by then.
    _componentManager->RegisterAllComponents(COMPONENT_MODE_WORLD);
    _systemManager->RegisterAllSystems();
}

void World::Update()
{
    if (_updateDisabled || !_systemManager)
        return;
    _systemManager->Update(_paused);
}

void World::Render()
{
    if (!_renderEnabled || !_systemManager)
        return;
    _systemManager->Render();
}

// Empties the managers but keeps them allocated, so a later Update runs over an empty system list.
// The system objects are collected for unsubscribing before the system manager is cleared, since
// afterwards the list would be gone.
void World::Clear()
{
    // The global bus outlives the world: nothing may call this world's systems once freed.
    if (EventHandlerMap* globalBus = EventHandlerMap::GetGlobal(); globalBus != nullptr && _systemManager)
        for (const void* system : _systemManager->GetSystemObjects())
            globalBus->UnsubscribeObject(system);
    if (_componentManager)
        _componentManager->Clear();
    if (_systemManager)
        _systemManager->Clear();
    if (_eventHandlerMap)
        _eventHandlerMap->Clear();
}

void World::SetFlags(bool updateDisabled, bool paused, bool renderEnabled)
{
    _updateDisabled = updateDisabled;
    _paused = paused;
    _renderEnabled = renderEnabled;
    // Passed on at once, because with updates disabled no Update would come to refresh the
    // systems' own flag.
    if (_systemManager)
        _systemManager->SetPaused(paused);
}

// WORLD_NAME_NO_NUMBER leaves the number off; otherwise it is appended, so "Level" and 3 give
// "Level3". A null name counts as empty.
void World::SetName(const char* name, int number)
{
    if (name == nullptr)
        name = "";
    char text[256];
    // snprintf gives the full length even when the local buffer cuts the text.
    const int written = number == WORLD_NAME_NO_NUMBER ? std::snprintf(text, sizeof text, "%s", name)
                                                       : std::snprintf(text, sizeof text, "%s%d", name, number);
    const std::size_t actualLength = written > 0 ? static_cast<std::size_t>(written) : 0;
    ENGINE_ASSERT(actualLength < ECS_NAMELENGTH && "World name supposed to be less than 20 char");
    // Zeroing the whole array removes the old name and provides the terminator, as at most
    // ECS_NAMELENGTH - 1 bytes are copied over it.
    _name.fill('\0');
    const std::string full(text);
    std::memcpy(_name.data(), full.data(), Utf8PrefixLength(full, ECS_NAMELENGTH - 1));
}

std::uint32_t World::GetEntityCount() const
{
    return _entityManager ? _entityManager->GetActiveEntityCount() : 0;
}

void World::GetSystemCounts(std::size_t& systems, std::size_t& renderSystems) const
{
    systems = 0;
    renderSystems = 0;
    if (_systemManager)
        _systemManager->GetSystemCounts(systems, renderSystems);
}

// The systems need both signatures: the new one shows who matches now, the old one who has just
// lost the entity. Clearing bit 2 of 0110 gives 0010, so a system requiring 0110 drops the entity.
// Setting a bit that is already set still notifies the matching systems.
void World::ChangeSignatureBit(Entity entity, COMPONENTID id, bool present)
{
    const Signature oldSignature = _entityManager->GetSignature(entity);
    Signature newSignature = oldSignature;
    newSignature.set(id, present);
    _entityManager->SetSignature(entity, newSignature);
    _systemManager->EntitySignatureChanged(entity, newSignature, oldSignature);
}

// Returns 0 when the entity manager has no id to give. Each component is stored before its bit is
// set, so OnEntityAdded finds the data in place. Systems that need only cEntityInfo are told
// before cHeirachy exists.
Entity World::CreateEntity(const std::string& name, bool suppressRebuild)
{
    const Entity entity = _entityManager->CreateEntity();
    if (entity == 0)
        return 0;
    _componentManager->EmplaceComponent<cEntityInfo>(entity, static_cast<std::int32_t>(entity), name);
    ChangeSignatureBit(entity, _componentManager->GetComponentId<cEntityInfo>(), true);
    _componentManager->EmplaceComponent<cHeirachy>(entity, suppressRebuild);
    ChangeSignatureBit(entity, _componentManager->GetComponentId<cHeirachy>(), true);
    return entity;
}

bool World::DestroyEntity(Entity entity, bool suppressRebuild)
{
    if (!ENGINE_ASSERT(entity < MAX_ENTITIES && "Entity is out of range."))
        return false;
    // Has to be set before the removal hooks run, as the component is gone afterwards.
    if (cHeirachy* hierarchy = _componentManager->GetComponent<cHeirachy>(entity))
        hierarchy->suppressRebuild = suppressRebuild;
    if (!_entityManager->DestroyEntity(entity))
        return false;
    // Systems come before components so that OnEntityRemoved can still read the entity's data.
    _systemManager->EntityDestroyed(entity);
    _componentManager->EntityDestroyed(entity);
    return true;
}

void World::DestroyAllEntities()
{
    // A snapshot: each destruction changes the living set.
    const auto& living = _entityManager->LivingEntities();
    const std::vector<Entity> entities(living.begin(), living.end());
    for (Entity entity : entities)
        DestroyEntity(entity, true);
    // Comes last: ids may be reset only once their entities have been destroyed.
    _entityManager->ResetFreeIds();
}

void World::AddComponent(Entity entity, COMPONENTID id)
{
    if (!ENGINE_ASSERT(entity < MAX_ENTITIES && "Entity is out of range."))
        return;
    // An id without storage is ignored, so no signature bit is set for data that cannot exist.
    if (!_componentManager->GetStorage(id))
        return;
    _componentManager->AddComponent(entity, id);
    ChangeSignatureBit(entity, id, true);
}

void World::RemoveComponent(Entity entity, COMPONENTID id)
{
    if (!ENGINE_ASSERT(entity < MAX_ENTITIES && "Entity is out of range."))
        return;
    if (!_componentManager->GetStorage(id))
        return;
    // Unlike in DestroyEntity, the data goes before the systems are told, so OnEntityRemoved must
    // not rely on this component.
    _componentManager->RemoveComponent(entity, id);
    ChangeSignatureBit(entity, id, false);
}

void World::InsertComponent(Entity entity, const Component& component, COMPONENTID id)
{
    if (!ENGINE_ASSERT(entity < MAX_ENTITIES && "Entity is out of range."))
        return;
    const std::shared_ptr<ComponentStorage_Generic> storage = _componentManager->GetStorage(id);
    if (!storage)
        return;
    storage->CopyData(entity, component);
    // A copy of another class is refused by the storage: the signature must not claim it.
    if (!storage->HasData(entity))
        return;
    // The copy carries its source's id: info copied from entity 5 to entity 9 must say 9. This is
    // corrected before the systems are notified.
    if (id == COMPONENT_ENTITYINFO)
        if (auto* info = dynamic_cast<cEntityInfo*>(storage->GetData(entity)))
            info->entityID = static_cast<std::int32_t>(entity);
    ChangeSignatureBit(entity, id, true);
}

Component* World::GetComponentById(Entity entity, COMPONENTID id)
{
    const std::shared_ptr<ComponentStorage_Generic> storage = _componentManager->GetStorage(id);
    return storage ? storage->GetData(entity) : nullptr;
}

Signature World::GetSignature(Entity entity) const
{
    return _entityManager->GetSignature(entity);
}

std::set<Entity> World::GetLivingEntities() const
{
    return _entityManager->GetLivingEntities();
}

// Without a hierarchy system, out is left as it was.
void World::GetChildEntities(Entity entity, std::set<Entity>& out, bool childrenOnly)
{
    if (std::shared_ptr<GameHierachySystem> hierarchy = _systemManager->GetSystem<GameHierachySystem>())
        hierarchy->GetDescendants(entity, out, childrenOnly);
}

// With duplicate names the first in the living set's order wins; 0 means none was found.
Entity World::FindEntityByName(const std::string& name)
{
    for (Entity entity : _entityManager->LivingEntities())
    {
        const cEntityInfo* info = _componentManager->GetComponent<cEntityInfo>(entity);
        if (info != nullptr && info->entityName == name)
            return entity;
    }
    return 0;
}

// Adds to out without clearing it. A matching prefabName alone is not enough: usingPrefab must
// also be set.
void World::FindPrefabInstances(const std::string& prefabName, std::set<Entity>& out)
{
    for (Entity entity : _entityManager->LivingEntities())
    {
        const cEntityInfo* info = _componentManager->GetComponent<cEntityInfo>(entity);
        if (info != nullptr && info->usingPrefab && info->prefabName == prefabName)
            out.insert(entity);
    }
}

void World::CollectEntityComponents(Entity entity)
{
    // Entity 0 is passed on with an empty signature instead of being looked up.
    _componentManager->CollectEntityComponents(entity, entity == 0 ? Signature{} : GetSignature(entity));
}

bool World::SaveScene(const std::string& path, bool writeFile)
{
    return SceneEntityRecords::SaveScene(*this, path, writeFile);
}

void World::LoadScene(const std::string& path)
{
    // The LoadReport is dropped, so a caller of this method learns of problems only through the
    // diagnostics.
    SceneEntityRecords::LoadScene(*this, path);
}

void World::LoadSceneFromString(std::string text)
{
    SceneEntityRecords::LoadSceneFromString(*this, text);
}
