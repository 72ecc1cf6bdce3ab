#pragma once
// Light-themed gameplay: the light ball, light triggers, light puffs, conditions, global light
// blends, rock activation and totems.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector3D.h"
#include "Math/Vector4D.h"

#include <cstdint>
#include <map>
#include <string>

enum LightBallState : std::int32_t
{
    LIGHTBALL_IDLING = 0,
    THROWN = 1,
    RETURNING = 2,
};

class cLightBall : public Component
{
public:
    float homeAngle = 0.0f;
    MathLib::Vector3D homePosition{0.0f, 0.0f, 1.0f};
    MathLib::Vector3D homePivot{0.0f, 0.0f, 1.0f};
    MathLib::Vector3D _homePivotOffSetFromPlayer{0.0f, 0.0f, 1.0f};
    bool canThrow = true;
    float throwCooldownTimeCounter = 0.0f;
    float _throwCooldownTime = 1.0f;
    float _moveSpeed = 3.0f;
    float _followSpeed = 5.0f;
    float _idlingAngularVelocity = 0.1f;
    float _maxThrownDistance = 200.0f;
    float _maxRadiusAroundPlayer = 0.5f;
    float _curveAngle = 0.2f;
    float _minGlow = 0.0f;
    float _maxGlow = 100.0f;
    float _glowRate = 50.0f;
    LightBallState currentState = LIGHTBALL_IDLING;
    std::int32_t previousState = 0;
    ENTITYHANDLE _attachedPlayerID;
};

class cLightTrigger : public Component
{
public:
    bool isTriggered = false;
    bool isAttractLightPuff = false;
    bool isWithinDetectionRadius = false;
    std::string lightTriggerEntityName;
    std::string inRangeSprite;
    std::string outRangeSprite;
    bool wasTriggered = false;
};

enum LightPuffState : std::int32_t
{
    PUFF_IDLE = 0,
    TRANSITING_AWAY = 1,
};

class cLightPuffs : public Component
{
public:
    float lerpTimer = 0.0f;
    float lerpMaxTime = 2.0f;
    float maxDistanceFromPlayer = 0.0f;
    float idleMaxRadius = 0.0f;
    float speedFactor = 1.0f;
    MathLib::Vector3D lerpDirectionVector;
    MathLib::Vector3D lerpEndPosition;
    LightPuffState puffState = PUFF_IDLE;
    MathLib::Vector3D transitStart;
    MathLib::Vector3D idlingCentre;
};

enum ConditionType : std::int32_t
{
    FLOAT = 0,
    BOOL = 1,
};

enum ConditionComparator : std::int32_t
{
    LESSER_THAN = 0,
    EQUAL_TO = 1,
    MORE_THAN = 2,
};

class cConditions : public Component
{
public:
    float _value = 0.0f;
    std::uint32_t _targetEntityID = 0;
    ConditionType _conditionType = FLOAT;
    ConditionComparator _conditionComparator = MORE_THAN;
};

class cGlobalLightTrigger : public Component
{
public:
    MathLib::Vector4D AmbienceColor;
    MathLib::Vector4D FogColor;
    float AmbienceIntensity = 0.0f;
    float transitionTimeCounter = 0.0f;
    float _transitionTime = 3.0f;
    ENTITYHANDLE realGlobalLightID;
};

enum class RockColliderMode : std::int32_t
{
    None = 0,
    ActivateRocks = 1,
    DeactivateRocks = 2,
};

class cRockActivation : public Component
{
public:
    std::uint32_t NumOfRocks = 0;
    float minSizeMultiplier = 0.0f;
    float maxSizeMultiplier = 0.0f;
    MathLib::Vector3D positionOffset;
    RockColliderMode rockColliderMode = RockColliderMode::ActivateRocks;
    float delayTime = 0.0f;
    float totalTimeLerp = 0.0f;
    std::int32_t rockState = 0;
    float rockTimer = 0.0f;
    std::map<Entity, MathLib::Vector3D> spawnedRocks;
};

enum TotemTextState : std::int32_t
{
    BASIC = 0,
    NOT_ENOUGH_STAMINA = 1,
    ENOUGH_STAMINA = 2,
};

class cTotemAttribute : public Component
{
public:
    std::string _basicText;
    std::string _notEnoughStaminaText;
    std::string _enoughStaminaText;
    std::string _notEnoughStaminaAudio = "SFX02.audio";
    std::string _activationAudio = "SFX02.audio";
    ENTITYHANDLE _attachedTextID;
    bool isActivated = false;
    TotemTextState currentTextState = BASIC;
    TotemTextState previousTextState = BASIC;
    bool isBasicTextShown = false;
};

DECLARE_COMPONENT(cLightBall);
DECLARE_COMPONENT(cLightTrigger);
DECLARE_COMPONENT(cLightPuffs);
DECLARE_COMPONENT(cConditions);
DECLARE_COMPONENT(cGlobalLightTrigger);
DECLARE_COMPONENT(cRockActivation);
DECLARE_COMPONENT(cTotemAttribute);
