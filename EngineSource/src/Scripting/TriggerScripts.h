#pragma once
// Contact, interaction and effect triggers, collectables and puzzles.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "GameComponents/Graphics/cGlobalLight.h"
#include "Scripting/KVR_Behaviour.h"
#include "Scripting/Gameplay/TriggerEffectScripts.h"
#include "Scripting/Gameplay/TriggerSwitchScripts.h"
#include "Scripting/Gameplay/PlayerZoneScripts.h"

class RockActivationScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class CollectablesItemScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class AirOrbsPuzzleScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

