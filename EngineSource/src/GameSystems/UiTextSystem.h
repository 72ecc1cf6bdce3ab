#pragma once
// Places screen-space labels at their rect transforms each update, as the text system places
// world-space ones.

#include "Architecture/ECS/System.h"

#include <set>

class UiTextSystem : public System
{
public:
    void Init() override;
    void Update() override;
    void Render() override {}
    // Joins the drawing snapshot at once; the next update rebuilds the snapshot from the set.
    void OnEntityAdded(Entity entity) override { renderEntities.insert(entity); }
    // The snapshot is rebuilt at the next update; its readers accept ids whose components are gone.
    void OnEntityRemoved(Entity) override {}

    // What the screen pass draws: the entity set as of the last update, plus entities added since.
    std::set<Entity> renderEntities;
};
