#pragma once
// Sprite, cloud, bounce, parent-follow, text-fade and transition visuals.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "Scripting/KVR_Behaviour.h"

class SpriteScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class CloudScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class BounceScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class ParentScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class LampText : public KVR_Behaviour
{
public:
    void Update() override {}
};

class LightText : public KVR_Behaviour
{
public:
    void Update() override {}
};

class LoreText : public KVR_Behaviour
{
public:
    void Update() override {}
};

class TransitionScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};
