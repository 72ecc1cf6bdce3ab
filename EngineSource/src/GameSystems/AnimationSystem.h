#pragma once
// Registered in its place of the system order with its signature; its behaviour is not built yet.

#include "Architecture/ECS/System.h"
#include "Architecture/ECS/SystemSignature.h"

class AnimationSystem : public System
{
public:
    void Init() override
    {
        DeclareSystemSignature<AnimationSystem>({COMPONENT_ANIMATION, COMPONENT_SPRITE});
    }
    void Update() override {}
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}
};
