#pragma once
// Level mechanics: bouncy, crumbling and moving tiles, switches, attachments and critters.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector3D.h"

#include <cstdint>
#include <memory>
#include <string>

class cBouncyAttribute : public Component
{
public:
    float intensityX = 20.0f;
    float intensityY = 20.0f;
    float _feedbackCurrentValue = 0.0f;
    float _feedbackIntensity = 0.5f;
    float _feedbackIncrement = 0.1f;
    float feedbackTimeCounter = 0.5f; // seconds
    float _feedbackTime = 0.5f;       // seconds
    float _stunTime = 0.4f;           // seconds
    bool isHit = false;
    bool isBounceActive = true;
    bool wasBounceActive = true; // isBounceActive of the previous update, kept by the scripts
};

// Registered as "CRUMBLING", "CRUMBLED" and "NORMAL".
enum CrumbleState : std::int32_t
{
    CRUMBLING = 0,
    CRUMBLED = 1,
    CRUMBLE_NORMAL = 2,
};

enum CrumbleMode : std::int32_t
{
    LEFT_PUFF_ACTIVATED = 0,
    RIGHT_PUFF_ACTIVATED = 1,
    PLAYER_CONTACT_ACTIVATED = 2,
};

class cCrumblingAttribute : public Component
{
public:
    void Set_crumblingIntensity(MathLib::Vector3D v) { _crumblingIntensity = v; }

    float crumblingTimeCounter = 0.0f;         // seconds
    float crumblingRateCounter = 0.0f;         // seconds
    float crumblingCoolDownTimeCounter = 0.0f; // seconds
    float _crumblingTime = 3.0f;
    float _crumblingRate = 0.2f;
    float _crumblingCooldownTime = 3.0f;
    MathLib::Vector3D _originalPosition{0.0f, 0.0f, 0.0f};
    MathLib::Vector3D _crumblingIntensity{0.5f, 0.0f, 0.0f};
    CrumbleState currentState = CRUMBLE_NORMAL;
    CrumbleState previousState = CRUMBLE_NORMAL; // kept by the scripts, not stored
    CrumbleMode crumbleMode = PLAYER_CONTACT_ACTIVATED;
    bool isOneTimeUse = false;
    bool isNoMoreUse = false;
};

enum LinearMovementState : std::int32_t
{
    ORIGINAL_POS = 0,
    TRAVELLING_TO_END = 1,
    TRAVELLING_TO_START = 2,
    END_POS = 3,
    PAUSE_TRAVEL = 4,
};

class cLinearMovementAttribute : public Component
{
public:
    void Set_originalPosition(MathLib::Vector3D v) { _originalPosition = v; }
    void Set_endPosition(MathLib::Vector3D v) { _endPosition = v; }

    float timeBeforeResetCounter = 3.0f; // seconds
    float timeBeforeReset = 3.0f;        // seconds
    float currDistance = 0.0f;
    float _triggerDistance = 5.0f;
    float _speed = 2.0f; // world units per second
    MathLib::Vector3D _endPosition{0.0f, 0.0f, 1.0f};
    MathLib::Vector3D _originalPosition{0.0f, 0.0f, 1.0f};
    MathLib::Vector3D currentDirection{0.0f, 0.0f, 0.0f}; // unit vector, zero while standing
    bool isAwake = false;
    bool isLoop = false;
    bool isAutoReturn = true;
    bool isFlipOnReturn = false;
    bool isJumpBack = false;
    bool isCrushingPlayer = false;
    LinearMovementState currentState = ORIGINAL_POS;
};

enum TriggerState : std::int32_t
{
    OFF = 0,
    ON = 1,
};

enum TriggerType : std::int32_t
{
    BY_ENTITY_NAME = 0,
    BY_ENTITY_ID = 1,
};

enum ToggleBackMode : std::int32_t
{
    AUTO_TOGGLE_BACK = 0,
    ON_EXIT = 1,
    INTERACTION_TOGGLE_BACK = 2,
    REMAIN_IN_STATE = 3,
};

class cTriggerSwitch : public Component
{
public:
    // One frame (frame time of the frame timer) of the toggle-back timer of an ON switch in
    // the two timed modes; the other modes, and OFF switches, are left alone.
    void UpdateToggleBack();

    TriggerState currentState = OFF;
    TriggerState previousState = OFF;
    TriggerType triggerType = BY_ENTITY_ID;
    ToggleBackMode toggleBackMode = ON_EXIT;
    std::string entityName;
    ENTITYHANDLE entityID;
    float toggleBackTimeCounter = 0.0f;   // seconds
    float _toggleBackDelayTime = 0.0f;    // seconds
    float cooldownTimeCounter = 2.0f;     // seconds
    float _cooldownTime = 2.0f;           // seconds
    float _triggerDelayTime = 0.0f;       // seconds
    float triggerDelayTimeCounter = 0.0f; // seconds
    bool isTriggered = false;
    bool _isWaitCooldown = false;
    bool isContactedByTriggerEntity = false;
    bool prev_isContactedByTriggerEntity = false;
    ENTITYHANDLE contactedTriggerEntityID; // kept as the number read, never remapped
    bool _isOneTimeUse = false;
    bool isNoMoreUse = false;
    bool _isLockPlayerMovement = false;
    bool isActive = true;
};

enum AttachMode : std::int32_t
{
    ATTACHED_FROM = 0,
    ATTACHED_TO = 1,
};

class cAttachAttribute : public Component
{
public:
    void Set_offset(MathLib::Vector3D& v) { _offset = v; }

    ENTITYHANDLE _attachedEntityID;
    MathLib::Vector3D _offset{0.0f, 0.0f, 0.0f};
    float _directionModifier = 0.0f; // +1 or -1 once the leader has moved
    AttachMode _attachMode = ATTACHED_FROM;
    bool _isRelativeDirection = true;
};

// Its presence marks an AI turning point.
class cAITrigger : public Component
{
public:
    static std::shared_ptr<cAITrigger> CreateShared() { return std::make_shared<cAITrigger>(); }

    float a = 0.0f; // reflected only; not saved
};

// Registered as "AIstate".
enum CritterAIState : std::int32_t
{
    MOVING_LEFT = 0,
    MOVING_RIGHT = 1,
    MOVING_IDLE = 2,
    DEFENSIVE = 3,
};

// Registered as "MovementType".
enum CritterAIMovementType : std::int32_t
{
    LEFT_RIGHT = 0,
    UP_DOWN = 1,
};

class cCritterAI : public Component
{
public:
    float stateChangeCooldown = 0.5f; // seconds
    float walkTimeCounter = 0.0f;     // seconds
    float idleTimeCounter = 0.0f;     // seconds
    float speed = 4.0f;
    float _maxSpeed = 4.0f;
    float _walkTimeMin = 5.0f;
    float _walkTimeMax = 10.0f;
    float _idleTimeMin = 2.0f;
    float _idleTimeMax = 4.0f;
    float defenseTimeCounter = 0.0f;
    float _defenseTime = 3.0f;
    bool isEnteringDefense = false;
    bool isLeavingDefense = false;
    CritterAIState currentState = MOVING_LEFT;
    CritterAIMovementType movementType = LEFT_RIGHT;
};

DECLARE_COMPONENT(cBouncyAttribute);
DECLARE_COMPONENT(cCrumblingAttribute);
DECLARE_COMPONENT(cLinearMovementAttribute);
DECLARE_COMPONENT(cTriggerSwitch);
DECLARE_COMPONENT(cAttachAttribute);
DECLARE_COMPONENT(cAITrigger);
DECLARE_COMPONENT(cCritterAI);
