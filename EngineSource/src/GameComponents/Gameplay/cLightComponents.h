#pragma once
// Light-themed gameplay: the light ball, light triggers, light puffs, conditions, global light
// blends, rock activation and totems.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector3D.h"
#include "Math/Vector4D.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Registered as "IDLING", "THROWN" and "RETURNING".
enum LightBallState : std::int32_t
{
    LIGHTBALL_IDLING = 0,
    THROWN = 1,
    RETURNING = 2,
};

class cLightBall : public Component
{
public:
    void Set_homePivotOffSetFromPlayer(MathLib::Vector3D v) { _homePivotOffSetFromPlayer = v; }

    float homeAngle = 0.0f; // radians
    MathLib::Vector3D homePosition{0.0f, 0.0f, 1.0f};
    MathLib::Vector3D homePivot{0.0f, 0.0f, 1.0f};
    MathLib::Vector3D _homePivotOffSetFromPlayer{0.0f, 0.0f, 1.0f};
    bool canThrow = true;
    float throwCooldownTimeCounter = 0.0f; // seconds
    float _throwCooldownTime = 1.0f;       // seconds
    float _moveSpeed = 3.0f;
    float _followSpeed = 5.0f;
    float _idlingAngularVelocity = 0.1f; // radians per fixed step
    float _maxThrownDistance = 200.0f;
    float _maxRadiusAroundPlayer = 0.5f;
    float _curveAngle = 0.2f;
    float _minGlow = 0.0f;
    float _maxGlow = 100.0f;
    float _glowRate = 50.0f;
    LightBallState currentState = LIGHTBALL_IDLING;
    LightBallState previousState = LIGHTBALL_IDLING; // state at the start of the current update
    ENTITYHANDLE _attachedPlayerID;

    // Shared by every light ball; replaced by any read that carries it.
    static inline std::string collisionAudio = "ThrowSFX.audio";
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
    bool wasTriggered = false; // isTriggered of the previous update, kept by the scripts
};

// Registered as "IDLE" and "TRANSITING_AWAY".
enum LightPuffState : std::int32_t
{
    PUFF_IDLE = 0,
    TRANSITING_AWAY = 1,
};

class cLightPuffs : public Component
{
public:
    static std::shared_ptr<cLightPuffs> CreateShared() { return std::make_shared<cLightPuffs>(); }

    // A new target maxDistanceFromPlayer away from origin, in the direction of
    // lerpDirectionVector turned by a random angle of 0 to 360 degrees (the engine's random
    // source); lerpDirectionVector is left holding the new offset. A zero direction counts as
    // the unit vector along x.
    static MathLib::Vector3D PickLerpAwayTarget(cLightPuffs* puffs, MathLib::Vector3D origin);
    // One frame (frame time of the frame timer) of motion of the entity's transform.
    static void UpdateMovement(cLightPuffs* puffs, Entity entity);

    float lerpTimer = 0.0f;   // seconds
    float lerpMaxTime = 2.0f; // seconds of a drift cycle; a transit lasts half of it
    bool lerpingAway = false;
    LightPuffState puffState = PUFF_IDLE;
    MathLib::Vector3D lerpDirectionVector{0.0f, 0.0f, 0.0f};
    MathLib::Vector3D lerpEndPosition{0.0f, 0.0f, 0.0f};
    MathLib::Vector3D lerpStartPosition{0.0f, 0.0f, 0.0f}; // set by the script starting a transit
    float maxDistanceFromPlayer = 0.0f;
    float idleMaxRadius = 0.0f;
    float speedFactor = 1.0f;
};

// Registered as "FLOAT", "INT" and "BOOL".
enum ConditionType : std::int32_t
{
    CONDITION_FLOAT = 0,
    CONDITION_INT = 1,
    CONDITION_BOOL = 2,
};

// The numbers do not follow the listing.
enum ConditionComparator : std::int32_t
{
    EQUAL_TO = 0,
    LESSER_THAN = 1,
    MORE_THAN = 2,
};

class cConditions : public Component
{
public:
    float _value = 0.0f;
    std::uint32_t _targetEntityID = 0; // a plain number, never remapped
    ConditionType _conditionType = CONDITION_FLOAT;
    ConditionComparator _conditionComparator = MORE_THAN;
};

class cGlobalLightTrigger : public Component
{
public:
    static std::shared_ptr<cGlobalLightTrigger> CreateShared() { return std::make_shared<cGlobalLightTrigger>(); }

    // Channels clamped into [0, 1]; both colour setters set the dirty flag.
    void SetAmbienceColor(MathLib::Vector4D color);
    // Not below 0; the dirty flag is left alone.
    void SetAmbienceIntensity(float intensity);
    void SetFogColor(MathLib::Vector4D color);

    MathLib::Vector4D AmbienceColor{0.0f, 0.0f, 0.0f, 0.0f};
    float AmbienceIntensity = 0.0f;
    MathLib::Vector4D FogColor{0.0f, 0.0f, 0.0f, 0.0f};
    float transitionTimeCounter = 0.0f; // seconds left of a running blend
    float _transitionTime = 3.0f;       // seconds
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
    MathLib::Vector3D minSizeMultiplier{0.0f, 0.0f, 0.0f};
    MathLib::Vector3D maxSizeMultiplier{0.0f, 0.0f, 0.0f};
    MathLib::Vector3D positionOffset{0.0f, 0.0f, 0.0f};
    std::int32_t activationState = 0; // 0 waiting, 1 spawning, 2 delay, 3 moving, 4 finished
    RockColliderMode rockColliderMode = RockColliderMode::ActivateRocks;
    std::map<Entity, MathLib::Vector3D> rockTargets; // spawned rock -> where it moves to
    float delayTime = 0.0f;     // seconds
    float totalTimeLerp = 0.0f; // seconds
    float timeCounter = 0.0f;   // seconds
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
    TotemTextState currentTextState = BASIC;
    TotemTextState previousTextState = BASIC;
    bool isBasicTextShown = false;
    bool isActivated = false;
    std::string _notEnoughStaminaAudio = "SFX02.audio";
    std::string _activationAudio = "SFX02.audio";
    std::uint32_t _requiredStaminaLevel = 0;
    ENTITYHANDLE _attachedTextID;
};

DECLARE_COMPONENT(cLightBall);
DECLARE_COMPONENT(cLightTrigger);
DECLARE_COMPONENT(cLightPuffs);
DECLARE_COMPONENT(cConditions);
DECLARE_COMPONENT(cGlobalLightTrigger);
DECLARE_COMPONENT(cRockActivation);
DECLARE_COMPONENT(cTotemAttribute);
