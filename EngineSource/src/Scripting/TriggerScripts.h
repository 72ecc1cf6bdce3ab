#pragma once
// Contact, interaction and effect triggers, collectables and puzzles.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "GameComponents/Graphics/cGlobalLight.h"
#include "Scripting/KVR_Behaviour.h"
#include "Scripting/Gameplay/PlayerZoneScripts.h"

class ContactTriggerScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class InteractionTriggerScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class TriggerTextScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class TriggerSpriteScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class TriggerAudioScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class TriggerAnimationScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class PlayerAnimTrigger : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class LightPuffTriggerScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class GlobalLightingTriggerScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void FixedUpdate() override {}

    cGlobalLight _startLight; // the light a blend starts from
};

class TriggerLinearMovementScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class TriggerPlayerTextScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void FixedUpdate() override {}
};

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

class PreventMovementTriggerScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class InteractableHighlightScript : public KVR_Behaviour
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

class InteractablesLightPuffsScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};
