#pragma once
// Zones that change what the player can do while it touches them: one holds back the jump,
// one the passive stamina regeneration (both flags are set back each frame by the player's
// own scripts), and the bubble pit captures a player landing on it, stuns it and carries it
// upwards until the use input or a solid collider other than the pit releases it.

#include "Architecture/ECS/ECSTypes.h"
#include "Scripting/KVR_Behaviour.h"

class cCollider;

class PreventJumpTriggerScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cCollider* _collider = nullptr;
};

// Registered as "PreventStaminaRegenScript".
class PreventStaminaRegenTriggerScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cCollider* _collider = nullptr;
};

class BubblePitTileScript : public KVR_Behaviour
{
public:
    // Looks its own collider up every time (there is no Start).
    void Update() override;

    Entity capturedPlayer = 0;
    bool isCaptured = false;
};
