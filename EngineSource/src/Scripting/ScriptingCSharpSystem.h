#pragma once
// The system of managed scripts. No managed script is run: it declares no signature (so every
// entity whose signature changes joins its set) and leaves the world unchanged.

#include "Architecture/ECS/System.h"

class ScriptingCSharpSystem : public System
{
public:
    void Init() override {}
    // Does no work on entities.
    void Update() override {}
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    float interval = 5.0f; // seconds
    float elapsedTime = 0.0f;
};
