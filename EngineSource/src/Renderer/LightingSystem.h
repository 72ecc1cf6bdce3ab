#pragma once
// Collects the entities of one kind of light; the light-map pass walks the set each frame.

#include "Architecture/ECS/System.h"
#include "Architecture/ECS/SystemSignature.h"

class LightingSystem : public System
{
public:
    void Init() override
    {
        DeclareSystemSignature<LightingSystem>({COMPONENT_TRANSFORM, COMPONENT_POINTLIGHT});
    }
    void Update() override {}
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}
};
