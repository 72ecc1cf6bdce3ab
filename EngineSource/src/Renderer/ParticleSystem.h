#pragma once
// Emits and advances the particles of every emitter each frame.

#include "Architecture/ECS/System.h"

class cParticleEmitter;

class ParticleSystem : public System
{
public:
    // Downward acceleration of emitters with gravity, world units per second squared.
    static constexpr float GRAVITY = 9.81f;

    void Init() override;
    void Update() override;
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    // Advances every live particle of the emitter by dt; rotation is the emitter's local rotation.
    static void UpdateParticles(cParticleEmitter& emitter, float dt, float rotation);
};
