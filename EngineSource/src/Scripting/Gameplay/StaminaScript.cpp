/*
 * Applies the effects of touched entities to one stamina component. FixedUpdate walks the
 * collider's contacts, looks up the drain, recharge and name components of each touched entity and
 * writes the outcome into cStamina. Start must run first, because it fetches the two components
 * the other methods work on, and Update resets the per-frame flags that FixedUpdate changes or
 * tests.
 */
#include "Scripting/Gameplay/StaminaScript.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Gameplay/cStaminaComponents.h"
#include "Scripting/Gameplay/GameplayScriptSupport.h"

#include <algorithm>

namespace
{
    constexpr const char* SOURCE = "StaminaScript";
    constexpr float STEP = 1.0f / 60.0f;
}

void StaminaScript::Start()
{
    Core& core = Core::Get();
    _collider = core.GetComponent<cCollider>(entityID);
    _stamina = core.GetComponent<cStamina>(entityID);
    const bool hasCollider = GameplayScripts::Require(SOURCE, entityID, _collider, "cCollider");
    const bool hasStamina = GameplayScripts::Require(SOURCE, entityID, _stamina, "cStamina");
    // Both pointers are dropped if either is missing, so testing _stamina alone also protects the
    // use of _collider in FixedUpdate.
    if (!hasCollider || !hasStamina)
    {
        _collider = nullptr;
        _stamina = nullptr;
    }
}

void StaminaScript::FixedUpdate()
{
    if (_stamina == nullptr)
        return;
    Core& core = Core::Get();
    cStamina& s = *_stamina;
    for (const auto& [other, normal] : _collider->contactMap)
    {
        (void)normal;
        // The cooldown makes two hazards touched in one step cost one hit.
        const cStaminaDrainAttribute* drain = core.GetComponent<cStaminaDrainAttribute>(other);
        if (drain != nullptr && s.currentStamina > 0.0f && s.drainImmuneCooldownTimeCounter <= 0.0f)
        {
            // With 5 left and a hit of 8 the value falls to -3 and is then raised to 0.
            s.currentStamina -= drain->_drainPerHit;
            s.drainImmuneCooldownTimeCounter = s._drainImmuneCooldownTime;
            s.currentStamina = std::max(s.currentStamina, 0.0f);
        }
        const cStaminaRechargeAtrribute* recharge = core.GetComponent<cStaminaRechargeAtrribute>(other);
        if (recharge != nullptr && s.currentStamina < s.maxStamina)
            s.currentStamina = std::min(s.currentStamina + recharge->_rechargeRate * STEP, s.maxStamina);
        const cEntityInfo* info = core.GetComponent<cEntityInfo>(other);
        if (info != nullptr && info->entityName == cStamina::preventRegenTriggerName && !s.isRechargedByPlant)
            s.isRegenOn = false;
    }
    // Counted down after the loop, so a hit loses one step of its cooldown at once.
    if (s.drainImmuneCooldownTimeCounter > 0.0f)
        s.drainImmuneCooldownTimeCounter -= STEP;
}

void StaminaScript::Update()
{
    if (_stamina == nullptr)
        return;
    _stamina->isRegenOn = true;
    _stamina->isRechargedByPlant = false;
    _stamina->prevExp = _stamina->currentExp;
}
