#pragma once
// The player's stamina at its contacts: hazards with a cStaminaDrainAttribute take a fixed hit
// (then a cooldown during which further hits cost nothing), zones with a
// cStaminaRechargeAtrribute refill it, and the entity named by the class-wide
// preventRegenTriggerName switches passive regeneration off for as long as it is touched.
// Each frame the regeneration switch is turned back on.

#include "Scripting/KVR_Behaviour.h"

class cCollider;
class cStamina;

class StaminaScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    cCollider* _collider = nullptr;
    cStamina* _stamina = nullptr;
};
