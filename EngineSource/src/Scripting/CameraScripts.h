#pragma once
// Camera following, damping, shaking and screen effects.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "Scripting/KVR_Behaviour.h"

class CameraFollowScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class CameraSmoothDamp : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}

    float _shakeDuration = 4.0f; // seconds
    bool _isShaking = true;
    float _shakeStrength = 1.0f; // bound of the random offset factor
};

class CameraShake : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}

    float _shakeDuration = 4.0f; // seconds
    bool _isShaking = true;
};

class CameraEffectsCinematicScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class CameraEffectsFadeScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};
