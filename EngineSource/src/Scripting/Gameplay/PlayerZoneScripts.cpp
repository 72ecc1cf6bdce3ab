/*
 * Each frame these scripts act on whatever touches their own collider, read from its contactMap.
 * The two trigger scripts fetch the collider in Start and clear one flag on touching entities that
 * have the matching component, so the effect lasts only while something keeps clearing it. The
 * bubble pit keeps state between frames: a landing sets capturedPlayer and isCaptured, later
 * frames hold and lift that player, and a release ends the capture. One Update runs capture, hold
 * and release in that order, so a release overrides the stun written earlier in the same frame.
 */
#include "Scripting/Gameplay/PlayerZoneScripts.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameComponents/Gameplay/cStaminaComponents.h"
#include "WinFramework/InputManager.h"

namespace
{
    // How long a captured player stays stunned unless released first (seconds).
    constexpr float CAPTURE_STUN_SECONDS = 10.0f;
}

void PreventJumpTriggerScript::Start()
{
    _collider = Core::Get().GetComponent<cCollider>(entityID);
}

void PreventJumpTriggerScript::Update()
{
    if (_collider == nullptr)
        return;
    Core& core = Core::Get();
    for (const auto& contact : _collider->contactMap)
        if (cPlayerAttribute* player = core.GetComponent<cPlayerAttribute>(contact.first))
            player->canJump = false;
}

void PreventStaminaRegenTriggerScript::Start()
{
    _collider = Core::Get().GetComponent<cCollider>(entityID);
}

void PreventStaminaRegenTriggerScript::Update()
{
    if (_collider == nullptr)
        return;
    Core& core = Core::Get();
    for (const auto& contact : _collider->contactMap)
        if (cStamina* stamina = core.GetComponent<cStamina>(contact.first))
            stamina->isRegenOn = false;
}

void BubblePitTileScript::Update()
{
    Core& core = Core::Get();
    const cCollider* own = core.GetComponent<cCollider>(entityID);
    if (own != nullptr)
    {
        // The normal points from the player toward the pit: downwards when it lands on top.
        for (const auto& [other, normal] : own->contactMap)
        {
            // A normal of (0, -1) gives 1 and captures, while a touch from the side with y at 0
            // does not.
            if (core.GetComponent<cPlayerAttribute>(other) != nullptr && -normal.y > 0.0f)
            {
                capturedPlayer = other;
                isCaptured = true;
            }
        }
    }
    if (!isCaptured)
        return;

    cPlayerAttribute* attribute = core.GetComponent<cPlayerAttribute>(capturedPlayer);
    const cBubblePitAttribute* pit = core.GetComponent<cBubblePitAttribute>(entityID);
    cRigidBody* body = core.GetComponent<cRigidBody>(capturedPlayer);
    // Checked before the hold and the release, since both write through attribute without testing
    // it again.
    if (attribute == nullptr)
    {
        // The captured entity is gone or no longer a player.
        isCaptured = false;
        capturedPlayer = 0;
        return;
    }
    if (pit != nullptr && body != nullptr)
    {
        attribute->canMove = false;
        // Written again each frame of the capture, so the countdown cannot run out while the pit
        // holds the player.
        attribute->stunTimeCounter = CAPTURE_STUN_SECONDS;
        body->ClearForces();
        body->SetLinearVelocity(MathLib::Vector3D(0.0f, 1.0f, 0.0f) * pit->_intensity);
    }

    // Leaves the velocity as it is. It may run twice in one frame without harm, because it only
    // assigns fixed values.
    const auto release = [&] {
        isCaptured = false;
        attribute->stunTimeCounter = 0.0f;
        attribute->canMove = true;
    };
    const InputManager* input = InputManager::Get();
    if (const cPlayerInput* keys = core.GetComponent<cPlayerInput>(capturedPlayer); keys != nullptr && input != nullptr)
    {
        if (input->IsKeyHeld(keys->KEY_USE) || input->IsControllerButtonHeld(keys->KEY_USE2))
            release();
    }
    if (const cCollider* playerCollider = core.GetComponent<cCollider>(capturedPlayer))
    {
        for (const auto& contact : playerCollider->contactMap)
        {
            // The player touches the pit when it lands, so a solid pit would otherwise release it
            // at once.
            if (contact.first == entityID)
                continue;
            const cCollider* other = core.GetComponent<cCollider>(contact.first);
            if (other != nullptr && !other->isTrigger)
                release();
        }
    }
}
