#pragma once
// Registered in its place of the system order with its signature; its behaviour is not built yet.

#include "Architecture/ECS/System.h"
#include "Architecture/ECS/SystemSignature.h"

class GameGUI : public System
{
public:
    void Init() override
    {
        DeclareSystemSignature<GameGUI>({COMPONENT_SPRITE, COMPONENT_RECTTRANSFORM, COMPONENT_UILOGIC, COMPONENT_UICONTROLLER});
    }
    void Update() override {}
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}
};
