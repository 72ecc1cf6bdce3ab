#pragma once
// Registered in its place of the system order with its signature; its behaviour is not built yet.

#include "Architecture/ECS/System.h"
#include "Architecture/ECS/SystemSignature.h"

class PhysicsSystem : public System
{
public:
    void Init() override
    {
        DeclareSystemSignature<PhysicsSystem>({COMPONENT_TRANSFORM, COMPONENT_RIGIDBODY, COMPONENT_COLLIDER});
        fixedUpdate = true;
    }
    void Update() override {}
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}
};
