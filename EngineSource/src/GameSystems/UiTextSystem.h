#pragma once
// Places screen-space labels at their rect transforms each update, as the text system places
// world-space ones.

#include "Architecture/ECS/System.h"

class UiTextSystem : public System
{
public:
    void Init() override;
    void Update() override;
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}
};
