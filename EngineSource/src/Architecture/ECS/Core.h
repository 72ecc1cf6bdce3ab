#pragma once
// The one entry point of the ECS: up to MAX_WORLDS worlds, the current world, and the entity,
// component and scene operations forwarded to the current world, a world named by index, or,
// for calls from the scene-load thread during a threaded load, world 0.
//
// Current world: the main thread's `_currentWorld`; another thread that made a WorldScope has
// its own current world for the scope's life and never reads or changes the main thread's.
// Routed world: world 0 for the registered scene-load thread while a threaded load runs, else
// the current world.

#include "Architecture/ECS/World.h"
#include "EditorHub/EditorEvents.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

constexpr std::size_t MAX_WORLDS = 3;

class Core
{
public:
    // Returned by CreateWorld when no slot is free: no world has that index.
    static constexpr std::uint64_t NO_WORLD = MAX_WORLDS;

    Core();
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Service locator. Get asserts when nothing was provided and then answers with an empty
    // Core that has no world (every operation on it does nothing).
    static void Provide(Core* core);
    static Core& Get();

    // Creates world 0 and writes the editor's target world (handle 4 = 0). The calling thread
    // becomes the main thread.
    void Init();
    // Completes a finished threaded load, writes the timing header, updates every world (each
    // made current in turn) and destroys the worlds marked for destruction.
    void Update();
    // Renders every world, each made current in turn.
    void Render();
    // Clears and destroys every world. The Core is not used again afterwards.
    void Shutdown();

    // --- Worlds (main thread) ---
    // Index of the new world; NO_WORLD (after an assertion) when all MAX_WORLDS exist.
    std::uint64_t CreateWorld();
    // Marks the world for destruction at the end of the frame; false for an index out of range.
    bool DestroyWorld(std::uint64_t index);
    // Destroys the marked worlds now and moves the others down, keeping their order.
    void DestroyFlaggedWorlds();
    void SetWorldFlags(std::uint64_t index, bool updateDisabled, bool paused, bool renderEnabled);
    // Names the current world: "%s" when number is -999, else "%s%d".
    void SetWorldName(const std::string& name, int number);
    // Lowest index whose name equals name exactly; -1 when none.
    int FindWorldByName(const std::string& name) const;
    std::uint64_t GetActiveWorldCount() const { return _activeWorlds; }
    // The routed index: 0 on the scene-load thread during a threaded load, else the current world.
    std::uint64_t GetCurrentWorldIndex() const;
    // Rewrites the world list packets (handles 2 and 3).
    void PublishWorldListToEditor();

    // World by index; null when that slot holds no world.
    World* GetWorld(std::uint64_t index) const;
    // The current world (thread-aware, not routed); null when it does not exist.
    World* GetCurrentWorld() const;

    // --- Threaded scene load (main and scene-load thread) ---
    // That world's loading flag = loading, the loader hash = hash, the pending flag = pending;
    // for world 0 also sets the threaded-load flag.
    void SetThreadedLoadState(std::uint64_t worldIndex, bool loading, bool pending, std::uint64_t hash);
    bool IsThreadedLoadActive() const;
    bool IsThreadedLoadFinished() const;
    // Reads the load-complete flag and clears it, in one step.
    bool ConsumeThreadedLoadFinished();
    // True during a threaded load whatever the index; otherwise the world's deserializing flag.
    bool IsWorldLoading(std::uint64_t worldIndex) const;
    // A stable non-zero 64-bit hash of the calling thread's id.
    static std::uint64_t GetCurrentThreadHash();

    // --- Entities and components ---
    Entity CreateEntity(const std::string& name, bool suppressRebuild);                // routed
    // A new entity holding copies of the source's components except its cHeirachy.
    Entity CloneEntity(Entity source, bool suppressRebuild);                           // source current, copy routed
    bool DestroyEntity(Entity entity, bool suppressRebuild);                           // current
    void DestroyAllEntities();                                                         // current
    void AddComponent(Entity entity, COMPONENTID id);                                  // current
    void RemoveComponent(Entity entity, COMPONENTID id);                               // current
    void InsertComponent(Entity entity, const Component& component, COMPONENTID id);   // routed
    Component* GetComponentById(Entity entity, COMPONENTID id);                        // current
    Signature GetSignature(Entity entity) const;                                       // current
    std::set<Entity> GetLivingEntities() const;                                        // routed
    void GetChildEntities(Entity entity, std::set<Entity>& out);                       // current
    Entity FindEntityByName(const std::string& name) const;                            // routed
    // 0 when the index is not below the world count.
    Entity FindEntityByNameInWorld(const std::string& name, std::uint64_t worldIndex) const;
    void FindPrefabInstances(const std::string& prefabName, std::set<Entity>& out);    // current
    void CollectEntityComponentsInWorld(Entity entity, std::uint64_t worldIndex);
    // Address of a reflected component field (timelines); null when absent.          // current
    void* GetComponentPropertyPointer(Entity entity, COMPONENTID id, const std::string& propertyName,
                                      const char* outerPropertyName, int kind);

    // The entity's T, or null; the world is chosen by the routing test.
    template <typename T>
    T* GetComponent(Entity entity)
    {
        {
            std::lock_guard<std::mutex> lock(_loadStateMutex);
            if (IsRoutedToLoaderLocked())
            {
                World* world = _worlds[0].get();
                return world ? world->GetComponentManager().GetComponent<T>(entity) : nullptr;
            }
        }
        World* world = GetCurrentWorld();
        return world ? world->GetComponentManager().GetComponent<T>(entity) : nullptr;
    }

    // Hands a component made by the caller to the current world (not routed).
    template <typename T>
    void AddComponent(Entity entity, std::unique_ptr<T> component)
    {
        if (World* world = GetCurrentWorld())
            world->AddComponent<T>(entity, std::move(component));
    }
    template <typename T>
    void AddComponent(Entity entity, T* component)
    {
        AddComponent<T>(entity, std::unique_ptr<T>(component));
    }

    // The current world's system of type T; null when there is none.
    template <typename T>
    std::shared_ptr<T> GetSystem()
    {
        World* world = GetCurrentWorld();
        return world ? world->GetSystemManager().GetSystem<T>() : nullptr;
    }

    // --- Events ---
    // Publishes on the current world's bus (not routed); the bus deletes the event.
    template <typename T>
    bool Publish(T* event)
    {
        World* world = GetCurrentWorld();
        if (world == nullptr)
        {
            delete event;
            return false;
        }
        return world->Publish(event);
    }
    template <typename T>
    bool PublishToWorld(T* event, std::uint64_t worldIndex)
    {
        World* world = GetWorld(worldIndex);
        if (world == nullptr)
        {
            delete event;
            return false;
        }
        return world->Publish(event);
    }
    template <typename T>
    void Unsubscribe(std::int32_t subscriberId)
    {
        if (World* world = GetCurrentWorld())
            world->GetEventHandlerMap().Unsubscribe<T>(subscriberId);
    }

    // --- Scenes ---
    // Into world 0 during a threaded load (registering the calling thread as the loader), else
    // into the current world; then the hierarchy rebuild and the script start are published.
    void LoadScene(const std::string& path);
    void LoadSceneIntoWorld(const std::string& path, std::uint64_t worldIndex);
    void LoadSceneFromString(std::string text);
    // False when the file could not be written.
    bool SaveScene(const std::string& path);
    // The current world's JSON left in the shared writer, no file written.
    void SerializeScene();

private:
    friend class WorldScope;

    // The current world's index for the calling thread (its WorldScope override, if any).
    std::uint64_t CurrentIndex() const;
    std::uint64_t RoutedIndex() const;
    // Caller holds _loadStateMutex.
    bool IsRoutedToLoaderLocked() const;
    bool OnMainThread() const { return std::this_thread::get_id() == _mainThread; }
    // Count of world index in handle 2 / name of world index in handle 3.
    void RefreshEntityCount(std::uint64_t worldIndex);
    void RefreshWorldName(std::uint64_t worldIndex);
    void DestroyWorldInSlot(std::uint64_t index);

    static Core* _service;

    std::unique_ptr<World> _worlds[MAX_WORLDS];
    std::uint64_t _currentWorld = 0;
    std::uint64_t _activeWorlds = 0;
    std::bitset<MAX_WORLDS> _destroyWorldsFlag;
    std::uint64_t _systemCount = 0;
    std::uint64_t _renderSystemCount = 0;
    bool _threadedLoad = false;
    bool _threadedLoadFinished = false;
    bool _threadedLoadPending = false;
    std::uint64_t _loaderThreadHash = 0;
    mutable std::mutex _loadStateMutex;

    std::thread::id _mainThread;
    // The world whose systems are running now (its Update or Render); it is not destroyed
    // from inside its own systems but at the end of the frame.
    const World* _busyWorld = nullptr;
};

// Makes a world the Core's current world for the guard's life and restores the previous index.
// On a thread other than the main thread it sets that thread's own current world instead.
class WorldScope
{
public:
    explicit WorldScope(std::uint64_t index);
    ~WorldScope();
    WorldScope(const WorldScope&) = delete;
    WorldScope& operator=(const WorldScope&) = delete;

private:
    Core* _core;
    std::uint64_t _savedIndex = 0;
    bool _savedOverride = false;
    bool _onMainThread = true;
};
