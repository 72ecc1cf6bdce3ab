#pragma once
// Registered in its place of the system order with its signature; its behaviour is not built yet.

#include "Architecture/ECS/System.h"
#include "Architecture/ECS/SystemSignature.h"

class GameSceneWindowSystem : public NonReactiveSystem
{
public:
    void Init() override
    {
        DeclareSystemSignature<GameSceneWindowSystem>({COMPONENT_TRANSFORM});
    }
    void Update() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}
};
