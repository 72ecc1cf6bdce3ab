#pragma once
// The scripts that react to a cTriggerSwitch (read by the conventions of SwitchRules.h): fades
// of texts and sprites, sounds, animations, the global light blend, waking a platform, light
// puffs fleeing the player, interactable highlights, stunning zones and the stamina gate.

#include "GameComponents/Graphics/cGlobalLight.h"
#include "Scripting/KVR_Behaviour.h"

#include <cstdint>
#include <string>

class cAnimation;
class cAnimationAttribute;
class cAttachAttribute;
class cAudioSource;
class cCollider;
class cConditions;
class cFadeEffect;
class cGlobalLightTrigger;
class cLabel;
class cLightPuffs;
class cLightTrigger;
class cLinearMovementAttribute;
class cSprite;
class cStamina;
class cTransform;
class cTriggerSwitch;

class TriggerTextScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cTriggerSwitch* _switch = nullptr;
    cLabel* _label = nullptr;
    cFadeEffect* _fade = nullptr;
};

class TriggerSpriteScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cTriggerSwitch* _switch = nullptr;
    cSprite* _sprite = nullptr;
    cFadeEffect* _fade = nullptr;
};

// Shows its own label's text on the label of the entity its cAttachAttribute names.
class TriggerPlayerTextScript : public KVR_Behaviour
{
public:
    void Start() override;
    void FixedUpdate() override;

private:
    Entity _target = 0;
    cTriggerSwitch* _switch = nullptr;
    cLabel* _source = nullptr;
    cLabel* _targetLabel = nullptr;
    cFadeEffect* _targetFade = nullptr;
};

class TriggerAudioScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cTriggerSwitch* _switch = nullptr;
    cAudioSource* _audio = nullptr;
};

class TriggerAnimationScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    Entity _switchEntity = 0;
    cTriggerSwitch* _switch = nullptr;
    cAnimation* _animation = nullptr;
    cSprite* _sprite = nullptr;
};

// Plays its clip on the switch's entityID (the player) and, for a one-shot clip, puts the
// target's previous look back once the clip has finished, unless another trigger took over.
class PlayerAnimTrigger : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cTriggerSwitch* _switch = nullptr;
    cAnimationAttribute* _attribute = nullptr;
    Entity _target = 0;
    std::string _savedTexture;
    std::string _savedSpriteMeta;
    std::string _savedClip;
    bool _savedLoop = false;
    bool _restorePending = false;
    std::uint64_t _serial = 0;
};

class GlobalLightingTriggerScript : public KVR_Behaviour
{
public:
    void Start() override;
    void FixedUpdate() override;

    cGlobalLight _startLight; // the light a blend starts from

private:
    cTriggerSwitch* _switch = nullptr;
    cGlobalLightTrigger* _trigger = nullptr;
    Entity _lightEntity = 0;
    std::uint64_t _serial = 0;
};

// Wakes its own platform on the edge of the attached entity's switch; at the end it removes it.
class TriggerLinearMovementScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cLinearMovementAttribute* _movement = nullptr;
    cTriggerSwitch* _switch = nullptr;
};

class PreventMovementTriggerScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cCollider* _collider = nullptr;
    cTriggerSwitch* _switch = nullptr;
};

class ConditionStaminaTriggerScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cTriggerSwitch* _switch = nullptr;
    cConditions* _conditions = nullptr;
    Entity _target = 0;
};

class InteractableHighlightScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cLightTrigger* _light = nullptr;
    cTriggerSwitch* _switch = nullptr;
    cSprite* _sprite = nullptr;
    cCollider* _collider = nullptr;
};

class InteractablesLightPuffsScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;

private:
    cTriggerSwitch* _switch = nullptr;
    cLightPuffs* _puffs = nullptr;
};
