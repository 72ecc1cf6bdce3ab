#pragma once
// Stamina and the zones that drain, recharge, reward or push the player.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector3D.h"

#include <cstdint>
#include <string>

class cStamina : public Component
{
public:
    float currentStamina = 0.0f;
    float maxStamina = 100.0f;
    float drainImmuneCooldownTimeCounter = 0.0f; // seconds
    float _drainImmuneCooldownTime = 2.0f;       // seconds
    float _staminaLevelUpIncreaseAmount = 100.0f;
    float decreaseRate = 50.0f; // stamina per second
    float increaseRate = 50.0f; // stamina per second
    float currentExp = 0.0f;
    float prevExp = 0.0f; // currentExp at the start of the frame; not stored
    float _expToNextLevel = 100.0f;
    std::uint32_t staminaLevel = 1; // 1 to 11
    bool isLevellingUp = false;
    bool isRechargedByPlant = false; // not stored
    bool isRegenOn = true;

    // Shared by every stamina component; replaced by any read that carries them.
    static inline std::string levelUpTriggerName;
    static inline std::string preventRegenTriggerName;
};

class cStaminaDrainAttribute : public Component
{
public:
    float _drainPerHit = 20.0f;
};

// The class name keeps its spelling: scene files name the component after it.
class cStaminaRechargeAtrribute : public Component
{
public:
    float _rechargeRate = 20.0f; // stamina per second
};

class cStaminaExpAttribute : public Component
{
public:
    float _expAmount = 20.0f;
    bool isCollected = false;
};

class cBubblePitAttribute : public Component
{
public:
    float _intensity = 1.0f; // upward speed, world units per second
};

class cPushForceAttribute : public Component
{
public:
    void Set_pushDirection(MathLib::Vector3D& v) { _pushDirection = v; }

    float _pushForce = 10.0f;
    MathLib::Vector3D _pushDirection{0.0f, 1.0f, 0.0f};
};

DECLARE_COMPONENT(cStamina);
DECLARE_COMPONENT(cStaminaDrainAttribute);
DECLARE_COMPONENT(cStaminaRechargeAtrribute);
DECLARE_COMPONENT(cStaminaExpAttribute);
DECLARE_COMPONENT(cBubblePitAttribute);
DECLARE_COMPONENT(cPushForceAttribute);
