#pragma once
// Level tiles that move or react to what touches them: platforms travelling between two points
// (sparing a squeezed player), platforms woken by the light ball, bouncy and crumbling tiles,
// air vents and platforms that a spot light makes passable.

#include "Scripting/KVR_Behaviour.h"

#include <cstdint>

class cAnimation;
class cBouncyAttribute;
class cCollider;
class cCrumblingAttribute;
class cFadeEffect;
class cLightTrigger;
class cLinearMovementAttribute;
class cRigidBody;
class cSprite;
class cTransform;
class cTriggerSwitch;

class LinearMovementScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    cTransform* _transform = nullptr;
    cCollider* _collider = nullptr;
    cLinearMovementAttribute* _movement = nullptr;
    cSprite* _sprite = nullptr;
    bool _initialMirrored = false;
    // Without a transform, collider or movement the platform stays where it is.
    bool _complete = false;
};

class LightActivatedTileScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cLightTrigger* _light = nullptr;
    cLinearMovementAttribute* _movement = nullptr;
    cSprite* _sprite = nullptr;
    cCollider* _collider = nullptr;
};

class BouncyTileScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    std::int32_t _savedIsRotatable = 1; // the rigid body's "isRotatable", taken in Start

private:
    cBouncyAttribute* _bouncy = nullptr;
    cCollider* _collider = nullptr;
    cRigidBody* _body = nullptr;
    cTransform* _transform = nullptr;
    float _baseRotation = 0.0f;
    bool _disabled = false;
};

class CrumblingTileScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cCrumblingAttribute* _crumbling = nullptr;
    cTransform* _transform = nullptr;
    cCollider* _collider = nullptr;
    cSprite* _sprite = nullptr;
    cAnimation* _animation = nullptr;
};

class AirVentScript : public KVR_Behaviour
{
public:
    void Update() override;
};

class LightActivatedPlatformScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cSprite* _sprite = nullptr;
    cCollider* _collider = nullptr;
    cTriggerSwitch* _switch = nullptr;
    cFadeEffect* _fade = nullptr;
};
