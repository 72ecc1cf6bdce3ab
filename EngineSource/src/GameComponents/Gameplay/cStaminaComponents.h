#pragma once
// Stamina and the zones that drain, recharge, reward or push the player.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector3D.h"

#include <cstdint>

class cStamina : public Component
{
public:
    float currentStamina = 0.0f;
    float maxStamina = 100.0f;
    float currentExp = 0.0f;
    float _expToNextLevel = 100.0f;
    float _staminaLevelUpIncreaseAmount = 100.0f;
    float decreaseRate = 50.0f;
    float increaseRate = 50.0f;
    float drainImmuneCooldownTimeCounter = 0.0f;
    float _drainImmuneCooldownTime = 2.0f;
    std::uint32_t staminaLevel = 1;
    bool isLevellingUp = false;
    bool isRegenOn = true;
    float previousExp = 0.0f;
    bool regenGuard = false;
};

class cStaminaDrainAttribute : public Component
{
public:
    float _drainPerHit = 20.0f;
};

class cStaminaRechargeAtrribute : public Component
{
public:
    float _rechargeRate = 20.0f;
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
    float _pushForce = 10.0f;
    MathLib::Vector3D _pushDirection{0.0f, 1.0f, 0.0f};
};

DECLARE_COMPONENT(cStamina);
DECLARE_COMPONENT(cStaminaDrainAttribute);
DECLARE_COMPONENT(cStaminaRechargeAtrribute);
DECLARE_COMPONENT(cStaminaExpAttribute);
DECLARE_COMPONENT(cBubblePitAttribute);
DECLARE_COMPONENT(cPushForceAttribute);
