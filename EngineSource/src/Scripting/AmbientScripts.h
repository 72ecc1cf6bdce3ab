#pragma once
// Rooms, attachments, ambience, effect instances and the animator test.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "Scripting/KVR_Behaviour.h"
#include "Scripting/Gameplay/VFXInstanceScript.h"

class RoomScript : public KVR_Behaviour
{
};

class AttachedEntityScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class Ambience_WaterDropletsScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class TestingAnimatorGraph : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};
