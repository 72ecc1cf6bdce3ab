/*
 * Turns a cTriggerSwitch ON when the collider's contact map holds the right visitor: a matching
 * entity, a player holding a use input, or a thrown light ball. The three updates share one order:
 * save the old state and contact flag, run the toggle-back, leave if a one-time switch is spent or
 * the cooldown holds, then scan the contacts and reload the counters on a hit. The contact driver
 * also runs a delay, so there the hit and the change to ON fall in different updates. Progress is
 * kept in the switch component; the scripts themselves hold just component pointers.
 */
#include "Scripting/Gameplay/TriggerSwitchScripts.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Gameplay/cLightComponents.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "WinFramework/FrameTimer.h"
#include "WinFramework/InputManager.h"

namespace
{
    // A delay counter below this has run out, so a tiny remainder left by repeated subtraction
    // costs no further update.
    constexpr float EPSILON = 1.1920929e-7f;
    // The light driver counts its cooldown in fixed steps whatever the frame time.
    constexpr float FIXED_STEP = 1.0f / 60.0f;

    // The start of every driver update: the edge the consumers read, then the toggle-back.
    void BeginUpdate(cTriggerSwitch& s)
    {
        // Copied before the toggle-back, so a change made there or later in this update shows as
        // previousState != currentState until the next update.
        s.previousState = s.currentState;
        s.prev_isContactedByTriggerEntity = s.isContactedByTriggerEntity;
        s.isContactedByTriggerEntity = false;
        s.UpdateToggleBack();
    }

    // True when the cooldown holds the switch this update (the counter is then counted down).
    bool CooldownHolds(cTriggerSwitch& s, float step)
    {
        // A state that changed earlier in this update lifts the hold even with time left. A
        // cooldown of zero fails the last test and holds nothing.
        if (!s._isWaitCooldown || s.previousState != s.currentState || !(s.cooldownTimeCounter > 0.0f))
            return false;
        s.cooldownTimeCounter -= step;
        return true;
    }

    // Runs again on every update with a hit, so both times count from the latest hit, not from the
    // first.
    void ReloadCounters(cTriggerSwitch& s)
    {
        s.toggleBackTimeCounter = s._toggleBackDelayTime;
        s.cooldownTimeCounter = s._cooldownTime;
    }

    bool Matches(const cTriggerSwitch& s, Entity other)
    {
        switch (s.triggerType)
        {
        case BY_ENTITY_NAME:
        {
            // An entity without a cEntityInfo cannot match by name.
            const cEntityInfo* info = Core::Get().GetComponent<cEntityInfo>(other);
            return info != nullptr && info->entityName == s.entityName;
        }
        case BY_ENTITY_ID:
            return other == s.entityID.handleID;
        default:
            return false;
        }
    }
}

void ContactTriggerScript::Start()
{
    Core& core = Core::Get();
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    _collider = core.GetComponent<cCollider>(entityID);
    if (_collider != nullptr)
        _collider->isTrigger = true;
}

void ContactTriggerScript::Update()
{
    // The switch may be missing when Start runs, so the lookup is repeated until it succeeds.
    if (_switch == nullptr)
        _switch = Core::Get().GetComponent<cTriggerSwitch>(entityID);
    // Leaving before BeginUpdate freezes an inactive switch whole: its saved state, contact flags
    // and counters stay as they were.
    if (_switch == nullptr || !_switch->isActive)
        return;
    cTriggerSwitch& s = *_switch;
    const float dt = FrameTimer::GetDeltaTime();
    BeginUpdate(s);

    if (s.isTriggered)
    {
        // The test comes before the subtraction: a delay of 0.5 with a dt of 0.25 is set on
        // contact, falls to 0.25 and 0 in the next two updates and gives ON in the third. A delay
        // of 0 gives ON one update after the contact.
        if (s.triggerDelayTimeCounter < EPSILON)
        {
            s.currentState = ON;
            s.isTriggered = false;
        }
        else
            s.triggerDelayTimeCounter -= dt;
    }
    // This must follow the delay step: isNoMoreUse is already set at the contact, so an earlier
    // return would keep a one-time switch from ever reaching ON.
    if ((s._isOneTimeUse && s.isNoMoreUse) || s.isTriggered)
        return;
    // The cooldown is asked first, so it counts down even without a collider.
    if (CooldownHolds(s, dt) || _collider == nullptr)
        return;

    for (const auto& contact : _collider->contactMap)
    {
        if (!Matches(s, contact.first))
            continue;
        // A contact already seen in the previous update starts no new delay; it just refreshes the
        // counters below.
        if (!s.prev_isContactedByTriggerEntity)
        {
            s.isTriggered = true;
            s.triggerDelayTimeCounter = s._triggerDelayTime;
        }
        s.isContactedByTriggerEntity = true;
        ReloadCounters(s);
        s.isNoMoreUse = true;
        break;
    }
}

void InteractionTriggerScript::Start()
{
    Core& core = Core::Get();
    _collider = core.GetComponent<cCollider>(entityID);
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
}

void InteractionTriggerScript::Update()
{
    if (_switch == nullptr || !_switch->isActive)
        return;
    cTriggerSwitch& s = *_switch;
    BeginUpdate(s);
    if (s._isOneTimeUse && s.isNoMoreUse)
        return;
    if (CooldownHolds(s, FrameTimer::GetDeltaTime()) || _collider == nullptr)
        return;

    Core& core = Core::Get();
    const InputManager* input = InputManager::Get();
    for (const auto& contact : _collider->contactMap)
    {
        const cPlayerInput* keys = core.GetComponent<cPlayerInput>(contact.first);
        if (keys == nullptr)
            continue;
        // Marked before the input is tested, so a player standing here without pressing anything
        // still counts as contact.
        s.isContactedByTriggerEntity = true;
        // Held, not just pressed: the switch is set ON and its counters reloaded in each scan
        // while the input stays down.
        if (input != nullptr && (input->IsKeyHeld(keys->KEY_USE) || input->IsControllerButtonHeld(keys->KEY_USE2)))
        {
            s.currentState = ON;
            ReloadCounters(s);
            s.isNoMoreUse = true;
            break;
        }
    }
}

void LightPuffTriggerScript::Start()
{
    Core& core = Core::Get();
    _collider = core.GetComponent<cCollider>(entityID);
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    if (_collider != nullptr)
        _collider->isTrigger = true;
}

void LightPuffTriggerScript::Update()
{
    if (_switch == nullptr)
        return;
    cTriggerSwitch& s = *_switch;
    BeginUpdate(s);
    if (s._isOneTimeUse && s.isNoMoreUse)
        return;
    // With FIXED_STEP a cooldown of 1 second lasts about 60 updates at whatever rate they come.
    if (CooldownHolds(s, FIXED_STEP) || _collider == nullptr)
        return;

    Core& core = Core::Get();
    for (const auto& contact : _collider->contactMap)
    {
        const cLightBall* ball = core.GetComponent<cLightBall>(contact.first);
        // A ball in another state is passed over, and the scan goes on to the remaining contacts.
        if (ball == nullptr || ball->currentState != THROWN)
            continue;
        s.currentState = ON;
        s.isContactedByTriggerEntity = true;
        ReloadCounters(s);
        s.isNoMoreUse = true;
        break;
    }
}
