#pragma once
// Level mechanics: bouncy, crumbling and moving tiles, switches, attachments and critters.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector3D.h"

#include <cstdint>
#include <string>

class cBouncyAttribute : public Component
{
public:
    float intensityX = 20.0f;
    float intensityY = 20.0f;
    float _feedbackCurrentValue = 0.0f;
    float _feedbackIntensity = 0.5f;
    float _feedbackIncrement = 0.1f;
    float feedbackTimeCounter = 0.5f;
    float _feedbackTime = 0.5f;
    float _stunTime = 0.4f;
    bool isHit = false;
    bool isActive = true;
    bool wasActive = true;
};

// Values other than these are named by the gameplay code.
enum CrumbleState : std::int32_t
{
    CRUMBLE_NORMAL = 2,
};

enum CrumbleMode : std::int32_t
{
    PLAYER_CONTACT_ACTIVATED = 2,
};

class cCrumblingAttribute : public Component
{
public:
    float crumblingTimeCounter = 0.0f;
    float crumblingRateCounter = 0.0f;
    float crumblingCoolDownTimeCounter = 0.0f;
    float _crumblingTime = 3.0f;
    float _crumblingRate = 0.2f;
    float _crumblingCooldownTime = 3.0f;
    MathLib::Vector3D _originalPosition;
    MathLib::Vector3D _crumblingIntensity{0.5f, 0.0f, 0.0f};
    CrumbleState currentState = CRUMBLE_NORMAL;
    std::int32_t previousState = 2;
    CrumbleMode crumbleMode = PLAYER_CONTACT_ACTIVATED;
    bool isOneTimeUse = false;
    bool isNoMoreUse = false;
};

enum LinearMovementState : std::int32_t
{
    ORIGINAL_POS = 0,
};

class cLinearMovementAttribute : public Component
{
public:
    float timeBeforeReset = 3.0f;
    float timeBeforeResetCounter = 3.0f;
    float _triggerDistance = 5.0f;
    float _speed = 2.0f;
    MathLib::Vector3D _originalPosition{0.0f, 0.0f, 1.0f};
    MathLib::Vector3D _endPosition{0.0f, 0.0f, 1.0f};
    MathLib::Vector3D movementDirection;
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
    TriggerState currentState = OFF;
    TriggerState previousState = OFF;
    TriggerType triggerType = BY_ENTITY_ID;
    ToggleBackMode toggleBackMode = ON_EXIT;
    std::string entityName;
    ENTITYHANDLE entityID;
    ENTITYHANDLE contactedTriggerEntityID;
    float toggleBackTimeCounter = 0.0f;
    float _toggleBackDelayTime = 0.0f;
    float cooldownTimeCounter = 2.0f;
    float _cooldownTime = 2.0f;
    float _triggerDelayTime = 0.0f;
    float triggerDelayTimeCounter = 0.0f;
    bool isTriggered = false;
    bool _isWaitCooldown = false;
    bool isContactedByTriggerEntity = false;
    bool prev_isContactedByTriggerEntity = false;
    bool _isOneTimeUse = false;
    bool isNoMoreUse = false;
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
    ENTITYHANDLE _attachedEntityID;
    MathLib::Vector3D _offset;
    float _directionModifier = 0.0f;
    AttachMode _attachMode = ATTACHED_FROM;
    bool _isRelativeDirection = true;
};

// Its presence marks an AI turning point.
class cAITrigger : public Component
{
};

enum CritterAIState : std::int32_t
{
    MOVING_LEFT = 0,
    MOVING_RIGHT = 1,
    MOVING_IDLE = 2,
    DEFENSIVE = 3,
};

enum CritterAIMovementType : std::int32_t
{
    LEFT_RIGHT = 0,
    UP_DOWN = 1,
};

class cCritterAI : public Component
{
public:
    float stateChangeCooldown = 0.5f;
    float walkTimeCounter = 0.0f;
    float idleTimeCounter = 0.0f;
    float speed = 4.0f;
    float _maxSpeed = 4.0f;
    float _walkTimeMin = 5.0f;
    float _walkTimeMax = 10.0f;
    float _idleTimeMin = 2.0f;
    float _idleTimeMax = 4.0f;
    float defenseTimeCounter = 0.0f;
    float _defenseTime = 3.0f;
    CritterAIState currentState = MOVING_LEFT;
    CritterAIMovementType movementType = LEFT_RIGHT;
    bool isPlayingDefense = false;
    bool isEmerging = false;
};

DECLARE_COMPONENT(cBouncyAttribute);
DECLARE_COMPONENT(cCrumblingAttribute);
DECLARE_COMPONENT(cLinearMovementAttribute);
DECLARE_COMPONENT(cTriggerSwitch);
DECLARE_COMPONENT(cAttachAttribute);
DECLARE_COMPONENT(cAITrigger);
DECLARE_COMPONENT(cCritterAI);
