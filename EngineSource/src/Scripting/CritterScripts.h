#pragma once
// Critter AI and the village characters.
// Registered by name and bound by the operations each class overrides.

#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Architecture/ECS/ECSTypes.h"
#include "Architecture/ECS/GameplayEvents.h"
#include "Math/Vector2D.h"
#include "Scripting/KVR_Behaviour.h"

#include <cstdint>
#include <string>

class cAudioSource;
class cBouncyAttribute;
class cCollider;
class cCritterAI;
class cLinearMovementAttribute;
class cMechanim;
class EventHandlerMap;
class cRigidBody;

// A critter walking to and fro along one axis, resting now and then, and hiding from the
// player it stuns.
class CritterAIScript : public KVR_Behaviour
{
public:
    void Start() override;
    void FixedUpdate() override;

    cAnimation _animation; // the clip before a defence
    cSprite _sprite; // the look before a defence

private:
    void MoveNegative();
    void MovePositive();
    void Stop();
    void SetLook(const char* clip, const char* sheet);
    bool Defend();
    void Walk(bool left);
    void Rest();
    void DefenseStep();

    cCritterAI* _ai = nullptr;
    cCollider* _collider = nullptr;
    cRigidBody* _body = nullptr;
    cBouncyAttribute* _bouncy = nullptr;
    cAnimation* _clip = nullptr;
    cSprite* _look = nullptr;
    cAudioSource* _audio = nullptr;
    std::int32_t _stateBeforeDefense = 0;
};

// A greeting written into the text box "ZevTextBox" while the player touches this entity,
// cleared a while after the last touch.
class ZevScript : public KVR_Behaviour
{
public:
    void Start() override;
    void FixedUpdate() override;

    std::string _line = "HOWDY ZUZ !"; // the line shown in its text box
    float _lineDuration = 3.0f; // seconds the line stays shown

private:
    cCollider* _collider = nullptr;
    Entity _textBox = 0;
    float _timer = 0.0f;
};

// A village character walking to and fro: faces its way, pauses now and then, wanders its
// turning points and holds still while it talks.
class NPCVillageAnimScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;
    void End() override;

    std::int32_t _state = 1; // behaviour state; 1 is walking
    std::int32_t _stateAfterDialogue = 1; // state resumed when a dialogue ends

private:
    bool OnTalkStart(std::int32_t subscriber, Events_Gameplay::OnInitateDialogue* event);
    bool OnTalkReply(std::int32_t subscriber, Events_Gameplay::OnReplyDialogue* event);
    bool OnTalkEnd(std::int32_t subscriber, Events_Gameplay::OnEndDialogue* event);
    void Walking(float dt);
    void Pausing(float dt);
    void StartPause(bool variation);

    cSprite* _look = nullptr;
    cMechanim* _graph = nullptr;
    cLinearMovementAttribute* _movement = nullptr;
    EventHandlerMap* _bus = nullptr;
    float walkTimer = 0.0f;
    float idleVariationTimer = 0.0f;
    MathLib::Vector2D walkTimeRange{3.0f, 4.0f};
    MathLib::Vector2D idleVariationRange{7.0f, 9.0f};
    MathLib::Vector2D pauseTimeRange{1.0f, 2.0f};
    MathLib::Vector2D pathEndsX;
    MathLib::Vector2D pathOffsetRange;
    bool hasIdleTimeParameter = false;
    bool isIdleVariation = false;
    bool savedMirrored = false;
    std::int32_t savedMoveState = 0;
    std::int32_t savedMoveStatePrevious = 0;
};
