#pragma once
// Dialogue and player-thought triggers.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "Scripting/KVR_Behaviour.h"

class OneWayDialogueTriggerScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class TwoWayDialogueTriggerScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class TriggerDialogueScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class TriggerPlayerThoughtsScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class PlayerThoughtsScript : public KVR_Behaviour
{
public:
    void Start() override {}
};
