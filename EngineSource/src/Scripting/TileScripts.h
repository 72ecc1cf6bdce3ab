#pragma once
// Moving platforms and tiles: linear movement, bouncy, crumbling, light-activated, air vents, bubble pits.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "Scripting/KVR_Behaviour.h"
#include "Scripting/Gameplay/PlayerZoneScripts.h"

#include <cstdint>

class LinearMovementScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
    void FixedUpdate() override {}
};

class BouncyTileScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
    void FixedUpdate() override {}

    std::int32_t _savedIsRotatable = 1; // the rigid body's "isRotatable", taken in Start
};

class CrumblingTileScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class LightActivatedTileScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class AirVentScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class LightActivatedPlatformScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};
