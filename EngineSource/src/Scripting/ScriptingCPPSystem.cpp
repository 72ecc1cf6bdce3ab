#include "Scripting/ScriptingCPPSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Core/cScriptable.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Scripting/KVR_Behaviour.h"

#include <algorithm>

namespace
{
    const char* OperationName(int pass)
    {
        static const char* const NAMES[] = {"Start", "Update", "FixedUpdate", "End"};
        return NAMES[pass];
    }

    // Without a scene manager there is no start-up asset loader to wait for.
    bool AssetsLoaded()
    {
        const GameSceneManager* scenes = GameSceneManager::Get();
        return scenes == nullptr || scenes->AreAssetsLoaded();
    }
}

void ScriptingCPPSystem::Init()
{
    DeclareSystemSignature<ScriptingCPPSystem>({COMPONENT_SCRIPTABLE});
    Core& core = Core::Get();
    _world = core.GetCurrentWorld();
    if (_world == nullptr)
        return;
    const std::int32_t index = static_cast<std::int32_t>(core.GetCurrentWorldIndex());
    EventHandlerMap& bus = _world->GetEventHandlerMap();
    bus.Subscribe<Events_Engine::OnCPPScriptInit>(index, this, &ScriptingCPPSystem::OnCPPScriptInit);
    bus.Subscribe<Events_Engine::OnCPPScriptFixedUpdate>(index, this, &ScriptingCPPSystem::OnCPPScriptFixedUpdate);
    bus.Subscribe<Events_Engine::OnCPPScriptEnd>(index, this, &ScriptingCPPSystem::OnCPPScriptEnd);
}

std::uint64_t ScriptingCPPSystem::WorldIndex(std::uint64_t fallback) const
{
    // Found by the world itself: the subscriber id is the index the world had when this system
    // subscribed, and worlds move down when an earlier one is destroyed.
    const Core& core = Core::Get();
    for (std::uint64_t i = 0; i < MAX_WORLDS; ++i)
        if (_world != nullptr && core.GetWorld(i) == _world)
            return i;
    return fallback;
}

bool ScriptingCPPSystem::RunScripts(Entity entity, Pass pass)
{
    if (_world == nullptr)
        return false;
    // The component lives in this system's own world, whichever world the caller made current.
    cScriptable* scripts = _world->GetComponentManager().GetComponent<cScriptable>(entity);
    if (scripts == nullptr)
        return false;
    const char* operation = OperationName(static_cast<int>(pass));
    const cScriptable::Walk walk(*scripts);
    // By position, the length read again after every call: a call may destroy the entity,
    // remake its scripts or change its slots.
    for (std::size_t i = 0; i < scripts->liveScripts.size(); ++i)
    {
        KVR_Behaviour* script = scripts->liveScripts[i].get();
        if (script == nullptr || (pass == Pass::Start && script->isStarted))
            continue;
        if (script->_worldRunIn == nullptr)
            script->_worldRunIn = _world;
        const std::uint64_t serial = script->GetSerial();
        script->InvokeMethod(operation);
        if (!walk.IsAlive())
            return false;
        // A script replaced during its own call is gone (its successor may have its address);
        // the walk goes on with the next slot.
        if (i >= scripts->liveScripts.size() || !scripts->liveScripts[i] ||
            scripts->liveScripts[i]->GetSerial() != serial)
            continue;
        if (pass == Pass::Start)
            script->isStarted = true;
        if (pass != Pass::End && script->IsDestroyRequested())
            return true;
    }
    return false;
}

void ScriptingCPPSystem::RunPass(Entity entity, Pass pass)
{
    Core& core = Core::Get();
    if (entity != 0)
    {
        if (RunScripts(entity, pass))
            core.DestroyEntity(entity, false);
        return;
    }
    if (entities.size() == 0)
        return;
    Entity current = *entities.begin();
    for (;;)
    {
        if (RunScripts(current, pass))
            core.DestroyEntity(current, false);
        // Afresh: the walk survives any entity the scripts destroyed, and reaches the ones they
        // created above the current id.
        const auto next = entities.upper_bound(current);
        if (next == entities.end())
            break;
        current = *next;
    }
}

void ScriptingCPPSystem::DestroyRequestedEntities()
{
    if (_destroyRequested.empty())
        return;
    std::vector<Entity> requested;
    requested.swap(_destroyRequested);
    for (const Entity entity : requested)
    {
        // The request stands only while a live script of the entity still carries it: the
        // scripts may have been remade since, or the id given to another entity.
        const cScriptable* scripts = _world->GetComponentManager().GetComponent<cScriptable>(entity);
        if (scripts == nullptr || entities.count(entity) == 0)
            continue;
        for (const cScriptable::ScriptPointer& script : scripts->liveScripts)
            if (script && script->IsDestroyRequested())
            {
                Core::Get().DestroyEntity(entity, false);
                break;
            }
    }
}

void ScriptingCPPSystem::Update()
{
    if (_world == nullptr)
        return;
    WorldScope scope(WorldIndex(Core::Get().GetCurrentWorldIndex()));
    DestroyRequestedEntities();
    if (paused && AssetsLoaded())
        return;

    // A copy, so that entities created or destroyed by scripts do not disturb the walk; one
    // created during the pass is first visited next frame. Taken from the member so a nested
    // pass (none is expected) gets a fresh buffer instead of this one.
    std::vector<Entity> order;
    order.swap(_updateOrder);
    // Sized first: assigning from the set's iterators would walk the set twice.
    order.resize(entities.size());
    std::copy(entities.begin(), entities.end(), order.begin());
    Core& core = Core::Get();
    for (const Entity entity : order)
        if (RunScripts(entity, Pass::Update))
            core.DestroyEntity(entity, false);
    order.clear();
    _updateOrder.swap(order);
}

void ScriptingCPPSystem::OnEntityAdded(Entity entity)
{
    if (_world == nullptr)
        return;
    cScriptable* scripts = _world->GetComponentManager().GetComponent<cScriptable>(entity);
    if (scripts == nullptr)
        return;
    scripts->entityID = entity;
    scripts->CreateScripts();
    Core& core = Core::Get();
    const std::uint64_t index = WorldIndex(core.GetCurrentWorldIndex());
    if (paused || core.IsWorldLoading(index))
        return;
    WorldScope scope(index);
    // The entity is being handed to the systems one by one: destroying it now would leave it in
    // the systems after this one, so a request made in Start is carried out by the next pass.
    if (RunScripts(entity, Pass::Start))
        _destroyRequested.push_back(entity);
}

void ScriptingCPPSystem::OnEntityRemoved(Entity entity)
{
    if (paused || _world == nullptr)
        return;
    WorldScope scope(WorldIndex(Core::Get().GetCurrentWorldIndex()));
    RunScripts(entity, Pass::End);
}

bool ScriptingCPPSystem::OnCPPScriptInit(std::int32_t worldIndex, Events_Engine::OnCPPScriptInit* event)
{
    WorldScope scope(WorldIndex(static_cast<std::uint64_t>(worldIndex)));
    if (paused)
        return false;
    DestroyRequestedEntities();
    RunPass(event != nullptr ? event->entity : 0, Pass::Start);
    return true;
}

bool ScriptingCPPSystem::OnCPPScriptFixedUpdate(std::int32_t worldIndex, Events_Engine::OnCPPScriptFixedUpdate*)
{
    WorldScope scope(WorldIndex(static_cast<std::uint64_t>(worldIndex)));
    if (paused)
        return true;
    DestroyRequestedEntities();
    RunPass(0, Pass::FixedUpdate);
    return true;
}

bool ScriptingCPPSystem::OnCPPScriptEnd(std::int32_t worldIndex, Events_Engine::OnCPPScriptEnd* event)
{
    WorldScope scope(WorldIndex(static_cast<std::uint64_t>(worldIndex)));
    if (paused)
        return false;
    RunPass(event != nullptr ? event->entity : 0, Pass::End);
    return true;
}
