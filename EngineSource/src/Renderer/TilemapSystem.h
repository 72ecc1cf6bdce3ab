#pragma once
// Collects its entities for the render system's world pass, which walks the set; nothing runs per frame here.

#include "Architecture/ECS/System.h"
#include "Architecture/ECS/SystemSignature.h"

class TilemapSystem : public System
{
public:
    void Init() override
    {
        DeclareSystemSignature<TilemapSystem>({COMPONENT_TRANSFORM, COMPONENT_TILEMAP});
    }
    void Update() override {}
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}
};
