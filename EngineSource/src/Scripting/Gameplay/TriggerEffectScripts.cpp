/*
 * Turns switch changes into effects on labels, sprites, sounds, animations, the global light,
 * moving entities and stunned players. Start looks up the components and keeps them, so it has to
 * run before Update or FixedUpdate, which then read the switch. One-shot effects fire on
 * RisingEdge, while fades, light blends and puffs carry on over later calls. The stamina condition
 * works the other way round and writes to its switch. Two file-wide ActiveTrigger records let the
 * latest trigger take the animation or the light from an earlier one, which then stops writing to
 * it.
 */
#include "Scripting/Gameplay/TriggerEffectScripts.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cAnimationAttribute.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cLevelComponents.h"
#include "GameComponents/Gameplay/cLightComponents.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameComponents/Gameplay/cStaminaComponents.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Scripting/Gameplay/SwitchRules.h"

#include <cmath>
#include <limits>
#include <map>

namespace
{
    constexpr float FIXED_STEP = 1.0f / 60.0f;

    // Clip and sheet names of an animation attribute count only when longer than this.
    constexpr std::size_t SHORTEST_USED_NAME = 5;
    // A name of exactly five characters counts: "Run_1" is used, while "Idle" and an empty name
    // are ignored.
    bool Used(const std::string& name) { return name.size() >= SHORTEST_USED_NAME; }

    // The trigger that last took over a shared target, per world: ids are reused from scene to
    // scene, so the owner is told by a serial no script instance shares.
    class ActiveTrigger
    {
    public:
        // Counting starts at 1, so 0 is not handed out to a script.
        static std::uint64_t NewSerial()
        {
            static std::uint64_t next = 0;
            return ++next;
        }
        void Take(const World* world, std::uint64_t serial) { _owners[world] = serial; }
        // In a world where nobody has taken the target, this and IsTakenByOther both return false,
        // so one is not the negation of the other. Restoring an animation demands proven
        // ownership, while a light blend is stopped just by a rival.
        bool IsOwner(const World* world, std::uint64_t serial) const
        {
            const auto found = _owners.find(world);
            return found != _owners.end() && found->second == serial;
        }
        bool IsTakenByOther(const World* world, std::uint64_t serial) const
        {
            const auto found = _owners.find(world);
            return found != _owners.end() && found->second != serial;
        }

    private:
        // Worlds serve purely as keys here: the pointers are compared but not dereferenced.
        std::map<const World*, std::uint64_t> _owners;
    };
    // Kept apart from the lighting record, so that starting a player animation does not stop a
    // running light blend.
    ActiveTrigger activePlayerAnimation;
    ActiveTrigger activeLighting;

    // The fade level a trigger starts from: hidden for a fade-in, shown for a fade-out.
    template <typename Shown>
    void ApplyStartLevel(Shown* shown, const cFadeEffect* fade)
    {
        // Null arguments are accepted, which lets the Start methods pass their lookups straight
        // in. A fade type other than the two below leaves the level as it is.
        if (shown == nullptr || fade == nullptr)
            return;
        if (fade->fadeEffectType == FADE_IN)
            shown->SetFadeLevel(0.0f);
        else if (fade->fadeEffectType == FADE_OUT)
            shown->SetFadeLevel(1.0f);
    }

    // The factor is not limited here, so the caller must keep it between 0 and 1. From 2 to 6 with
    // t = 0.25 a component becomes 3.
    MathLib::Vector4D Lerp(const MathLib::Vector4D& a, const MathLib::Vector4D& b, float t)
    {
        return MathLib::Vector4D(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                                 a.w + (b.w - a.w) * t);
    }
}

void TriggerTextScript::Start()
{
    Core& core = Core::Get();
    // The switch may belong to the attached entity, but the label and the fade settings come from
    // the script's own entity.
    _switch = core.GetComponent<cTriggerSwitch>(SwitchEntity(entityID));
    _label = core.GetComponent<cLabel>(entityID);
    _fade = core.GetComponent<cFadeEffect>(entityID);
    ApplyStartLevel(_label, _fade);
}

void TriggerTextScript::Update()
{
    UpdateLabelFadeEffect(_label, _fade, _switch);
}

void TriggerSpriteScript::Start()
{
    Core& core = Core::Get();
    _switch = core.GetComponent<cTriggerSwitch>(SwitchEntity(entityID));
    _sprite = core.GetComponent<cSprite>(entityID);
    _fade = core.GetComponent<cFadeEffect>(entityID);
    ApplyStartLevel(_sprite, _fade);
}

void TriggerSpriteScript::Update()
{
    UpdateSpriteFadeEffect(_sprite, _fade, _switch);
}

void TriggerPlayerTextScript::Start()
{
    Core& core = Core::Get();
    const cAttachAttribute* attach = core.GetComponent<cAttachAttribute>(entityID);
    // Here the attachment names the entity that shows the text, not the one with the switch. The
    // switch and the source label are read from the script's own entity, and 0 stands for no
    // target.
    _target = attach != nullptr ? attach->_attachedEntityID.handleID : 0;
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    _source = core.GetComponent<cLabel>(entityID);
    if (_target != 0)
        ApplyStartLevel(core.GetComponent<cLabel>(_target), core.GetComponent<cFadeEffect>(_target));
}

void TriggerPlayerTextScript::FixedUpdate()
{
    if (_target == 0 || _switch == nullptr)
        return;
    // The target is another entity: looked up every step, so a removed one is never touched.
    Core& core = Core::Get();
    cLabel* label = core.GetComponent<cLabel>(_target);
    if (label == nullptr)
        return;
    // The text is copied before the fade is updated, so the fade call in the same step already
    // works on the new wording.
    if (RisingEdge(*_switch) && _source != nullptr)
        label->SetText(_source->Text);
    UpdateLabelFadeEffect(label, core.GetComponent<cFadeEffect>(_target), _switch);
}

void TriggerAudioScript::Start()
{
    Core& core = Core::Get();
    _switch = core.GetComponent<cTriggerSwitch>(SwitchEntity(entityID));
    _audio = core.GetComponent<cAudioSource>(entityID);
}

void TriggerAudioScript::Update()
{
    // Reacting to the edge rather than to the ON state keeps the sound from being started again on
    // each frame the switch stays ON. Turning the switch OFF does not stop it here.
    if (_switch != nullptr && _audio != nullptr && RisingEdge(*_switch))
        _audio->SetisPlaying(true);
}

void TriggerAnimationScript::Start()
{
    Core& core = Core::Get();
    // The id is kept as well as the pointer, because Update reads the animation attribute from the
    // switch's entity.
    _switchEntity = SwitchEntity(entityID);
    _switch = core.GetComponent<cTriggerSwitch>(_switchEntity);
    _animation = core.GetComponent<cAnimation>(entityID);
    _sprite = core.GetComponent<cSprite>(entityID);
    // Holds the animation at its first frame until the switch fires.
    if (_animation != nullptr)
    {
        _animation->playAnimationFlag = false;
        _animation->SetFrameCounter(0);
        _animation->SetCurrentAnimationDuration(0.0f);
    }
}

void TriggerAnimationScript::Update()
{
    if (_switch == nullptr || _animation == nullptr || !RisingEdge(*_switch))
        return;
    // Rewinds and selects the entity's own clip and sheet first. They remain in use where the
    // switch's entity has no attribute, or has names too short to count.
    _animation->SetFrameCounter(0);
    _animation->SetCurrentAnimationDuration(0.0f);
    _animation->SetAnimation(_animation->animationDataName);
    if (_sprite != nullptr)
        _sprite->SetSpriteMetaData(_sprite->SpriteMetaName.c_str());
    _animation->playAnimationFlag = true;

    if (const cAnimationAttribute* attribute = Core::Get().GetComponent<cAnimationAttribute>(_switchEntity))
    {
        if (Used(attribute->animationClip))
            _animation->SetAnimation(attribute->animationClip);
        if (Used(attribute->spriteName) && _sprite != nullptr)
            _sprite->SetSpriteMetaData(attribute->spriteName.c_str());
        // Looping is taken from the attribute even when both of its names were ignored.
        _animation->SetLoopAnimationFlag(attribute->looping);
    }
}

void PlayerAnimTrigger::Start()
{
    Core& core = Core::Get();
    _attribute = core.GetComponent<cAnimationAttribute>(entityID);
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    // A fresh serial on each Start means ownership recorded under an earlier serial no longer
    // matches this script.
    _serial = ActiveTrigger::NewSerial();
}

void PlayerAnimTrigger::Update()
{
    Core& core = Core::Get();
    const World* world = GetWorldRunIn();
    if (_switch != nullptr && _attribute != nullptr && RisingEdge(*_switch))
    {
        // The animated entity is the one stored in the switch component, which is separate from
        // the script's own entityID.
        const Entity target = _switch->entityID.handleID;
        cSprite* sprite = core.GetComponent<cSprite>(target);
        cAnimation* animation = core.GetComponent<cAnimation>(target);
        if (sprite != nullptr && animation != nullptr)
        {
            _target = target;
            // The current look has to be saved before the calls below replace it, since these
            // fields are what the restore further down puts back.
            _savedTexture = sprite->TextureName;
            _savedSpriteMeta = sprite->SpriteMetaName;
            _savedClip = animation->animationDataName;
            _savedLoop = animation->Loop;
            // A looping clip asks for no restore; a clip that plays once does.
            if (!_attribute->looping)
                _restorePending = true;
            // Taking ownership stops another trigger's pending restore from overwriting the clip
            // started here.
            activePlayerAnimation.Take(world, _serial);
            if (Used(_attribute->animationClip))
                animation->SetAnimation(_attribute->animationClip);
            if (Used(_attribute->spriteName))
                sprite->SetSpriteMetaData(_attribute->spriteName.c_str());
            animation->SetLoopAnimationFlag(_attribute->looping);
            animation->SetFrameCounter(0);
            animation->SetCurrentAnimationDuration(0.0f);
            animation->playAnimationFlag = true;
            // The restore check below runs in this same Update. A finished flag left over from the
            // previous clip would pass it and undo the new animation at once.
            animation->finishedAnimationFlag = false;
        }
    }

    // A trigger that has lost ownership keeps its pending flag but does nothing with it while
    // another serial is recorded for this world.
    if (!_restorePending || !activePlayerAnimation.IsOwner(world, _serial))
        return;
    cSprite* sprite = core.GetComponent<cSprite>(_target);
    cAnimation* animation = core.GetComponent<cAnimation>(_target);
    if (sprite == nullptr || animation == nullptr || !animation->finishedAnimationFlag)
        return;
    animation->SetAnimation(_savedClip);
    // A sheet name too short to count means the sprite is put back by its plain texture name
    // instead. With an empty saved sheet name, for example, SetTexture is called.
    if (_savedSpriteMeta.size() < SHORTEST_USED_NAME)
        sprite->SetTexture(_savedTexture.c_str());
    else
        sprite->SetSpriteMetaData(_savedSpriteMeta.c_str());
    animation->SetLoopAnimationFlag(_savedLoop);
    animation->SetFrameCounter(0);
    animation->SetCurrentAnimationDuration(0.0f);
    animation->playAnimationFlag = true;
    _restorePending = false;
}

void GlobalLightingTriggerScript::Start()
{
    Core& core = Core::Get();
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    _trigger = core.GetComponent<cGlobalLightTrigger>(entityID);
    _serial = ActiveTrigger::NewSerial();
    if (_trigger == nullptr)
        return;
    _lightEntity = _trigger->realGlobalLightID.handleID;
    // Takes a first snapshot of the light; each rising edge replaces it in FixedUpdate.
    if (const cGlobalLight* light = core.GetComponent<cGlobalLight>(_lightEntity))
    {
        _startLight.AmbienceColor = light->AmbienceColor;
        _startLight.AmbienceIntensity = light->AmbienceIntensity;
        _startLight.FogColor = light->FogColor;
    }
}

void GlobalLightingTriggerScript::FixedUpdate()
{
    if (_switch == nullptr || _trigger == nullptr)
        return;
    cGlobalLight* light = Core::Get().GetComponent<cGlobalLight>(_lightEntity);
    if (light == nullptr)
        return;
    const World* world = GetWorldRunIn();
    cGlobalLightTrigger& trigger = *_trigger;
    if (RisingEdge(*_switch))
    {
        // The counter runs down from the full transition time. The light's present values become
        // the starting point, so a trigger that interrupts another blend continues from the
        // colours reached so far instead of jumping.
        trigger.transitionTimeCounter = trigger._transitionTime;
        _startLight.AmbienceColor = light->AmbienceColor;
        _startLight.AmbienceIntensity = light->AmbienceIntensity;
        _startLight.FogColor = light->FogColor;
        activeLighting.Take(world, _serial);
    }
    // Two blends writing to the same light would fight, so the one that was displaced stops here
    // with its counter frozen.
    if (activeLighting.IsTakenByOther(world, _serial))
        return;
    // A blend without length never starts (and never divides by zero).
    if (!(trigger.transitionTimeCounter > 0.0f) || !(trigger._transitionTime > 0.0f))
        return;
    trigger.transitionTimeCounter -= FIXED_STEP;
    // The counter is reduced before t is computed, so the first step already moves the light. With
    // a transition time of 2 seconds, 30 steps leave 1.5 on the counter and give t = 0.25.
    const float t = (trigger._transitionTime - trigger.transitionTimeCounter) / trigger._transitionTime;
    const float clamped = std::fmin(std::fmax(t, 0.0f), 1.0f);
    light->SetAmbienceColor(Lerp(_startLight.AmbienceColor, trigger.AmbienceColor, clamped));
    light->SetFogColor(Lerp(_startLight.FogColor, trigger.FogColor, clamped));
    light->SetAmbienceIntensity((1.0f - t) * _startLight.AmbienceIntensity + t * trigger.AmbienceIntensity);
}

void TriggerLinearMovementScript::Start()
{
    Core& core = Core::Get();
    _movement = core.GetComponent<cLinearMovementAttribute>(entityID);
    const cAttachAttribute* attach = core.GetComponent<cAttachAttribute>(entityID);
    // Unlike SwitchEntity, this has no fallback to the script's own entity. Without an attachment
    // _switch stays null and Update does nothing.
    if (attach != nullptr && attach->_attachedEntityID.handleID != 0)
        _switch = core.GetComponent<cTriggerSwitch>(attach->_attachedEntityID.handleID);
}

void TriggerLinearMovementScript::Update()
{
    if (_switch == nullptr || _movement == nullptr || !RisingEdge(*_switch))
        return;
    // A switch that fires after the movement has reached its end requests destruction; in any
    // other state it wakes the movement.
    if (_movement->currentState == END_POS)
        RequestDestroy();
    else
        _movement->isAwake = true;
}

void PreventMovementTriggerScript::Start()
{
    Core& core = Core::Get();
    _collider = core.GetComponent<cCollider>(entityID);
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
}

void PreventMovementTriggerScript::Update()
{
    if (_collider == nullptr || _switch == nullptr || !RisingEdge(*_switch))
        return;
    Core& core = Core::Get();
    // Contacts are examined at the moment of the edge, so a player who arrives while the switch is
    // already ON is not stunned by it.
    for (const auto& contact : _collider->contactMap)
    {
        cPlayerAttribute* player = core.GetComponent<cPlayerAttribute>(contact.first);
        if (player == nullptr)
            continue;
        // The stun is set to the switch's toggle-back delay, not added to what remains: 1 second
        // left and a delay of 3 give 3, not 4.
        player->stunTimeCounter = _switch->_toggleBackDelayTime;
        if (cMechanim* mechanim = core.GetComponent<cMechanim>(contact.first))
            mechanim->SetTrigger("ForceIdleTrigger", 2);
    }
}

void ConditionStaminaTriggerScript::Start()
{
    Core& core = Core::Get();
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    _conditions = core.GetComponent<cConditions>(entityID);
    // The target id is copied once, so changing it in the component later has no effect, whereas
    // _value is read again on each Update.
    if (_conditions != nullptr)
        _target = _conditions->_targetEntityID;
}

void ConditionStaminaTriggerScript::Update()
{
    if (_switch == nullptr || _conditions == nullptr)
        return;
    // Looked up each frame: the target is another entity that may be gone.
    const cStamina* stamina = Core::Get().GetComponent<cStamina>(_target);
    if (stamina == nullptr)
        return;
    // The value cut toward zero and read as unsigned: -1 and below are above every level.
    // Going through a clamped signed integer keeps the conversion defined; NaN never enables.
    const float value = _conditions->_value;
    // This starting value is what a NaN condition keeps.
    std::uint32_t threshold = std::numeric_limits<std::uint32_t>::max();
    if (!std::isnan(value))
    {
        const double whole = std::trunc(static_cast<double>(value));
        const double low = std::numeric_limits<std::int32_t>::min();
        const double high = std::numeric_limits<std::int32_t>::max();
        // A value of 2.9 becomes 2, so level 3 enables the switch and level 2 does not. A value of
        // -1 wraps to 4294967295.
        threshold = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::fmin(std::fmax(whole, low), high)));
    }
    // Written on each update, so the switch becomes inactive again once the level drops back to
    // the threshold or below.
    _switch->isActive = stamina->staminaLevel > threshold;
}

void InteractableHighlightScript::Start()
{
    Core& core = Core::Get();
    _light = core.GetComponent<cLightTrigger>(entityID);
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    _sprite = core.GetComponent<cSprite>(entityID);
    _collider = core.GetComponent<cCollider>(entityID);
    if (_light == nullptr)
        return;
    // A switch that is already ON at the start counts as triggered, which makes Update leave the
    // highlight alone.
    if (_switch != nullptr && _switch->currentState == ON)
        _light->isTriggered = true;
    if (_sprite == nullptr)
        return;
    // Names left empty fall back to the sheet the sprite has now, so a highlight with one name set
    // still has something to swap back to.
    if (_light->inRangeSprite.empty())
        _light->inRangeSprite = _sprite->SpriteMetaName;
    if (_light->outRangeSprite.empty())
        _light->outRangeSprite = _sprite->SpriteMetaName;
    if (_light->isTriggered)
        _sprite->SetTexture(_light->inRangeSprite.c_str());
    _sprite->SetTexture((_light->isWithinDetectionRadius ? _light->inRangeSprite : _light->outRangeSprite).c_str());
}

void InteractableHighlightScript::Update()
{
    if (_light == nullptr || _light->isTriggered)
        return;
    _light->wasTriggered = _light->isTriggered;
    if (_light->lightTriggerEntityName.empty() || _collider == nullptr)
        return;
    const bool inside = _collider->IsCollidingWithName(_light->lightTriggerEntityName);
    // The texture is changed just when contact begins or ends. The comparison needs the previous
    // state, so the new one must be stored after it.
    if (_sprite != nullptr && inside != _light->isWithinDetectionRadius)
        _sprite->SetTexture((inside ? _light->inRangeSprite : _light->outRangeSprite).c_str());
    _light->isWithinDetectionRadius = inside;
}

void InteractablesLightPuffsScript::Start()
{
    Core& core = Core::Get();
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    _puffs = core.GetComponent<cLightPuffs>(entityID);
    if (_switch == nullptr || _puffs == nullptr)
        return;
    // Gives the puffs a first target before Update runs; without a player transform the component
    // keeps the one it has.
    if (const cTransform* player = core.GetComponent<cTransform>(_switch->entityID.handleID))
        _puffs->lerpEndPosition = cLightPuffs::PickLerpAwayTarget(_puffs, player->localPosition);
}

void InteractablesLightPuffsScript::Update()
{
    if (_switch == nullptr || _puffs == nullptr)
        return;
    Core& core = Core::Get();
    const cTransform* own = core.GetComponent<cTransform>(entityID);
    const cTransform* player = core.GetComponent<cTransform>(_switch->entityID.handleID);
    if (own == nullptr || player == nullptr)
        return;
    if (_switch->currentState == ON)
    {
        // Renewed every frame the switch stays ON, so the puffs keep backing away.
        const MathLib::Vector3D position = own->GetGlobalPosition();
        _puffs->puffState = TRANSITING_AWAY;
        // The end point lies as far beyond the puffs as the player is in front of them. With the
        // puffs at x = 5 and the player at x = 3, the direction is 2 and the end is x = 7.
        _puffs->lerpDirectionVector = position - player->GetGlobalPosition();
        _puffs->lerpEndPosition = position + _puffs->lerpDirectionVector;
        _puffs->lerpStartPosition = position;
        // The start position has just moved to the present one, so the timer must begin again with
        // it.
        _puffs->lerpTimer = 0.0f;
        // With previousState set to ON, RisingEdge is false for a script that reads this switch
        // afterwards, until the state is changed again.
        _switch->previousState = ON;
    }
    // Called in either switch state, and after the renewal above so that it works with the new
    // start, end and timer.
    cLightPuffs::UpdateMovement(_puffs, entityID);
}
