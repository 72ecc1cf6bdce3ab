#pragma once
// Stamina, its experience, lamp plants, moth torches, totems and the level-up effect.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "Architecture/ECS/GameplayEvents.h"
#include "Scripting/KVR_Behaviour.h"
#include "Scripting/Gameplay/StaminaScript.h"

#include <cstdint>

class EventHandlerMap;

class StaminaPlantScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}

    float _replayPause = 0.6f; // seconds before the plant's animation plays again during a refill
    float _effectReplayPeriod = 3.5f; // seconds after which the effect entity's animation is replayed
};

class StaminaExpBallScript : public KVR_Behaviour
{
};

class MothTorchScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class TotemScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class ConditionStaminaTriggerScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

// Four seconds after a level-up: the player is lifted and frozen, "ZuzLevelUpRoom" is moved
// onto it for the middle two seconds, and effects bloom on it.
class LevelUpEffect : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;
    void End() override;

    bool OnLevelUp(std::int32_t subscriber, Events_Gameplay::OnTriggerLevelUpEffect* event);

    Entity _room = 0;   // "ZuzLevelUpRoom", 0 when the level has none
    Entity _player = 0; // the player of the running effect
    float _savedGravity = 1.0f;
    float effectDuration = 4.0f; // seconds
    float effectTimer = 0.0f;    // seconds left
    bool roomPlaced = false;
    bool roomRemoved = false;

private:
    EventHandlerMap* _bus = nullptr;
};
