#pragma once
// Screen-space sprites: refreshes their drawn size and packed colour each update and keeps the
// ordered list the render system's screen pass draws.

#include "Architecture/ECS/System.h"

#include <set>

class UiRenderSystem : public System
{
public:
    void Init() override;
    void Update() override;
    void Render() override {}
    void OnEntityAdded(Entity entity) override { renderEntities.insert(entity); }
    // The list is rebuilt at the next update; readers accept ids whose components are gone.
    void OnEntityRemoved(Entity) override {}

    std::set<Entity> renderEntities;
};
