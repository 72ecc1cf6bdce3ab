#pragma once
// Copies each mask's texture and corners into its sprite every update; a sprite whose mask goes
// away is drawn unmasked again.

#include "Architecture/ECS/System.h"

class SpriteMaskingSystem : public System
{
public:
    void Init() override;
    void Update() override;
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    // The sprite forgets the mask it was given.
    void OnEntityRemoved(Entity entity) override;
};
