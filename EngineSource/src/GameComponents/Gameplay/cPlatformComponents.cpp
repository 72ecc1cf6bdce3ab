/*
 * Connects the level-mechanic components to JSON, component storage and RTTR reflection, and runs
 * the timer that turns an ON switch back OFF. One field list per component serves both loading and
 * saving, so a field missing from its list is carried in neither direction. The reflection block
 * at the end is a second, separate list with its own names, so a new field needs an entry in each
 * list where it should appear. UpdateToggleBack is the one piece of per-frame behaviour; it
 * subtracts the frame time, so it expects one call per frame.
 */
#include "GameComponents/Gameplay/cPlatformComponents.h"

#include "GameComponents/Gameplay/GameplayJson.h"
#include "WinFramework/FrameTimer.h"

#include <rttr/registration>

// Each count must equal the number of enumerators in the header. They run from 0 without gaps, so
// the count is also one past the highest value: LinearMovementState runs from ORIGINAL_POS = 0 to
// PAUSE_TRAVEL = 4 and has the count 5. Adding an enumerator means raising the number here and
// adding its name to the registration below.
GAMEPLAY_ENUM_COUNT(CrumbleState, 3);
GAMEPLAY_ENUM_COUNT(CrumbleMode, 3);
GAMEPLAY_ENUM_COUNT(LinearMovementState, 5);
GAMEPLAY_ENUM_COUNT(TriggerState, 2);
GAMEPLAY_ENUM_COUNT(TriggerType, 2);
GAMEPLAY_ENUM_COUNT(ToggleBackMode, 4);
GAMEPLAY_ENUM_COUNT(AttachMode, 2);
GAMEPLAY_ENUM_COUNT(CritterAIState, 4);
GAMEPLAY_ENUM_COUNT(CritterAIMovementType, 2);

namespace
{
    using namespace GameplayJson;

    // IO stands for the direction, reading or writing, and C for the component type, so a single
    // list keeps both directions on the same keys. isBounceActive and wasBounceActive are not
    // listed and therefore do not survive a save.
    template <typename IO, typename C>
    void BouncyFields(IO& io, C& c)
    {
        Field(io, "intensityX", c.intensityX);
        Field(io, "intensityY", c.intensityY);
        Field(io, "_feedbackCurrentValue", c._feedbackCurrentValue);
        Field(io, "_feedbackIntensity", c._feedbackIntensity);
        Field(io, "_feedbackIncrement", c._feedbackIncrement);
        Field(io, "feedbackTimeCounter", c.feedbackTimeCounter);
        Field(io, "_stunTime", c._stunTime);
        Field(io, "_feedbackTime", c._feedbackTime);
        Field(io, "isHit", c.isHit);
    }

    // The running counters and currentState are stored beside the settings, so a tile saved
    // halfway through crumbling keeps its progress. previousState is left out.
    template <typename IO, typename C>
    void CrumblingFields(IO& io, C& c)
    {
        Field(io, "crumblingTimeCounter", c.crumblingTimeCounter);
        Field(io, "crumblingCoolDownTimeCounter", c.crumblingCoolDownTimeCounter);
        Field(io, "crumblingRateCounter", c.crumblingRateCounter);
        Field(io, "_crumblingRate", c._crumblingRate);
        Field(io, "_crumblingTime", c._crumblingTime);
        Field(io, "_crumblingCooldownTime", c._crumblingCooldownTime);
        Field(io, "_crumblingIntensity", c._crumblingIntensity);
        // Stored as a field of its own, apart from the entity's transform, so the rest position is
        // still known when the tile was saved while displaced.
        Field(io, "_originalPosition", c._originalPosition);
        Field(io, "currentState", c.currentState);
        Field(io, "crumbleMode", c.crumbleMode);
        Field(io, "isOneTimeUse", c.isOneTimeUse);
        Field(io, "isNoMoreUse", c.isNoMoreUse);
    }

    // currentDirection is reflected below but not listed here, so it is not part of the saved
    // state, while currentState and the reset counter are.
    template <typename IO, typename C>
    void LinearMovementFields(IO& io, C& c)
    {
        Field(io, "timeBeforeReset", c.timeBeforeReset);
        Field(io, "timeBeforeResetCounter", c.timeBeforeResetCounter);
        Field(io, "currDistance", c.currDistance);
        // The JSON key has a leading underscore, while the reflected name of the same member is
        // "triggerDistance". The two names are independent, and changing this one would stop
        // existing data from matching.
        Field(io, "_triggerDistance", c._triggerDistance);
        Field(io, "_speed", c._speed);
        Field(io, "_originalPosition", c._originalPosition);
        Field(io, "_endPosition", c._endPosition);
        Field(io, "isAwake", c.isAwake);
        Field(io, "isFlipOnReturn", c.isFlipOnReturn);
        Field(io, "isJumpBack", c.isJumpBack);
        Field(io, "isAutoReturn", c.isAutoReturn);
        Field(io, "isLoop", c.isLoop);
        Field(io, "isCrushingPlayer", c.isCrushingPlayer);
        Field(io, "currentState", c.currentState);
    }

    // Settings, timers and contact flags are all stored, so a switch saved in the middle of a
    // countdown carries on from the same counter values instead of starting over.
    template <typename IO, typename C>
    void TriggerSwitchFields(IO& io, C& c)
    {
        Field(io, "currentState", c.currentState);
        // Stored together with currentState, so a difference between the two is kept across a save
        // as well.
        Field(io, "previousState", c.previousState);
        Field(io, "triggerType", c.triggerType);
        Field(io, "toggleBackMode", c.toggleBackMode);
        Field(io, "toggleBackTimeCounter", c.toggleBackTimeCounter);
        Field(io, "_toggleBackDelayTime", c._toggleBackDelayTime);
        Field(io, "cooldownTimeCounter", c.cooldownTimeCounter);
        Field(io, "_cooldownTime", c._cooldownTime);
        Field(io, "_triggerDelayTime", c._triggerDelayTime);
        Field(io, "triggerDelayTimeCounter", c.triggerDelayTimeCounter);
        Field(io, "isTriggered", c.isTriggered);
        Field(io, "entityName", c.entityName);
        Field(io, "entityID", c.entityID);
        Field(io, "_isWaitCooldown", c._isWaitCooldown);
        Field(io, "isContactedByTriggerEntity", c.isContactedByTriggerEntity);
        Field(io, "prev_isContactedByTriggerEntity", c.prev_isContactedByTriggerEntity);
        // This handle goes through PlainHandle, whereas entityID above goes through Field. The two
        // must not be swapped, because this number is meant to stay exactly as it was read.
        PlainHandle(io, "contactedTriggerEntityID", c.contactedTriggerEntityID);
        Field(io, "_isOneTimeUse", c._isOneTimeUse);
        Field(io, "isNoMoreUse", c.isNoMoreUse);
        Field(io, "_isLockPlayerMovement", c._isLockPlayerMovement);
        Field(io, "isActive", c.isActive);
    }

    // The whole of the component's data is listed here; it has no run-time fields that are left
    // out.
    template <typename IO, typename C>
    void AttachFields(IO& io, C& c)
    {
        Field(io, "_attachedEntityID", c._attachedEntityID);
        Field(io, "_offset", c._offset);
        Field(io, "_directionModifier", c._directionModifier);
        Field(io, "_attachMode", c._attachMode);
        Field(io, "_isRelativeDirection", c._isRelativeDirection);
    }

    // isEnteringDefense and isLeavingDefense are in neither this list nor the reflection.
    // _maxSpeed is stored here but not reflected, so it can be set from JSON but not looked up by
    // name through RTTR.
    template <typename IO, typename C>
    void CritterFields(IO& io, C& c)
    {
        Field(io, "stateChangeCooldown", c.stateChangeCooldown);
        Field(io, "speed", c.speed);
        Field(io, "_maxSpeed", c._maxSpeed);
        Field(io, "currentState", c.currentState);
        Field(io, "movementType", c.movementType);
        Field(io, "walkTimeCounter", c.walkTimeCounter);
        Field(io, "idleTimeCounter", c.idleTimeCounter);
        Field(io, "_walkTimeMin", c._walkTimeMin);
        Field(io, "_walkTimeMax", c._walkTimeMax);
        Field(io, "_idleTimeMin", c._idleTimeMin);
        Field(io, "_idleTimeMax", c._idleTimeMax);
        Field(io, "defenseTimeCounter", c.defenseTimeCounter);
        Field(io, "_defenseTime", c._defenseTime);
    }
}

// Each line ties a component to its field list. The lists sit in the unnamed namespace above, so
// these lines have to stay in this source file and below the templates they name.
GAMEPLAY_COMPONENT_JSON(cBouncyAttribute, BouncyFields)
GAMEPLAY_COMPONENT_JSON(cCrumblingAttribute, CrumblingFields)
GAMEPLAY_COMPONENT_JSON(cLinearMovementAttribute, LinearMovementFields)
GAMEPLAY_COMPONENT_JSON(cTriggerSwitch, TriggerSwitchFields)
GAMEPLAY_COMPONENT_JSON(cAttachAttribute, AttachFields)
// A marker: saved as an empty object, nothing read.
COMPONENT_JSON_EMPTY(cAITrigger)
GAMEPLAY_COMPONENT_JSON(cCritterAI, CritterFields)

COMPONENT_STORAGE_INSTANCES(cBouncyAttribute);
// The components named in this group are the same seven that the header passes to
// DECLARE_COMPONENT. A new component needs a line in both places.
COMPONENT_STORAGE_INSTANCES(cCrumblingAttribute);
COMPONENT_STORAGE_INSTANCES(cLinearMovementAttribute);
COMPONENT_STORAGE_INSTANCES(cTriggerSwitch);
COMPONENT_STORAGE_INSTANCES(cAttachAttribute);
COMPONENT_STORAGE_INSTANCES(cAITrigger);
COMPONENT_STORAGE_INSTANCES(cCritterAI);

// The counter is tested before it is lowered, so the switch turns OFF on the call after the one
// that brings the counter to zero. With a counter of 1.0 and frames of 0.25 s, four calls leave
// 0.75, 0.5, 0.25 and 0, and the fifth turns it OFF. With the default counter and delay of 0, a
// switch in AUTO_TOGGLE_BACK goes OFF on the first call that finds it ON.
void cTriggerSwitch::UpdateToggleBack()
{
    // In INTERACTION_TOGGLE_BACK and REMAIN_IN_STATE the counter stays frozen, and turning the
    // switch OFF is left to other code.
    if (toggleBackMode != AUTO_TOGGLE_BACK && toggleBackMode != ON_EXIT)
        return;
    // Time spent OFF does not use up the delay: the counter holds its value until the switch is ON
    // again.
    if (currentState != ON)
        return;
    // On exit, the counter keeps falling while the triggering entity still touches the switch.
    const bool mayTurnOff = toggleBackMode == AUTO_TOGGLE_BACK || !prev_isContactedByTriggerEntity;
    // Both conditions are needed. In ON_EXIT the delay runs from the moment the switch is ON, not
    // from the moment of leaving: with a delay of 1 s and a contact of 3 s the counter is near -2,
    // and the switch goes OFF on the first call that finds the contact flag cleared. If contact
    // ends after 0.4 s, the remaining 0.6 s still has to pass.
    if (toggleBackTimeCounter <= 0.0f && mayTurnOff)
    {
        // Reloaded on the way OFF rather than on the way ON, so the next activation finds the full
        // delay already in place.
        toggleBackTimeCounter = _toggleBackDelayTime;
        // previousState is not touched, so comparing it with currentState can still reveal the
        // change made here.
        currentState = OFF;
        // Leaving here keeps this frame's time from being taken off the counter that was just
        // reloaded.
        return;
    }
    // The counter may pass below zero, which is why the test above uses <= rather than equality:
    // 0.1 minus a frame of 0.3 gives -0.2 and still counts as expired.
    toggleBackTimeCounter -= FrameTimer::GetDeltaTime();
}

// RTTR runs this block during static initialization, before main. R makes a property hand out a
// reference wrapper, so whoever gets the value can edit the member in place; properties without R,
// which include most of the enums, are read as copies and have to be written back through
// set_value. LinearMovementAttribute registers currentState both ways, under "currentState" with R
// and under "LinearMovementState" without it. The strings are the lookup names, so renaming one
// breaks code that looks it up, even though the member itself is unchanged.
RTTR_REGISTRATION
{
    using namespace rttr;
    const auto& R = policy::prop::as_reference_wrapper;

    using B = cBouncyAttribute;
    registration::class_<B>("BouncyAttribute Component")
        .property("intensityX", &B::intensityX)(R)
        .property("intensityY", &B::intensityY)(R)
        .property("_feedbackCurrentValue", &B::_feedbackCurrentValue)(R)
        .property("_feedbackIntensity", &B::_feedbackIntensity)(R)
        .property("_feedbackIncrement", &B::_feedbackIncrement)(R)
        .property("feedbackTimeCounter", &B::feedbackTimeCounter)(R)
        .property("_feedbackTime", &B::_feedbackTime)(R)
        .property("_stunTime", &B::_stunTime)(R)
        .property("isHit", &B::isHit)(R);

    registration::enumeration<CrumbleState>("CrumbleState")(value("CRUMBLING", CRUMBLING), value("CRUMBLED", CRUMBLED),
                                                            value("NORMAL", CRUMBLE_NORMAL));
    registration::enumeration<CrumbleMode>("CrumbleMode")(value("LEFT_PUFF_ACTIVATED", LEFT_PUFF_ACTIVATED),
                                                          value("RIGHT_PUFF_ACTIVATED", RIGHT_PUFF_ACTIVATED),
                                                          value("PLAYER_CONTACT_ACTIVATED", PLAYER_CONTACT_ACTIVATED));
    using K = cCrumblingAttribute;
    registration::class_<K>("CrumblingAttribute Component")
        .property("crumblingTimeCounter", &K::crumblingTimeCounter)(R)
        .property("crumblingRateCounter", &K::crumblingRateCounter)(R)
        .property("crumblingCoolDownTimeCounter", &K::crumblingCoolDownTimeCounter)(R)
        .property("_crumblingRate", &K::_crumblingRate)(R)
        .property("_crumblingTime", &K::_crumblingTime)(R)
        .property("_crumblingCooldownTime", &K::_crumblingCooldownTime)(R)
        .property("_crumblingIntensity", &K::_crumblingIntensity)(R)
        .property("_originalPosition", &K::_originalPosition)(R)
        .property("crumbleMode", &K::crumbleMode)
        .property("currentState", &K::currentState)
        .property("isOneTimeUse", &K::isOneTimeUse)(R)
        .property("isNoMoreUse", &K::isNoMoreUse)(R)
        .method("Set_crumblingIntensity", &K::Set_crumblingIntensity);

    registration::enumeration<LinearMovementState>("LinearMovementState")(
        value("ORIGINAL_POS", ORIGINAL_POS), value("TRAVELLING_TO_END", TRAVELLING_TO_END),
        value("TRAVELLING_TO_START", TRAVELLING_TO_START), value("END_POS", END_POS),
        value("PAUSE_TRAVEL", PAUSE_TRAVEL));
    using L = cLinearMovementAttribute;
    registration::class_<L>("LinearMovementAttribute Component")
        .property("timeBeforeReset", &L::timeBeforeReset)(R)
        .property("timeBeforeResetCounter", &L::timeBeforeResetCounter)(R)
        .property("triggerDistance", &L::_triggerDistance)(R)
        .property("currDistance", &L::currDistance)(R)
        .property("_speed", &L::_speed)(R)
        .property("_originalPosition", &L::_originalPosition)(R)
        .property("_endPosition", &L::_endPosition)(R)
        .property("currentState", &L::currentState)(R)
        .property("isAwake", &L::isAwake)(R)
        .property("isAutoReturn", &L::isAutoReturn)(R)
        .property("isJumpBack", &L::isJumpBack)(R)
        .property("isFlipOnReturn", &L::isFlipOnReturn)(R)
        .property("isLoop", &L::isLoop)(R)
        .property("currentDirection", &L::currentDirection)(R)
        .property("LinearMovementState", &L::currentState)
        .property("isCrushingPlayer", &L::isCrushingPlayer)(R)
        .method("Set_originalPosition", &L::Set_originalPosition)
        .method("Set_endPosition", &L::Set_endPosition);

    registration::enumeration<TriggerState>("TriggerState")(value("OFF", OFF), value("ON", ON));
    registration::enumeration<TriggerType>("TriggerType")(value("BY_ENTITY_ID", BY_ENTITY_ID),
                                                          value("BY_ENTITY_NAME", BY_ENTITY_NAME));
    registration::enumeration<ToggleBackMode>("ToggleBackMode")(
        value("AUTO_TOGGLE_BACK", AUTO_TOGGLE_BACK), value("ON_EXIT", ON_EXIT),
        value("INTERACTION_TOGGLE_BACK", INTERACTION_TOGGLE_BACK), value("REMAIN_IN_STATE", REMAIN_IN_STATE));
    using T = cTriggerSwitch;
    registration::class_<T>("TriggerSwitch Component")
        .property("currentState", &T::currentState)
        .property("previousState", &T::previousState)
        .property("triggerType", &T::triggerType)
        .property("toggleBackMode", &T::toggleBackMode)
        .property("toggleBackTimeCounter", &T::toggleBackTimeCounter)(R)
        .property("_toggleBackDelayTime", &T::_toggleBackDelayTime)(R)
        .property("cooldownTimeCounter", &T::cooldownTimeCounter)(R)
        .property("_cooldownTime", &T::_cooldownTime)(R)
        .property("_triggerDelayTime", &T::_triggerDelayTime)(R)
        .property("triggerDelayTimeCounter", &T::triggerDelayTimeCounter)(R)
        .property("isTriggered", &T::isTriggered)(R)
        .property("entityName", &T::entityName)
        .property("entityID", &T::entityID)
        .property("isContactedByTriggerEntity", &T::isContactedByTriggerEntity)(R)
        .property("prev_isContactedByTriggerEntity", &T::prev_isContactedByTriggerEntity)(R)
        .property("contactedTriggerEntityID", &T::contactedTriggerEntityID)(R)
        .property("_isWaitCooldown", &T::_isWaitCooldown)(R)
        .property("_isOneTimeUse", &T::_isOneTimeUse)(R)
        .property("_isLockPlayerMovement", &T::_isLockPlayerMovement)(R)
        .property("isNoMoreUse", &T::isNoMoreUse)(R)
        .property("isActive", &T::isActive)(R);

    registration::enumeration<AttachMode>("AttachMode")(value("ATTACHED_FROM", ATTACHED_FROM),
                                                        value("ATTACHED_TO", ATTACHED_TO));
    using A = cAttachAttribute;
    registration::class_<A>("AttachAttribute Component")
        .property("_attachedEntityID", &A::_attachedEntityID)
        .property("_offset", &A::_offset)(R)
        .property("_directionModifier", &A::_directionModifier)(R)
        .property("_attachMode", &A::_attachMode)
        .property("_isRelativeDirection", &A::_isRelativeDirection)(R)
        .method("Set_offset", &A::Set_offset);

    registration::class_<cAITrigger>("AITrigger Component")
        .constructor(&cAITrigger::CreateShared)
        .property("a", &cAITrigger::a)(R);

    registration::enumeration<CritterAIState>("AIstate")(value("MOVING_LEFT", MOVING_LEFT),
                                                         value("MOVING_RIGHT", MOVING_RIGHT),
                                                         value("MOVING_IDLE", MOVING_IDLE), value("DEFENSIVE", DEFENSIVE));
    registration::enumeration<CritterAIMovementType>("MovementType")(value("LEFT_RIGHT", LEFT_RIGHT),
                                                                     value("UP_DOWN", UP_DOWN));
    using C = cCritterAI;
    registration::class_<C>("Critter AI Component")
        .property("stateChangeCooldown", &C::stateChangeCooldown)(R)
        .property("speed", &C::speed)(R)
        .property("currentState", &C::currentState)
        .property("movementType", &C::movementType)
        .property("walkTimeCounter", &C::walkTimeCounter)(R)
        .property("idleTimeCounter", &C::idleTimeCounter)(R)
        .property("_walkTimeMin", &C::_walkTimeMin)(R)
        .property("_walkTimeMax", &C::_walkTimeMax)(R)
        .property("_idleTimeMin", &C::_idleTimeMin)(R)
        .property("_idleTimeMax", &C::_idleTimeMax)(R)
        .property("defenseTimeCounter", &C::defenseTimeCounter)(R)
        .property("_defenseTime", &C::_defenseTime)(R);
}
