#pragma once
// Camera following, damping, shaking and screen effects. The room camera system raises the
// effect switches of the game camera's cCamera; these scripts turn them into motion and colour.

#include "Scripting/KVR_Behaviour.h"

class CameraFollowScript : public KVR_Behaviour
{
public:
    // Moves the editor camera; there is none in this program, so it does nothing.
    void Update() override;
};

class CameraSmoothDamp : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

    float _shakeDuration = 4.0f; // seconds
    float _shakeElapsed = 0.0f;  // seconds
    bool _isShaking = true;      // armed: a raised shake switch starts a shake
    float _shakeStrength = 1.0f; // bound of the random offset factor, world units
};

class CameraShake : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

    float _shakeDuration = 4.0f; // seconds
    float _shakeElapsed = 0.0f;  // seconds
    bool _isShaking = true;      // armed
};

class CameraEffectsCinematicScript : public KVR_Behaviour
{
public:
    void Update() override;
};

class CameraEffectsFadeScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;
};
