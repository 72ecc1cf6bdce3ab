#pragma once
// Runs the scripts of every entity with a cScriptable: makes them when the entity joins, starts
// them ("Start" once), calls "FixedUpdate" before each physics step and "Update" once per frame,
// "End" when the entity leaves or the editor stops playing, and destroys an entity whose script
// asked for it. Scripts are called by name, so a class receives only the operations it overrides.
//
// Each pass makes the system's own world current while it runs the scripts. Passes that walk the
// live entity set take the next entity afresh after every entity (the first id above it), so
// scripts may create and destroy entities meanwhile.

#include "Architecture/ECS/EngineEvents.h"
#include "Architecture/ECS/System.h"

#include <cstdint>
#include <vector>

class World;

class ScriptingCPPSystem : public System
{
public:
    // Signature {cScriptable}; subscribes the three handlers on the current world's bus with
    // that world's index as subscriber id.
    void Init() override;
    // The Update pass over a copy of the entity set.
    void Update() override;
    void Render() override {}
    // Remakes the entity's scripts (the old ones deleted without "End") and starts them unless
    // the system is paused or the world is loading.
    void OnEntityAdded(Entity entity) override;
    // The End pass for the entity unless the system is paused.
    void OnEntityRemoved(Entity entity) override;

    // Start the scripts not yet started of event->entity (0: every entity). False when paused.
    bool OnCPPScriptInit(std::int32_t worldIndex, Events_Engine::OnCPPScriptInit* event);
    // FixedUpdate of every entity's scripts; always true.
    bool OnCPPScriptFixedUpdate(std::int32_t worldIndex, Events_Engine::OnCPPScriptFixedUpdate* event);
    // End of every script of event->entity (0: every entity), started or not. False when paused.
    bool OnCPPScriptEnd(std::int32_t worldIndex, Events_Engine::OnCPPScriptEnd* event);

private:
    enum class Pass
    {
        Start,
        Update,
        FixedUpdate,
        End
    };

    // Calls the pass's operation on the entity's scripts in order; true when a script asked for
    // the entity's destruction (which ends the walk; the End pass never asks).
    bool RunScripts(Entity entity, Pass pass);
    // Start or End pass over one entity, or over the live set when entity is 0.
    void RunPass(Entity entity, Pass pass);
    // The index of this system's world in the Core; fallback when the Core does not hold it.
    std::uint64_t WorldIndex(std::uint64_t fallback) const;
    // Destroys the entities whose Start asked for it while they were joining (a destruction
    // inside the signature change that adds an entity would leave it in the later systems).
    void DestroyRequestedEntities();

    World* _world = nullptr;
    std::vector<Entity> _updateOrder;      // the Update pass's copy of the set, kept for its capacity
    std::vector<Entity> _destroyRequested; // see DestroyRequestedEntities
};
