#pragma once
// The stamina display: balls, masks, groups, glass and snail.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "Scripting/KVR_Behaviour.h"

class StaminaBallBaseScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class StaminaBallScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class StaminaMaskScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class StaminaGroupFollowScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class StaminaExpVFXScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class StaminaGroupBallFollowScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class StaminaGlassScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class StaminaSnailScript : public KVR_Behaviour
{
public:
    void Update() override {}
};
