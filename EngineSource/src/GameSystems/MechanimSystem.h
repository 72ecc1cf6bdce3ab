#pragma once
// Registered in its place of the system order with its signature; its behaviour is not built yet.

#include "Architecture/ECS/System.h"
#include "Architecture/ECS/SystemSignature.h"

class MechanimSystem : public System
{
public:
    void Init() override
    {
        DeclareSystemSignature<MechanimSystem>({COMPONENT_MECHANIM});
    }
    void Update() override {}
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}
};
