#pragma once
// Registered in its place of the system order with its signature; its behaviour is not built yet.

#include "Architecture/ECS/System.h"
#include "Architecture/ECS/SystemSignature.h"

class SpotLightSystem : public System
{
public:
    void Init() override
    {
        DeclareSystemSignature<SpotLightSystem>({COMPONENT_TRANSFORM, COMPONENT_SPOTLIGHT});
    }
    void Update() override {}
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}
};
