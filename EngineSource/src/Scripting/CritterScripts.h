#pragma once
// Critter AI and the village characters.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Scripting/KVR_Behaviour.h"

#include <cstdint>
#include <string>

class CritterAIScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void FixedUpdate() override {}

    cAnimation _animation; // embedded animation record
    cSprite _sprite; // embedded sprite record
};

class ZevScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void FixedUpdate() override {}

    std::string _line = "HOWDY ZUZ !"; // the line shown in its text box
    float _lineDuration = 3.0f; // seconds the line stays shown
};

class NPCVillageAnimScript : public KVR_Behaviour
{
public:
    void Start() override {}
    void Update() override {}
    void End() override {}

    std::int32_t _state = 1; // behaviour state; 1 is walking
    std::int32_t _stateAfterDialogue = 1; // state resumed when a dialogue ends
};
