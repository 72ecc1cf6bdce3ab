#pragma once
// The player character's movement and its light ball.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "Scripting/KVR_Behaviour.h"

class PlayerMovementScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
    void FixedUpdate() override {}
    void End() override {}

    bool _jumpArmed = true; // a jump may start; re-armed when the jump key is released
    bool _wasStunned = true; // stunned during the previous fixed step: the first step runs the end-of-stun handling
    float _idleVariationDelayMin = 3.0f; // seconds
    float _idleVariationDelayMax = 7.0f; // seconds
};

class LightBallScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
    void FixedUpdate() override {}
    void End() override {}

    float _idleVariationDelayMin = 2.0f; // seconds
    float _idleVariationDelayMax = 4.0f; // seconds
};
