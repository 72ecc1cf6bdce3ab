#pragma once
// Collects the entities of one kind of light; the light-map pass walks the set each frame.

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
