/*
 * Keeps up to MAX_WORLDS worlds in slots and forwards entity, component and scene calls to one of
 * them, picked as the current world, the routed world or an explicit index. Update and Render make
 * each world current in turn, so code its systems run reaches its own world through Core.
 * Destruction is split: DestroyWorld only sets a mark, and DestroyFlaggedWorlds, run at the end of
 * Update, frees the marked worlds and closes the gaps. _loadStateMutex guards the threaded-load
 * flags and the loader hash, which decide whether a call goes to world 0. World counts, names and
 * timing headers are written to the EditorHub when there is one.
 */
#include "Architecture/ECS/Core.h"

#include "Architecture/ECS/EngineEvents.h"
#include "Architecture/ECS/SystemSignature.h"
#include "Debug/Assert.h"
#include "EditorHub/EditorHub.h"

#include <cstring>
#include <functional>
#include <vector>

Core* Core::_service = nullptr;

namespace
{
    // A thread's own current world, set by WorldScope on threads other than the main thread.
    struct ThreadWorld
    {
        const Core* core = nullptr;
        std::uint64_t index = 0;
        bool active = false;
    };
    // One override per thread, so a WorldScope on a loading thread cannot change what the main
    // thread sees as current.
    thread_local ThreadWorld t_threadWorld;

    constexpr std::uint8_t WRITER_TAG = 1;
    constexpr std::uint8_t EDITOR_SELECTION_TAG = 2;
    // Both world list packets start with an 8-byte world count, and the per-world entries follow
    // it.
    constexpr std::uint64_t WORLD_LIST_HEADER = 8;
    constexpr std::uint64_t ENTITY_COUNT_WIDTH = 8;
    constexpr std::uint8_t TIMING_WORLD_BYTES_OFFSET = 8;

    std::uint64_t Fnv1a64(const unsigned char* bytes, std::size_t count)
    {
        std::uint64_t hash = 14695981039346656037ull;
        for (std::size_t i = 0; i < count; ++i)
        {
            // The XOR comes before the multiplication, which is the FNV-1a order; swapping the two
            // lines would give different hashes.
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
        return hash;
    }
}

Core::Core() : _mainThread(std::this_thread::get_id()) {}

Core::~Core() = default;

void Core::Provide(Core* core)
{
    _service = core;
}

Core& Core::Get()
{
    if (!ENGINE_ASSERT(_service != nullptr && "ECS Core has not been provided!"))
    {
        // Built on first use and shared by later failed calls. Its slots are all null, so GetWorld
        // returns null and the forwarding methods fall into their null branches.
        static Core empty;
        return empty;
    }
    return *_service;
}

void Core::Init()
{
    // Must precede CreateWorld, whose WorldScope tests OnMainThread to choose between
    // _currentWorld and a thread override. That scope also works on the Core returned by Get, so
    // Provide has to be called before Init.
    _mainThread = std::this_thread::get_id();
    ENGINE_ASSERT(_activeWorlds == 0 && "Core has already been Initalised!");
    // Zeroed before CreateWorld, which adds the new world's systems to both totals.
    _systemCount = 0;
    _renderSystemCount = 0;
    CreateWorld();
    if (EditorHub* hub = EditorHub::Get())
    {
        const std::uint64_t editorWorld = 0;
        hub->WriteData(&editorWorld, sizeof editorWorld, sizeof editorWorld, Hdl_EDITOR_WORLD, EDITOR_SELECTION_TAG);
    }
}

// ---------------------------------------------------------------------------------------------
// Current and routed world

std::uint64_t Core::CurrentIndex() const
{
    // The override counts only if it was made for this Core and the caller is not the main thread;
    // otherwise the shared _currentWorld answers.
    if (t_threadWorld.active && t_threadWorld.core == this && !OnMainThread())
        return t_threadWorld.index;
    return _currentWorld;
}

bool Core::IsRoutedToLoaderLocked() const
{
    // A hash of 0 means that no loader is registered. The hash may stay set after a load, so
    // _threadedLoad must also be true for routing to apply.
    return _threadedLoad && _loaderThreadHash != 0 && _loaderThreadHash == GetCurrentThreadHash();
}

std::uint64_t Core::RoutedIndex() const
{
    {
        // The mutex is not recursive, so a caller that already holds it must use
        // IsRoutedToLoaderLocked instead of this method.
        std::lock_guard<std::mutex> lock(_loadStateMutex);
        if (IsRoutedToLoaderLocked())
            return 0;
    }
    return CurrentIndex();
}

std::uint64_t Core::GetCurrentWorldIndex() const
{
    return RoutedIndex();
}

World* Core::GetWorld(std::uint64_t index) const
{
    // Checked against the slot count, not _activeWorlds: CreateWorld needs its new world to be
    // reachable during Init, before it is counted. NO_WORLD equals MAX_WORLDS and so gives null.
    return index < MAX_WORLDS ? _worlds[index].get() : nullptr;
}

World* Core::GetCurrentWorld() const
{
    return GetWorld(CurrentIndex());
}

std::uint64_t Core::GetCurrentThreadHash()
{
    // Computed once per thread and then reused, so the value stored by LoadScene matches later
    // routing tests on that thread.
    thread_local const std::uint64_t HASH = [] {
        const std::size_t id = std::hash<std::thread::id>()(std::this_thread::get_id());
        unsigned char bytes[sizeof id];
        // Least significant byte first, whatever the machine's byte order.
        for (std::size_t i = 0; i < sizeof id; ++i)
            bytes[i] = static_cast<unsigned char>((static_cast<std::uint64_t>(id) >> (8 * i)) & 0xFF);
        const std::uint64_t hash = Fnv1a64(bytes, sizeof bytes);
        return hash != 0 ? hash : 1; // 0 means "no loader thread"
    }();
    return HASH;
}

SystemManager& CurrentWorldSystemManager()
{
    World* world = Core::Get().GetCurrentWorld();
    if (!ENGINE_ASSERT(world != nullptr && "No current world to declare a system signature in."))
    {
        // One fallback manager shared by all failed calls; what is declared in it belongs to no
        // world.
        static SystemManager none;
        return none;
    }
    return world->GetSystemManager();
}

WorldScope::WorldScope(std::uint64_t index) : _core(&Core::Get())
{
    _onMainThread = _core->OnMainThread();
    if (_onMainThread)
    {
        // The index is not range-checked. One without a world only makes GetCurrentWorld return
        // null until the destructor puts the old index back.
        _savedIndex = _core->_currentWorld;
        _core->_currentWorld = index;
        return;
    }
    // Another thread (the scene-load thread): its choice stays its own.
    _savedOverride = t_threadWorld.active && t_threadWorld.core == _core;
    // Keeps the enclosing scope's choice so that scopes can nest: after a scope for world 2 inside
    // one for world 1, the destructor returns the thread to world 1.
    _savedIndex = t_threadWorld.index;
    t_threadWorld = ThreadWorld{_core, index, true};
}

WorldScope::~WorldScope()
{
    if (_onMainThread)
    {
        _core->_currentWorld = _savedIndex;
        return;
    }
    // With no earlier override for this Core the record is cleared, and CurrentIndex falls back to
    // _currentWorld on this thread.
    t_threadWorld = _savedOverride ? ThreadWorld{_core, _savedIndex, true} : ThreadWorld{};
}

// ---------------------------------------------------------------------------------------------
// Frame

void Core::Update()
{
    // The load is completed in two locked steps. The first ends routing to world 0; the pending
    // flag falls only after world 0 has its new flags and the list is published. The mutex is free
    // in between, so other threads can still query the load state.
    bool completeLoad = false;
    {
        std::lock_guard<std::mutex> lock(_loadStateMutex);
        if (_threadedLoadPending)
        {
            _threadedLoad = false;
            completeLoad = true;
        }
    }
    if (completeLoad)
    {
        if (World* world = GetWorld(0))
            world->SetFlags(false, false, true);
        PublishWorldListToEditor();
        std::lock_guard<std::mutex> lock(_loadStateMutex);
        _threadedLoadPending = false;
    }

    EditorHub* hub = EditorHub::Get();
    if (hub != nullptr)
    {
        const std::uint8_t worlds = static_cast<std::uint8_t>(_activeWorlds);
        // Byte 0 is the world count, byte 1 the offset of the per-world record counts, byte 2 the
        // offset just past them. Two worlds give 2, 8, 10 and then zeros.
        const std::uint8_t header[8] = {worlds, TIMING_WORLD_BYTES_OFFSET,
                                        static_cast<std::uint8_t>(TIMING_WORLD_BYTES_OFFSET + worlds), 0, 0, 0, 0, 0};
        // Room for one timing record per update and render system, plus the 8 header bytes and one
        // byte per world.
        const std::uint64_t capacity = SystemManager::TIMING_RECORD_SIZE * (_systemCount + _renderSystemCount)
                                       + TIMING_WORLD_BYTES_OFFSET + _activeWorlds;
        hub->WriteData(header, sizeof header, capacity, Hdl_UPDATETIME_GAMESYSTEMS, WRITER_TAG);
    }

    const std::uint64_t previous = _currentWorld;
    // The count is read each pass: a system may destroy marked worlds directly.
    for (std::uint64_t i = 0; i < _activeWorlds; ++i)
    {
        _currentWorld = i;
        World* world = _worlds[i].get();
        if (world == nullptr)
            continue;
        std::size_t systems = 0;
        std::size_t renderSystems = 0;
        world->GetSystemCounts(systems, renderSystems);
        if (hub != nullptr)
        {
            // One byte per world, so the count wraps: 300 systems are stored as 44. World 1's byte
            // lands at offset 9.
            const std::uint8_t records = static_cast<std::uint8_t>((systems + renderSystems) % 256);
            hub->AppendData(&records, sizeof records, TIMING_WORLD_BYTES_OFFSET + i, Hdl_UPDATETIME_GAMESYSTEMS);
        }
        // While this is set, a DestroyFlaggedWorlds call made from one of the world's own systems
        // leaves that world alive and marked.
        _busyWorld = world;
        world->Update();
        _busyWorld = nullptr;
    }
    _currentWorld = previous;

    // Runs after _busyWorld is back to null, so a world that was spared during its own update can
    // be freed now.
    DestroyFlaggedWorlds();
}

void Core::Render()
{
    const std::uint64_t previous = _currentWorld;
    for (std::uint64_t i = 0; i < _activeWorlds; ++i)
    {
        _currentWorld = i;
        if (World* world = _worlds[i].get())
        {
            // Guards the world as in Update. Render does not destroy marked worlds itself; a mark
            // set here waits for the next DestroyFlaggedWorlds.
            _busyWorld = world;
            world->Render();
            _busyWorld = nullptr;
        }
    }
    _currentWorld = previous;
}

void Core::Shutdown()
{
    const std::uint64_t previous = _currentWorld;
    for (std::uint64_t i = 0; i < _activeWorlds; ++i)
    {
        // Clear runs inside DestroyWorldInSlot, so the world being torn down has to be the current
        // one.
        _currentWorld = i;
        DestroyWorldInSlot(i);
    }
    _currentWorld = previous;
    _activeWorlds = 0;
    _destroyWorldsFlag.reset();
    _systemCount = 0;
    _renderSystemCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Worlds

std::uint64_t Core::CreateWorld()
{
    // With three worlds alive the test is 4 <= 3, which fails, and the caller gets NO_WORLD.
    if (!ENGINE_ASSERT(_activeWorlds + 1 <= MAX_WORLDS && "Unable to create new world...limit is reached!"))
        return NO_WORLD;

    // Live worlds fill the slots from 0 without gaps, because DestroyFlaggedWorlds compacts them,
    // so the count is also the first free slot.
    const std::uint64_t index = _activeWorlds;
    // Makes the new index current before the world is built, so that Init can reach the new world
    // through Core, for example through CurrentWorldSystemManager.
    WorldScope scope(index);
    _worlds[index] = std::make_unique<World>();
    World& world = *_worlds[index];
    world.Init();
    world.SetName("Default World", static_cast<int>(index));

    std::size_t systems = 0;
    std::size_t renderSystems = 0;
    world.GetSystemCounts(systems, renderSystems);
    _systemCount += systems;
    _renderSystemCount += renderSystems;

    // Raised before publishing, since the list packets take their size and entries from this
    // count.
    ++_activeWorlds;
    PublishWorldListToEditor();
    return index;
}

bool Core::DestroyWorld(std::uint64_t index)
{
    // The range check also keeps bitset::set from throwing on an index beyond its size.
    if (!ENGINE_ASSERT(index < _activeWorlds && "Out of range!"))
        return false;
    _destroyWorldsFlag.set(index);
    ENGINE_ASSERT(!(_destroyWorldsFlag.all()) && "Cannot destroy last remainding world ");
    return true;
}

void Core::DestroyWorldInSlot(std::uint64_t index)
{
    World* world = _worlds[index].get();
    if (world == nullptr)
        return;
    // Cleared while the slot still owns it, so code run by Clear can still look the world up
    // through Core. Callers make the slot current first.
    world->Clear();
    _worlds[index].reset();
}

void Core::DestroyFlaggedWorlds()
{
    if (_destroyWorldsFlag.none())
        return;
    // The number of marks must stay below the number of worlds. With two worlds both marked, 2 < 2
    // fails, world 0 loses its mark and only world 1 is destroyed.
    if (!ENGINE_ASSERT(_destroyWorldsFlag.count() < _activeWorlds && "Cannot destroy all worlds!"))
        _destroyWorldsFlag.reset(0); // world 0 stays: a Core without worlds has nothing to run

    std::bitset<MAX_WORLDS> keepMarked;
    for (std::uint64_t i = 0; i < _activeWorlds; ++i)
    {
        if (!_destroyWorldsFlag.test(i))
            continue;
        World* world = _worlds[i].get();
        if (world == nullptr)
            continue;
        // Compares object addresses, which stay the same when the owning pointer moves to another
        // slot below.
        if (world == _busyWorld)
        {
            // Marked by its own systems: it goes once they have returned.
            keepMarked.set(i);
            continue;
        }
        // Makes the doomed world current for its teardown, and restores the previous index at the
        // end of each pass.
        WorldScope scope(i);
        std::size_t systems = 0;
        std::size_t renderSystems = 0;
        world->GetSystemCounts(systems, renderSystems);
        _systemCount -= systems;
        _renderSystemCount -= renderSystems;
        DestroyWorldInSlot(i);
    }

    // Move the remaining worlds down, keeping their order.
    std::bitset<MAX_WORLDS> movedMarks;
    std::uint64_t kept = 0;
    for (std::uint64_t i = 0; i < _activeWorlds; ++i)
    {
        if (!_worlds[i])
            continue;
        // A surviving mark must follow its world to the new slot. If worlds 0 and 2 are marked and
        // 2 is busy, 0 is freed, 1 moves to 0, 2 moves to 1, and the new mark is bit 1.
        if (keepMarked.test(i))
            movedMarks.set(kept);
        // The move leaves the source slot null, so slots from the new count upwards hold no world.
        // Indices saved before this call may now name a different world.
        if (kept != i)
            _worlds[kept] = std::move(_worlds[i]);
        ++kept;
    }
    _activeWorlds = kept;
    PublishWorldListToEditor();
    _destroyWorldsFlag = movedMarks;
}

void Core::SetWorldFlags(std::uint64_t index, bool updateDisabled, bool paused, bool renderEnabled)
{
    if (World* world = GetWorld(index))
        world->SetFlags(updateDisabled, paused, renderEnabled);
}

void Core::SetWorldName(const std::string& name, int number)
{
    if (World* world = GetCurrentWorld())
        world->SetName(name.c_str(), number);
}

int Core::FindWorldByName(const std::string& name) const
{
    for (std::uint64_t i = 0; i < _activeWorlds; ++i)
        if (_worlds[i] && name == _worlds[i]->GetName())
            return static_cast<int>(i);
    return -1;
}

void Core::PublishWorldListToEditor()
{
    EditorHub* hub = EditorHub::Get();
    if (hub == nullptr)
        return;
    const std::uint64_t count = _activeWorlds;
    // Each packet is started with its count and full size, and only then filled entry by entry.
    // For two worlds the entity counts need 8 + 8 * 2 = 24 bytes.
    hub->WriteData(&count, sizeof count, WORLD_LIST_HEADER + ENTITY_COUNT_WIDTH * count, Hdl_WORLD_ENTITYCOUNTS, WRITER_TAG);
    hub->WriteData(&count, sizeof count, WORLD_LIST_HEADER + ECS_NAMELENGTH * count, Hdl_WORLD_NAMES, WRITER_TAG);
    for (std::uint64_t i = 0; i < count; ++i)
    {
        RefreshEntityCount(i);
        RefreshWorldName(i);
    }
}

void Core::RefreshEntityCount(std::uint64_t worldIndex)
{
    EditorHub* hub = EditorHub::Get();
    World* world = GetWorld(worldIndex);
    if (hub == nullptr || world == nullptr)
        return;
    const std::uint64_t entities = world->GetEntityCount();
    // World 1's count goes to offset 8 + 8 * 1 = 16, right after world 0's.
    hub->AppendData(&entities, sizeof entities, WORLD_LIST_HEADER + ENTITY_COUNT_WIDTH * worldIndex,
                    Hdl_WORLD_ENTITYCOUNTS);
}

void Core::RefreshWorldName(std::uint64_t worldIndex)
{
    EditorHub* hub = EditorHub::Get();
    World* world = GetWorld(worldIndex);
    if (hub == nullptr || world == nullptr)
        return;
    // Copies the whole fixed-length buffer, so each name starts at a multiple of ECS_NAMELENGTH
    // after the header.
    hub->AppendData(world->GetNameBuffer().data(), ECS_NAMELENGTH, WORLD_LIST_HEADER + ECS_NAMELENGTH * worldIndex,
                    Hdl_WORLD_NAMES);
}

// ---------------------------------------------------------------------------------------------
// Threaded scene load

void Core::SetThreadedLoadState(std::uint64_t worldIndex, bool loading, bool pending, std::uint64_t hash)
{
    if (World* world = GetWorld(worldIndex))
        world->SetLoading(loading);
    std::lock_guard<std::mutex> lock(_loadStateMutex);
    _loaderThreadHash = hash;
    _threadedLoadPending = pending;
    // World 0 switches the flag on whatever the other arguments are. LoadScene clears it when it
    // finishes, and Update clears it when the pending flag is set.
    if (worldIndex == 0)
        _threadedLoad = true;
}

bool Core::IsThreadedLoadActive() const
{
    std::lock_guard<std::mutex> lock(_loadStateMutex);
    return _threadedLoad;
}

bool Core::IsThreadedLoadFinished() const
{
    std::lock_guard<std::mutex> lock(_loadStateMutex);
    return _threadedLoadFinished;
}

bool Core::ConsumeThreadedLoadFinished()
{
    std::lock_guard<std::mutex> lock(_loadStateMutex);
    // Read and reset under one lock, so two callers cannot both receive the same completion.
    const bool finished = _threadedLoadFinished;
    _threadedLoadFinished = false;
    return finished;
}

bool Core::IsWorldLoading(std::uint64_t worldIndex) const
{
    {
        std::lock_guard<std::mutex> lock(_loadStateMutex);
        if (_threadedLoad)
            return true;
    }
    World* world = GetWorld(worldIndex);
    return world != nullptr && world->IsDeserializing();
}

// ---------------------------------------------------------------------------------------------
// Entities and components

Entity Core::CreateEntity(const std::string& name, bool suppressRebuild)
{
    // Resolved once, so the entity and the count refresh use the same world even if the load state
    // changes in between.
    const std::uint64_t index = RoutedIndex();
    World* world = GetWorld(index);
    if (world == nullptr)
        return 0;
    const Entity entity = world->CreateEntity(name, suppressRebuild);
    RefreshEntityCount(index);
    return entity;
}

Entity Core::CloneEntity(Entity source, bool suppressRebuild)
{
    World* current = GetCurrentWorld();
    if (current == nullptr)
        return 0;
    const Signature signature = current->GetSignature(source);
    // The source is read from the current world but the copy goes to the routed one, so during a
    // threaded load the two can differ on the loader thread.
    const std::uint64_t targetIndex = RoutedIndex();
    World* target = GetWorld(targetIndex);
    if (target == nullptr)
        return 0;
    const Entity clone = target->CreateEntity("Dont worry...name will reset", suppressRebuild);
    RefreshEntityCount(targetIndex);
    if (clone == 0)
        return 0;
    for (std::size_t bit = 0; bit < signature.size(); ++bit)
    {
        // The clone keeps the fresh hierarchy links its creation gave it.
        if (!signature.test(bit) || bit == COMPONENT_HEIRACHY)
            continue;
        const COMPONENTID id = static_cast<COMPONENTID>(bit);
        // Looked up after the clone was created, so no component pointer is held across that
        // creation. A component that is not found is skipped.
        if (const Component* component = current->GetComponentById(source, id))
            target->InsertComponent(clone, *component, id);
    }
    return clone;
}

bool Core::DestroyEntity(Entity entity, bool suppressRebuild)
{
    const std::uint64_t index = CurrentIndex();
    World* world = GetWorld(index);
    if (world == nullptr || !world->DestroyEntity(entity, suppressRebuild))
        return false;
    RefreshEntityCount(index);
    return true;
}

void Core::DestroyAllEntities()
{
    const std::uint64_t index = CurrentIndex();
    World* world = GetWorld(index);
    if (world == nullptr)
        return;
    world->DestroyAllEntities();
    RefreshEntityCount(index);
}

void Core::AddComponent(Entity entity, COMPONENTID id)
{
    if (World* world = GetCurrentWorld())
        world->AddComponent(entity, id);
}

void Core::RemoveComponent(Entity entity, COMPONENTID id)
{
    if (World* world = GetCurrentWorld())
        world->RemoveComponent(entity, id);
}

void Core::InsertComponent(Entity entity, const Component& component, COMPONENTID id)
{
    if (World* world = GetWorld(RoutedIndex()))
        world->InsertComponent(entity, component, id);
}

Component* Core::GetComponentById(Entity entity, COMPONENTID id)
{
    World* world = GetCurrentWorld();
    return world ? world->GetComponentById(entity, id) : nullptr;
}

Signature Core::GetSignature(Entity entity) const
{
    World* world = GetCurrentWorld();
    return world ? world->GetSignature(entity) : Signature{};
}

std::set<Entity> Core::GetLivingEntities() const
{
    World* world = GetWorld(RoutedIndex());
    return world ? world->GetLivingEntities() : std::set<Entity>{};
}

void Core::GetChildEntities(Entity entity, std::set<Entity>& out)
{
    if (World* world = GetCurrentWorld())
        world->GetChildEntities(entity, out, false);
}

Entity Core::FindEntityByName(const std::string& name) const
{
    World* world = GetWorld(RoutedIndex());
    return world ? world->FindEntityByName(name) : 0;
}

Entity Core::FindEntityByNameInWorld(const std::string& name, std::uint64_t worldIndex) const
{
    // Stricter than GetWorld: a world still inside CreateWorld's Init is not counted yet and gives
    // 0.
    if (worldIndex >= _activeWorlds)
        return 0;
    World* world = GetWorld(worldIndex);
    return world ? world->FindEntityByName(name) : 0;
}

void Core::FindPrefabInstances(const std::string& prefabName, std::set<Entity>& out)
{
    if (World* world = GetCurrentWorld())
        world->FindPrefabInstances(prefabName, out);
}

void Core::CollectEntityComponentsInWorld(Entity entity, std::uint64_t worldIndex)
{
    if (World* world = GetWorld(worldIndex))
        world->CollectEntityComponents(entity);
}

void* Core::GetComponentPropertyPointer(Entity entity, COMPONENTID id, const std::string& propertyName,
                                        const char* outerPropertyName, int kind)
{
    World* world = GetCurrentWorld();
    return world ? world->GetComponentManager().GetComponentPropertyPointer(entity, id, propertyName,
                                                                            outerPropertyName, kind)
                 : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Core::LoadScene(const std::string& path)
{
    bool threaded = false;
    {
        // Flag and hash are handled under one lock. Registering this thread first makes routed
        // calls during the load, such as CreateEntity, land in world 0.
        std::lock_guard<std::mutex> lock(_loadStateMutex);
        threaded = _threadedLoad;
        if (threaded)
            _loaderThreadHash = GetCurrentThreadHash();
    }
    const std::uint64_t index = threaded ? 0 : CurrentIndex();
    World* world = GetWorld(index);
    if (world == nullptr)
        return;

    // Lets IsWorldLoading report the load. It is cleared before the events go out, so their
    // handlers see a world that is no longer deserializing.
    world->SetDeserializing(true);
    world->LoadScene(path);
    world->SetDeserializing(false);
    world->Publish(new Editor_UI::OnHeirachyRecreate());
    world->Publish(new Events_Engine::OnCPPScriptInit());
    {
        // Set only after the events are published, so whoever consumes the finished flag finds the
        // scene complete. Routing for this thread ends here too.
        std::lock_guard<std::mutex> lock(_loadStateMutex);
        if (_threadedLoad)
        {
            _threadedLoadFinished = true;
            _threadedLoad = false;
        }
    }
    // Uses the index fixed at the start, because a new routing test could now pick another world.
    RefreshWorldName(index);
}

void Core::LoadSceneIntoWorld(const std::string& path, std::uint64_t worldIndex)
{
    // Current-world calls made during the load then reach worldIndex, and the early return below
    // still restores the previous world.
    WorldScope scope(worldIndex);
    World* world = GetWorld(worldIndex);
    if (world == nullptr)
        return;
    world->SetDeserializing(true);
    world->LoadScene(path);
    world->SetDeserializing(false);
    world->Publish(new Events_Engine::OnCPPScriptInit());
    RefreshWorldName(worldIndex);
}

void Core::LoadSceneFromString(std::string text)
{
    World* world = GetCurrentWorld();
    if (world == nullptr)
        return;
    world->SetDeserializing(true);
    world->LoadSceneFromString(std::move(text));
    world->SetDeserializing(false);
    // Only the hierarchy rebuild is published here; unlike LoadScene, no script start event
    // follows.
    world->Publish(new Editor_UI::OnHeirachyRecreate());
}

bool Core::SaveScene(const std::string& path)
{
    World* world = GetCurrentWorld();
    // A missing current world is reported as false, just like a failed write.
    return world != nullptr && world->SaveScene(path, true);
}

void Core::SerializeScene()
{
    if (World* world = GetCurrentWorld())
        world->SaveScene("", false);
}
