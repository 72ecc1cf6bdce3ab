#pragma once
// The scripts that turn a cTriggerSwitch ON from what touches their entity: a named entity
// (after an optional delay), a player holding its use input, or a thrown light ball. Each copies
// currentState into previousState once per update and runs the switch's toggle-back rule.

#include "Scripting/KVR_Behaviour.h"

class cCollider;
class cTriggerSwitch;

class ContactTriggerScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cCollider* _collider = nullptr;
    cTriggerSwitch* _switch = nullptr;
};

class InteractionTriggerScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cCollider* _collider = nullptr;
    cTriggerSwitch* _switch = nullptr;
};

class LightPuffTriggerScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cCollider* _collider = nullptr;
    cTriggerSwitch* _switch = nullptr;
};
