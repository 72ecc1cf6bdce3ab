#pragma once
// The two abstract bases of every system. The system manager fills `entities` with the
// entities whose signature contains the system's, and tells the system of every change.

#include "Architecture/ECS/ECSTypes.h"
#include "Architecture/ECS/EntitySet.h"

// A system the system manager schedules: Update once per frame (or once per fixed step when
// fixedUpdate is set), Render when it is on the render list.
class System
{
public:
    virtual void Init() = 0;
    virtual void Update() = 0;
    virtual void Render() = 0;
    // Called on every signature change after which the entity still matches, also when it was
    // already a member: a repeated call for a member entity must be harmless.
    virtual void OnEntityAdded(Entity entity) = 0;
    // Called while the entity is still in `entities`; the manager erases it afterwards.
    virtual void OnEntityRemoved(Entity entity) = 0;
    virtual ~System() = default;

    // Ascending ids; a pass may destroy entities, the visited one included (see EntitySet).
    EntitySet entities;
    bool isInitalised = false;  // set by the manager right after Init
    bool paused = false;        // the owning world's pause state
    bool fixedUpdate = false;   // run once per fixed step of 1/60 s instead of once per frame
};

// A system that is told of entities but never scheduled; it runs its Update itself.
class NonReactiveSystem
{
public:
    virtual void Init() = 0;
    virtual void Update() = 0;
    virtual void OnEntityAdded(Entity entity) = 0;
    virtual void OnEntityRemoved(Entity entity) = 0;
    virtual ~NonReactiveSystem() = default;

    EntitySet entities; // ascending ids
};
