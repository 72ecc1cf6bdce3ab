#pragma once
// The scene chain: level manager, loading-screen progress and scene transitions.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "Scripting/KVR_Behaviour.h"

class GameLevelManagerScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class LoadingScreenPercentage : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};

class SceneTransitionTriggerScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
};
