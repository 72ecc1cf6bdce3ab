#pragma once
// Stamina, its experience, lamp plants, moth torches, totems and the level-up effect.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "Scripting/KVR_Behaviour.h"
#include "Scripting/Gameplay/TriggerEffectScripts.h"
#include "Scripting/Gameplay/StaminaScript.h"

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

class LevelUpEffect : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
    void End() override {}
};
