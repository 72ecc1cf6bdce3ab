#pragma once
// The level scripts of the village, the episode, the cave column and the ending.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "Scripting/KVR_Behaviour.h"

class VillageLevelScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class EpisodeLevelScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}

    bool _isSetUp = true; // level set-up complete; Update does nothing while false
    float _debugKeyCooldown = 1.0f; // seconds, of the Ctrl+M developer key
};

class CaveColumnLevelScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}

    bool _isSetUp = true; // level set-up complete; Update does nothing while false
};

class EndingLevelScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};
