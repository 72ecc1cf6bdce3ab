#pragma once
// Stamina, its experience, lamp plants, moth torches, totems and the level-up effect.
// Registered by name and bound by the operations each class overrides.

#include "Architecture/ECS/GameplayEvents.h"
#include "Scripting/KVR_Behaviour.h"
#include "Scripting/Gameplay/TriggerEffectScripts.h"
#include "Scripting/Gameplay/StaminaScript.h"

#include "Architecture/ECS/ECSTypes.h"
#include "Math/MathLib.h"

#include <cstdint>

class EventHandlerMap;
class cAnimation;
class cAudioSource;
class cCollider;
class cFadeEffect;
class cLabel;
class cLightTrigger;
class cPointLight;
class cSprite;
class cStaminaExpAttribute;
class cTotemAttribute;
class cTriggerSwitch;

// A lamp plant: refills the stamina of a player touching it, dims while it does, relights once
// the player has been away for _replayPause seconds.
class StaminaPlantScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

    float _replayPause = 0.6f; // seconds before the plant's animation plays again during a refill
    float _effectReplayPeriod = 3.5f; // seconds after which the effect entity's animation is replayed

private:
    void Refill(Entity player, const MathLib::Vector3D& normal);

    cTriggerSwitch* _switch = nullptr;
    cCollider* _collider = nullptr;
    cAudioSource* _audio = nullptr;
    cSprite* _sprite = nullptr;
    cAnimation* _animation = nullptr;
    cPointLight* _light = nullptr;
    bool _soundPlayed = false;
    float _savedRadius = 0.0f;
    float _targetRadius = 0.0f;
    float _relightTimer = 0.0f;
    Entity _idleEffect = 0;
    float _idleEffectTimer = 0.0f;
};

class StaminaExpBallScript : public KVR_Behaviour
{
};

// A torch lit once by the thrown light ball; grants its experience to the ball's owner.
class MothTorchScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    void Light(Entity player);

    cTriggerSwitch* _switch = nullptr;
    cCollider* _collider = nullptr;
    cAudioSource* _audio = nullptr;
    cSprite* _sprite = nullptr;
    cAnimation* _animation = nullptr;
    cPointLight* _light = nullptr;
    cStaminaExpAttribute* _exp = nullptr;
    cLightTrigger* _trigger = nullptr;
    bool _idle = false;
};

// A totem answering the use key with a text; levels a player with full experience up once.
class TotemScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    void Use(Entity player);
    void LevelUp(Entity player);

    cTotemAttribute* _totem = nullptr;
    cCollider* _collider = nullptr;
    cLightTrigger* _trigger = nullptr;
    cAudioSource* _audio = nullptr;
    cSprite* _sprite = nullptr;
    cAnimation* _animation = nullptr;
    cLabel* _label = nullptr;
    cFadeEffect* _fade = nullptr;
};

// Four seconds after a level-up: the player is lifted and frozen, "ZuzLevelUpRoom" is moved
// onto it for the middle two seconds, and effects bloom on it.
class LevelUpEffect : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;
    void End() override;

    bool OnLevelUp(std::int32_t subscriber, Events_Gameplay::OnTriggerLevelUpEffect* event);

    Entity _room = 0;   // "ZuzLevelUpRoom", 0 when the level has none
    Entity _player = 0; // the player of the running effect
    float _savedGravity = 1.0f;
    float effectDuration = 4.0f; // seconds
    float effectTimer = 0.0f;    // seconds left
    bool roomPlaced = false;
    bool roomRemoved = false;

private:
    EventHandlerMap* _bus = nullptr;
};
