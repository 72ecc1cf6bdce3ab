/*
 * Lists the stored fields of the stamina and zone components, pairs each list with its type for
 * JSON, and registers the same types for component storage and RTTR reflection. The field lists
 * are templates over both the io object and the component, so whoever instantiates one decides how
 * a field is handled and whether the component is const. JSON and reflection keep separate lists
 * joined only by names typed as strings, so a new field that needs both has to be added in both
 * places.
 */
#include "GameComponents/Gameplay/cStaminaComponents.h"

#include "GameComponents/Gameplay/GameplayJson.h"

#include <rttr/registration>

namespace
{
    using namespace GameplayJson;

    // prevExp and isRechargedByPlant are absent, so a component passed through this list keeps
    // whatever values it had for them.
    template <typename IO, typename C>
    void StaminaFields(IO& io, C& c)
    {
        Field(io, "currentStamina", c.currentStamina);
        Field(io, "maxStamina", c.maxStamina);
        Field(io, "drainImmuneCooldownTimeCounter", c.drainImmuneCooldownTimeCounter);
        Field(io, "_drainImmuneCooldownTime", c._drainImmuneCooldownTime);
        Field(io, "decreaseRate", c.decreaseRate);
        Field(io, "increaseRate", c.increaseRate);
        Field(io, "currentExp", c.currentExp);
        Field(io, "_expToNextLevel", c._expToNextLevel);
        Field(io, "staminaLevel", c.staminaLevel);
        Field(io, "_staminaLevelUpIncreaseAmount", c._staminaLevelUpIncreaseAmount);
        Field(io, "isLevellingUp", c.isLevellingUp);
        Field(io, "isRegenOn", c.isRegenOn);
        // The two trigger names are static members, so c only supplies the type here: the same two
        // strings are reached whichever component is passed, and they stay writable even when C is
        // const.
        Field(io, "levelUpTriggerName", c.levelUpTriggerName);
        Field(io, "preventRegenTriggerName", c.preventRegenTriggerName);
    }

    template <typename IO, typename C>
    void StaminaExpFields(IO& io, C& c)
    {
        Field(io, "_expAmount", c._expAmount);
        Field(io, "isCollected", c.isCollected);
    }

    template <typename IO, typename C>
    void StaminaDrainFields(IO& io, C& c) { Field(io, "_drainPerHit", c._drainPerHit); }

    template <typename IO, typename C>
    void StaminaRechargeFields(IO& io, C& c) { Field(io, "_rechargeRate", c._rechargeRate); }

    template <typename IO, typename C>
    void BubblePitFields(IO& io, C& c) { Field(io, "_intensity", c._intensity); }

    template <typename IO, typename C>
    void PushForceFields(IO& io, C& c)
    {
        Field(io, "_pushForce", c._pushForce);
        // Passed as one whole vector under a single key, so Field has to accept MathLib::Vector3D
        // as well as the plain numbers, flags and strings used above.
        Field(io, "_pushDirection", c._pushDirection);
    }
}

// The pairing is by hand. The header's six component types each appear here, in the storage lines
// and in the registration below, so a new type follows the same pattern in all three.
GAMEPLAY_COMPONENT_JSON(cStamina, StaminaFields)
GAMEPLAY_COMPONENT_JSON(cStaminaDrainAttribute, StaminaDrainFields)
GAMEPLAY_COMPONENT_JSON(cStaminaRechargeAtrribute, StaminaRechargeFields)
GAMEPLAY_COMPONENT_JSON(cStaminaExpAttribute, StaminaExpFields)
GAMEPLAY_COMPONENT_JSON(cBubblePitAttribute, BubblePitFields)
GAMEPLAY_COMPONENT_JSON(cPushForceAttribute, PushForceFields)

COMPONENT_STORAGE_INSTANCES(cStamina);
COMPONENT_STORAGE_INSTANCES(cStaminaDrainAttribute);
COMPONENT_STORAGE_INSTANCES(cStaminaRechargeAtrribute);
COMPONENT_STORAGE_INSTANCES(cStaminaExpAttribute);
COMPONENT_STORAGE_INSTANCES(cBubblePitAttribute);
COMPONENT_STORAGE_INSTANCES(cPushForceAttribute);

// RTTR runs this block during static initialisation. R makes a property hand out a reference
// wrapper, so a caller can edit the member in place; the two trigger names go without it and are
// returned as copies, so changing them takes a set_value. The registered strings are the lookup
// names and differ from the class names: cStaminaRechargeAtrribute is found as
// "StaminaRechargeAttribute Component", spelt differently from its class.
RTTR_REGISTRATION
{
    using namespace rttr;
    const auto& R = policy::prop::as_reference_wrapper;
    using S = cStamina;
    registration::class_<S>("Stamina Component")
        .property("currentStamina", &S::currentStamina)(R)
        .property("maxStamina", &S::maxStamina)(R)
        .property("drainImmuneCooldownTimeCounter", &S::drainImmuneCooldownTimeCounter)(R)
        .property("_drainImmuneCooldownTime", &S::_drainImmuneCooldownTime)(R)
        .property("decreaseRate", &S::decreaseRate)(R)
        .property("increaseRate", &S::increaseRate)(R)
        .property("currentExp", &S::currentExp)(R)
        .property("_expToNextLevel", &S::_expToNextLevel)(R)
        .property("staminaLevel", &S::staminaLevel)(R)
        .property("_staminaLevelUpIncreaseAmount", &S::_staminaLevelUpIncreaseAmount)(R)
        .property("isLevellingUp", &S::isLevellingUp)(R)
        .property("isRegenOn", &S::isRegenOn)(R)
        .property("levelUpTriggerName", &S::levelUpTriggerName)
        .property("preventRegenTriggerName", &S::preventRegenTriggerName);

    registration::class_<cStaminaExpAttribute>("StaminaExpAttribute Component")
        .property("_expAmount", &cStaminaExpAttribute::_expAmount)(R)
        .property("isCollected", &cStaminaExpAttribute::isCollected)(R);
    registration::class_<cStaminaDrainAttribute>("StaminaDrainAttribute Component")
        .property("_drainPerHit", &cStaminaDrainAttribute::_drainPerHit)(R);
    registration::class_<cStaminaRechargeAtrribute>("StaminaRechargeAttribute Component")
        .property("_rechargeRate", &cStaminaRechargeAtrribute::_rechargeRate)(R);
    registration::class_<cBubblePitAttribute>("BubblePitAttribute Component")
        .property("_intensity", &cBubblePitAttribute::_intensity)(R);
    registration::class_<cPushForceAttribute>("PushForceAttribute Component")
        .property("_pushForce", &cPushForceAttribute::_pushForce)(R)
        .property("_pushDirection", &cPushForceAttribute::_pushDirection)(R)
        .method("Set_pushDirection", &cPushForceAttribute::Set_pushDirection);
}
