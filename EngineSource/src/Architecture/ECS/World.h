#pragma once
// One self-contained entity-component-system: its entities, their components, its systems and
// its own event bus. Keeps every entity's Signature in step with its components and tells the
// system manager after every change.

#include "Architecture/ECS/ComponentManager.h"
#include "Architecture/ECS/ComponentTypes.h"
#include "Architecture/ECS/ECSTypes.h"
#include "Architecture/ECS/EntityManager.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Architecture/ECS/SystemManager.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

// Size of a world's name buffer including its NUL: names hold at most 19 characters.
constexpr std::size_t ECS_NAMELENGTH = 20;

// The longest prefix of text, at most maxBytes long, that ends on a UTF-8 character boundary,
// so that a cut name never ends inside a character.
inline std::size_t Utf8PrefixLength(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    std::size_t length = maxBytes;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}
// The number argument of SetName that means "no number behind the name".
constexpr int WORLD_NAME_NO_NUMBER = -999;

using WorldEntityManager = EntityManager<MAX_ENTITIES>;

class World
{
public:
    // No parts yet; named "Default World", updating and rendering, not paused or loading.
    World();
    // Destroys the parts in the order event bus, system manager, entity manager, component manager.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Creates the four parts, registers the component types (capacity 3001) and the systems.
    // The Core makes this world current meanwhile, so the systems subscribe to its bus.
    void Init();
    // SystemManager::Update with the pause flag, unless updating is disabled.
    void Update();
    // SystemManager::Render when rendering is enabled.
    void Render();
    // Before destruction: this world's systems leave the global bus, then the component
    // manager, the system manager (the systems are released) and the event bus are cleared.
    void Clear();

    void SetFlags(bool updateDisabled, bool paused, bool renderEnabled);
    bool IsUpdateDisabled() const { return _updateDisabled; }
    bool IsPaused() const { return _paused; }
    bool IsRenderEnabled() const { return _renderEnabled; }
    void SetLoading(bool loading) { _loading = loading; }
    bool IsLoading() const { return _loading; }
    void SetDeserializing(bool deserializing) { _deserializing = deserializing; }
    bool IsDeserializing() const { return _deserializing; }

    // "%s" of name when number is WORLD_NAME_NO_NUMBER, else "%s%d"; cut to 19 characters
    // with an assertion when longer.
    void SetName(const char* name, int number);
    // The NUL-terminated name.
    const char* GetName() const { return _name.data(); }
    // The whole 20-byte buffer (bytes after the NUL as they stand).
    const std::array<char, ECS_NAMELENGTH>& GetNameBuffer() const { return _name; }

    std::uint32_t GetEntityCount() const;
    void GetSystemCounts(std::size_t& systems, std::size_t& renderSystems) const;

    // A new entity with a cEntityInfo of the name and a cHeirachy with the flag; the systems are
    // told after each. 0 when the world already holds 3000 entities.
    Entity CreateEntity(const std::string& name, bool suppressRebuild);
    // False when the entity is not living. Otherwise the systems drop it, then its components go.
    bool DestroyEntity(Entity entity, bool suppressRebuild);
    // Every living entity destroyed (suppressing rebuilds); numbering starts again at 1.
    void DestroyAllEntities();

    // A default component of type id. Ids without a storage here change nothing.
    void AddComponent(Entity entity, COMPONENTID id);
    // Removes the component; the systems hear of it after it is gone.
    void RemoveComponent(Entity entity, COMPONENTID id);
    // A copy of component (of the class registered under id) replaces or becomes the entity's
    // component of that type. A copied cEntityInfo keeps the receiver's own id.
    void InsertComponent(Entity entity, const Component& component, COMPONENTID id);
    // The entity's component of type id, or null.
    Component* GetComponentById(Entity entity, COMPONENTID id);

    // Hands a component made by the caller to T's storage, sets T's bit and tells the systems.
    template <typename T>
    void AddComponent(Entity entity, std::unique_ptr<T> component)
    {
        if (!ENGINE_ASSERT(entity < MAX_ENTITIES && "Entity is out of range."))
            return;
        if (!_componentManager->InsertComponent<T>(entity, std::move(component)))
            return;
        const Signature oldSignature = _entityManager->GetSignature(entity);
        Signature newSignature = oldSignature;
        newSignature.set(_componentManager->GetComponentId<T>());
        _entityManager->SetSignature(entity, newSignature);
        _systemManager->EntitySignatureChanged(entity, newSignature, oldSignature);
    }
    template <typename T>
    void AddComponent(Entity entity, T* component)
    {
        AddComponent<T>(entity, std::unique_ptr<T>(component));
    }

    Signature GetSignature(Entity entity) const;
    std::set<Entity> GetLivingEntities() const;
    // Adds the entity's descendants in the hierarchy (only its children when childrenOnly).
    void GetChildEntities(Entity entity, std::set<Entity>& out, bool childrenOnly);
    // The lowest living id whose cEntityInfo name equals name exactly; 0 when none.
    Entity FindEntityByName(const std::string& name);
    // Adds every living id whose cEntityInfo names the prefab and uses it.
    void FindPrefabInstances(const std::string& prefabName, std::set<Entity>& out);
    // Sends the entity's components to the editing front end (EditorHub handle 8).
    void CollectEntityComponents(Entity entity);

    // Publishes on this world's bus; the bus deletes the event.
    template <typename T>
    bool Publish(T* event)
    {
        return _eventHandlerMap->Publish(event);
    }

    // Scene entity records: the world written to and read from a ".scene" JSON text. SaveScene
    // leaves the text in the shared JSON writer and with writeFile also writes it to path; false
    // when that write failed. LoadScene renames the world after the file; the text keeps the name.
    bool SaveScene(const std::string& path, bool writeFile);
    void LoadScene(const std::string& path);
    void LoadSceneFromString(std::string text);

    ComponentManager& GetComponentManager() { return *_componentManager; }
    WorldEntityManager& GetEntityManager() { return *_entityManager; }
    SystemManager& GetSystemManager() { return *_systemManager; }
    EventHandlerMap& GetEventHandlerMap() { return *_eventHandlerMap; }

private:
    // Sets or clears bit id of the entity's signature and tells the systems, even when the
    // bit already stood that way.
    void ChangeSignatureBit(Entity entity, COMPONENTID id, bool present);

    std::unique_ptr<ComponentManager> _componentManager;
    std::unique_ptr<WorldEntityManager> _entityManager;
    std::unique_ptr<SystemManager> _systemManager;
    std::unique_ptr<EventHandlerMap> _eventHandlerMap;
    std::array<char, ECS_NAMELENGTH> _name{};
    bool _updateDisabled = false;
    bool _paused = false;
    bool _renderEnabled = true;
    // Written by the scene-load thread during a threaded load while the main thread may ask.
    std::atomic<bool> _loading{false};
    std::atomic<bool> _deserializing{false};
};
