// Moth torches, totems and lamp plants: the experience and level-up loop of the player's stamina.

#include "Scripting/StaminaScripts.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Architecture/ECS/GameplayEvents.h"
#include "GameComponents/Core/cAnimation.h"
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
#include "GameComponents/Graphics/cLights.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Scripting/Gameplay/GameplayScriptSupport.h"
#include "WinFramework/FrameTimer.h"
#include "WinFramework/InputManager.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr const char* SPARK_PREFAB = "Prefab_VFX.prefab";
    constexpr const char* ORB_PREFAB = "Prefab_StaminaRefillOrbVFX.prefab";
    constexpr const char* PLANT_IDLE_PREFAB = "Prefab_LampPlantIdleVFX.prefab";
    constexpr std::int32_t SPARK_KIND = 2;
    constexpr std::int32_t OWN_LOOK_KIND = 8;
    constexpr std::uint32_t TOP_LEVEL = 11;
    constexpr std::uint32_t LEVEL_UP_STATE_INDEX = 3;
    constexpr float FULL_EPSILON = 1.1920929e-7f;
    constexpr const char* PLANT_LIT_CLIP = "Spritesheet_Lamp_Lit.anim";

    // Binds clip and sheet, either of which may have no component, but does not start playback.
    // Callers set playAnimationFlag or call Play themselves.
    void Show(cAnimation* animation, cSprite* sprite, const char* clip, const char* sheet, bool loop)
    {
        if (animation != nullptr)
        {
            // SetAnimation binds the clip; the name alone would leave the old one playing.
            animation->SetAnimation(clip);
            animation->SetLoopAnimationFlag(loop);
        }
        if (sprite != nullptr)
            sprite->SetSpriteMetaData(sheet);
    }

    // The frame and the elapsed time go back together, otherwise the two would disagree about the
    // position in the clip.
    void Rewind(cAnimation& animation)
    {
        animation.SetFrameCounter(0);
        animation.SetCurrentAnimationDuration(0.0f);
    }

    void PlaySound(cAudioSource* audio, const std::string& file)
    {
        if (audio == nullptr)
            return;
        // An empty name keeps the file the source already has, so a component without a configured
        // sound plays its current one.
        if (!file.empty())
            audio->SetAudioFile(file);
        audio->SetisPlaying(true);
    }

    // An effect instance placed at (x, y); later effect events must not reach it.
    void Effect(const char* prefab, float x, float y, std::int32_t kind, bool dropCustomise)
    {
        PrefabResourceManager* prefabs = PrefabResourceManager::Get();
        const Entity instance = prefabs != nullptr ? prefabs->Instantiate(prefab) : 0;
        if (instance == 0)
            return;
        // The order matters: the instance must exist to receive its own event, and it is taken off
        // the bus only after the event has been published. Otherwise the next effect would move
        // this one as well.
        auto* event = new Events_Gameplay::OnInitVFX();
        event->posX = x;
        event->posY = y;
        event->vfxType = kind;
        Core::Get().Publish(event);
        if (EventHandlerMap* bus = GameplayScripts::CurrentBus())
        {
            bus->Unsubscribe<Events_Gameplay::OnInitVFX>(static_cast<std::int32_t>(instance));
            // Keeping the second subscription lets a caller still customise the effect afterwards,
            // as the plant's sparks allow.
            if (dropCustomise)
                bus->Unsubscribe<Events_Gameplay::OnCustomiseVFX>(static_cast<std::int32_t>(instance));
        }
    }

    // Contacts may change while a step acts on them.
    std::vector<std::pair<Entity, MathLib::Vector3D>> Contacts(const cCollider* collider)
    {
        // Returns a copy, so the loops in the Update methods stay valid if lighting, using or
        // refilling alters the contact map. A null collider gives an empty list.
        std::vector<std::pair<Entity, MathLib::Vector3D>> list;
        if (collider != nullptr)
            for (const auto& [other, normal] : collider->contactMap)
                list.emplace_back(other, normal);
        return list;
    }
}

void MothTorchScript::Start()
{
    Core& core = Core::Get();
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    _collider = core.GetComponent<cCollider>(entityID);
    _audio = core.GetComponent<cAudioSource>(entityID);
    _sprite = core.GetComponent<cSprite>(entityID);
    _animation = core.GetComponent<cAnimation>(entityID);
    _light = core.GetComponent<cPointLight>(entityID);
    _exp = core.GetComponent<cStaminaExpAttribute>(entityID);
    _trigger = core.GetComponent<cLightTrigger>(entityID);
    // A torch loaded with its switch ON counts as lit, idle and collected from the start, so
    // Update leaves it alone and it gives no experience a second time.
    const bool lit = _switch != nullptr && _switch->currentState == ON;
    if (!lit && _animation != nullptr)
    {
        Rewind(*_animation);
        // Update takes this flag as the sign that the activation clip has ended, so a leftover
        // value must not survive into the lighting.
        _animation->finishedAnimationFlag = false;
        _animation->playAnimationFlag = false;
    }
    if (_light != nullptr)
        _light->Visible = lit;
    _idle = lit;
    if (_exp != nullptr)
        _exp->isCollected = lit;
}

void MothTorchScript::Update()
{
    if (_switch == nullptr)
        return;
    // Final state: burning with the idle clip running, nothing is left to do.
    if (_switch->currentState == ON && _idle)
        return;
    Core& core = Core::Get();
    for (const auto& [other, normal] : Contacts(_collider))
    {
        (void)normal;
        // Light turns the switch ON when it succeeds, which ends the loop. After a refusal the
        // switch is still OFF and the next ball gets its chance.
        if (_switch->currentState != OFF)
            break;
        // Only a ball in flight can light the torch; one in another state is passed over even when
        // it touches.
        const cLightBall* ball = core.GetComponent<cLightBall>(other);
        if (ball == nullptr || ball->currentState != THROWN)
            continue;
        // The experience goes to the player the ball is attached to, not to the ball.
        Light(ball->_attachedPlayerID.handleID);
    }
    // Waits for the single run of the activation clip to finish, then changes to the looping idle
    // clip. Setting _idle makes this happen once.
    if (!_idle && _exp != nullptr && _exp->isCollected && _animation != nullptr &&
        _animation->finishedAnimationFlag)
    {
        _idle = true;
        Show(_animation, _sprite, "SS_Torch_Idle_1.anim", "SS_Torch_Idle_1.sprite", true);
        Rewind(*_animation);
        _animation->playAnimationFlag = true;
    }
}

// Relies on Update having checked _switch, which is written here without a test.
void MothTorchScript::Light(Entity player)
{
    cStamina* stamina = Core::Get().GetComponent<cStamina>(player);
    // A player whose experience is already full cannot light the torch. It stays dark and
    // uncollected, so its experience remains available after the next level-up.
    if (stamina == nullptr || _exp == nullptr || !(stamina->_expToNextLevel > stamina->currentExp) ||
        _exp->isCollected)
        return;
    Show(_animation, _sprite, "SS_Torch_Activation_1.anim", "SS_Torch_Activation_1.sprite", false);
    if (_animation != nullptr)
        _animation->playAnimationFlag = true;
    if (_audio != nullptr)
        _audio->SetisPlaying(true);
    if (_light != nullptr)
        _light->Visible = true;
    _switch->currentState = ON;
    if (_collider != nullptr)
        Effect(SPARK_PREFAB, _collider->Position.x, _collider->Position.y, SPARK_KIND, true);
    if (const cTransform* transform = Core::Get().GetComponent<cTransform>(entityID))
    {
        const MathLib::Vector3D at = transform->GetGlobalPosition();
        Effect(ORB_PREFAB, at.x, at.y, OWN_LOOK_KIND, true);
    }
    _exp->isCollected = true;
    // The gain stops at the level's target. With 90 of 100 and an amount of 20 the result is 100,
    // and the surplus of 10 is not carried over.
    stamina->currentExp = std::min(stamina->currentExp + _exp->_expAmount, stamina->_expToNextLevel);
    if (_trigger != nullptr)
        _trigger->isTriggered = true;
}

void TotemScript::Start()
{
    Core& core = Core::Get();
    _totem = core.GetComponent<cTotemAttribute>(entityID);
    _collider = core.GetComponent<cCollider>(entityID);
    _trigger = core.GetComponent<cLightTrigger>(entityID);
    _audio = core.GetComponent<cAudioSource>(entityID);
    _sprite = core.GetComponent<cSprite>(entityID);
    _animation = core.GetComponent<cAnimation>(entityID);
    if (_totem == nullptr)
        return;
    // The text belongs to another entity. Handle 0 means there is none, and the totem then works
    // without label and fade.
    const Entity text = _totem->_attachedTextID.handleID;
    _label = text != 0 ? core.GetComponent<cLabel>(text) : nullptr;
    _fade = text != 0 ? core.GetComponent<cFadeEffect>(text) : nullptr;
    // A totem already used keeps its loaded look; the reset below is for one still waiting.
    if (_totem->isActivated)
        return;
    if (_animation != nullptr)
    {
        _animation->SetAnimation(_animation->animationDataName);
        _animation->SetFrameCounter(0);
        _animation->SetLoopAnimationFlag(true);
        _animation->playAnimationFlag = false;
    }
    if (_sprite != nullptr)
    {
        // The name is copied first, because the setter could overwrite the very string it is
        // reading from.
        const std::string sheet = _sprite->SpriteMetaName;
        _sprite->SetSpriteMetaData(sheet.c_str());
        _sprite->SetMaxUV(MathLib::Vector2D(1.0f, 1.0f));
    }
}

void TotemScript::Update()
{
    if (_totem == nullptr || _totem->isActivated)
        return;
    cTotemAttribute& t = *_totem;
    // LevelUp starts a clip that does not loop, and its end is seen here. Setting isActivated
    // makes later Updates return at the top, so the totem stops responding to input.
    if (_animation != nullptr && _animation->finishedAnimationFlag)
    {
        Show(_animation, _sprite, "SS_Totem_Idle_1.anim", "SS_Totem_Idle_1.sprite", true);
        _animation->playAnimationFlag = true;
        t.isActivated = true;
    }
    // Taken before any Use of this frame, so Use compares against the state the last frame ended
    // with. A button held over several frames therefore shows its text and plays its sound only in
    // the first one.
    t.previousTextState = t.currentTextState;
    // Brings the basic text back once the fade has ended. Use clears isBasicTextShown, which arms
    // this step again.
    if (_fade != nullptr && !_fade->isPlayingEffect && !t.isBasicTextShown)
    {
        t.isBasicTextShown = true;
        t.currentTextState = BASIC;
        if (_label != nullptr)
        {
            _label->Text = t._basicText;
            _label->SetFadeLevel(1.0f);
        }
    }
    Core& core = Core::Get();
    InputManager* input = InputManager::Get();
    if (input == nullptr)
        return;
    for (const auto& [other, normal] : Contacts(_collider))
    {
        (void)normal;
        const cPlayerInput* keys = core.GetComponent<cPlayerInput>(other);
        if (core.GetComponent<cPlayerAttribute>(other) == nullptr || keys == nullptr)
            continue;
        // The key counts once per press but the controller button for as long as it is held, so
        // Use can run in successive frames and has to tolerate that.
        if (input->IsKeyPressed(keys->KEY_USE) || input->IsControllerButtonHeld(keys->KEY_USE2))
            Use(other);
    }
}

// Answers one use of the totem: too little experience shows a refusal, enough shows the
// confirmation and, below the top level, raises the level.
void TotemScript::Use(Entity player)
{
    cStamina* stamina = Core::Get().GetComponent<cStamina>(player);
    if (stamina == nullptr)
        return;
    cTotemAttribute& t = *_totem;
    t.isBasicTextShown = false;
    if (_fade != nullptr)
        _fade->isPlayingEffect = true;
    // Sets the text and its state together, because the comparison with previousTextState relies
    // on the state naming the text on show. The fade level starts at 0 so that the new text begins
    // unseen.
    auto showText = [&](TotemTextState state, const std::string& text) {
        if (_label != nullptr)
        {
            _label->SetFadeLevel(0.0f);
            // Assigned directly: the text changes only with the state.
            _label->Text = text;
        }
        t.currentTextState = state;
    };
    if (stamina->_expToNextLevel > stamina->currentExp)
    {
        if (t.previousTextState != NOT_ENOUGH_STAMINA)
        {
            showText(NOT_ENOUGH_STAMINA, t._notEnoughStaminaText);
            PlaySound(_audio, t._notEnoughStaminaAudio);
        }
        // Leaves before the light trigger below, which therefore fires only for a player with
        // enough experience.
        return;
    }
    // This test guards the level-up as well as the text, so holding the button cannot raise two
    // levels in a row. At level 11 the text appears but the level stays.
    if (t.previousTextState != ENOUGH_STAMINA)
    {
        showText(ENOUGH_STAMINA, t._enoughStaminaText);
        if (stamina->currentExp >= stamina->_expToNextLevel && stamina->staminaLevel < TOP_LEVEL)
            LevelUp(player);
    }
    if (_trigger != nullptr)
        _trigger->isTriggered = true;
}

// The player must have a cStamina, which Use has checked; it is dereferenced here without a test.
void TotemScript::LevelUp(Entity player)
{
    Core& core = Core::Get();
    cStamina& s = *core.GetComponent<cStamina>(player);
    // Back to zero, so the player has to collect again before another totem accepts it.
    s.currentExp = 0.0f;
    s.currentStamina = s.maxStamina;
    s.staminaLevel += 1;
    // Computed from the new level instead of added to the old maximum, so repeated level-ups
    // cannot drift. Level 4 with an amount of 25 gives 100.
    s.maxStamina = static_cast<float>(s.staminaLevel) * s._staminaLevelUpIncreaseAmount;
    // Stays set until StaminaSnailScript has finished its move and clears it.
    s.isLevellingUp = true;
    PlaySound(core.GetComponent<cAudioSource>(player), "LevelUpSFX.audio");
    // With a state machine the clip is chosen through its state and parameters. Binding it
    // directly is left to players that lack one.
    if (cMechanim* mechanim = core.GetComponent<cMechanim>(player))
    {
        mechanim->SetStateByIndex(LEVEL_UP_STATE_INDEX);
        mechanim->SetBool("LevelUpBool", true);
        mechanim->SetTrigger("LevelUpTrigger", 2);
    }
    else
    {
        if (cAnimation* animation = core.GetComponent<cAnimation>(player))
        {
            animation->SetAnimation("Spritesheet_Zuz_LevelUp.anim");
            animation->SetLoopAnimationFlag(false);
        }
        if (cSprite* sprite = core.GetComponent<cSprite>(player))
            sprite->SetSpriteMetaData("Spritesheet_Zuz_LevelUp.sprite");
    }
    auto* event = new Events_Gameplay::OnTriggerLevelUpEffect();
    event->playerEntityID = player;
    core.Publish(event);
    // Not looped, because Update waits for this clip to finish before it marks the totem as
    // activated.
    Show(_animation, _sprite, "SS_Totem_Activated_1.anim", "SS_Totem_Activated_1.sprite", false);
    if (_animation != nullptr)
        _animation->playAnimationFlag = true;
    PlaySound(_audio, _totem->_activationAudio);
}

void StaminaPlantScript::Start()
{
    Core& core = Core::Get();
    _switch = core.GetComponent<cTriggerSwitch>(entityID);
    _collider = core.GetComponent<cCollider>(entityID);
    _audio = core.GetComponent<cAudioSource>(entityID);
    _sprite = core.GetComponent<cSprite>(entityID);
    _animation = core.GetComponent<cAnimation>(entityID);
    _light = core.GetComponent<cPointLight>(entityID);
    PrefabResourceManager* prefabs = PrefabResourceManager::Get();
    // The idle effect is created once and kept by its entity, so that it can be replayed, hidden
    // and shown along with the lamp.
    _idleEffect = prefabs != nullptr ? prefabs->Instantiate(PLANT_IDLE_PREFAB) : 0;
    if (_idleEffect != 0)
    {
        const cTransform* own = core.GetComponent<cTransform>(entityID);
        if (cTransform* effect = core.GetComponent<cTransform>(_idleEffect); effect != nullptr && own != nullptr)
            effect->SetGlobalPosition(own->GetGlobalPosition(), true);
        if (cAnimation* animation = core.GetComponent<cAnimation>(_idleEffect))
            animation->Play();
    }
    _idleEffectTimer = _effectReplayPeriod;
    if (_switch == nullptr || _switch->currentState != ON)
    {
        if (_animation != nullptr)
            Rewind(*_animation);
    }
    if (_light != nullptr)
    {
        _light->Visible = true;
        // Kept for a plant saved ON too, or it would relight to nothing.
        _savedRadius = _light->Radius;
    }
}

// After a refill the lamp goes through three phases: the lit clip runs backwards while the light
// shrinks, a pause follows, then the clip runs forwards while the light grows back. The switch is
// ON throughout and returns to OFF at the end. The replay of the idle effect and the contact check
// run in each phase.
void StaminaPlantScript::Update()
{
    const float dt = FrameTimer::GetDeltaTime();
    Core& core = Core::Get();
    if (_switch != nullptr && _switch->currentState == ON && _animation != nullptr)
    {
        cAnimation& a = *_animation;
        if (a.finishedAnimationFlag && a.playAnimationFlag)
        {
            // The target tells the two runs apart. After dimming it is a fifth of the saved
            // radius, so the pause begins; after relighting it equals the saved radius, so the
            // lamp returns to idle.
            if (_savedRadius > _targetRadius)
            {
                _relightTimer = _replayPause;
                Rewind(a);
                // Stopping playback keeps this branch from being entered again and is also what
                // allows the countdown below to run.
                a.playAnimationFlag = false;
            }
            else
            {
                Show(_animation, _sprite, "Spritesheet_Lamp_Idle_2.anim", "Spritesheet_Lamp_Idle_2.sprite", true);
                a.Play();
                // Set exactly, since the gradual blend may end slightly off the saved value.
                if (_light != nullptr)
                    _light->Radius = _savedRadius;
                _switch->currentState = OFF;
                if (cSprite* effect = core.GetComponent<cSprite>(_idleEffect))
                    effect->visible = true;
            }
        }
        else if (!a.finishedAnimationFlag && !a.Loop && _light != nullptr)
        {
            // The share of the clip already played. A clip without length counts as finished,
            // which avoids dividing by zero.
            const float t = a.totalDuration > 0.0f ? a.currentAnimationDuration / a.totalDuration : 1.0f;
            // Blends from the current radius, not from the one at the start, so the change speeds
            // up. From 5 towards 1, a t of 0.5 gives 3, and a t of 1 gives exactly 1.
            _light->Radius = (1.0f - t) * _light->Radius + _targetRadius * t;
        }
        if (_relightTimer > 0.0f && !a.playAnimationFlag)
        {
            _relightTimer -= dt;
            if (_relightTimer <= 0.0f)
            {
                a.playInReverse = false;
                a.Play();
                // Makes the light grow again, and makes the test above take its other branch when
                // this run ends.
                _targetRadius = _savedRadius;
                _relightTimer = 0.0f;
            }
        }
    }
    // Counts on regardless of the switch, so the effect also replays while its sprite is hidden
    // and is simply not seen.
    _idleEffectTimer -= dt;
    if (_idleEffectTimer < 0.0f)
    {
        _idleEffectTimer = _effectReplayPeriod;
        if (cAnimation* effect = core.GetComponent<cAnimation>(_idleEffect))
            effect->Play();
    }
    for (const auto& [other, normal] : Contacts(_collider))
    {
        if (core.GetComponent<cPlayerAttribute>(other) == nullptr)
            continue;
        cStamina* stamina = core.GetComponent<cStamina>(other);
        if (stamina == nullptr)
            continue;
        // Renewed in each frame of contact, so the lamp stays dim while a player remains and the
        // pause starts when it leaves.
        _relightTimer = _replayPause;
        // The tolerance is close to exact equality. That is enough, because Refill assigns the
        // maximum itself, so a player just refilled is recognised as full.
        if (std::fabs(stamina->maxStamina - stamina->currentStamina) <= FULL_EPSILON)
            break;
        Refill(other, normal);
    }
}

// Needs a player with a cStamina, as Update has checked. It can run again before the lamp has
// recovered, when the player has spent stamina in the meantime.
void StaminaPlantScript::Refill(Entity player, const MathLib::Vector3D& normal)
{
    Core& core = Core::Get();
    cStamina& s = *core.GetComponent<cStamina>(player);
    s.currentStamina = s.maxStamina;
    // The flag limits the sound to the first refill.
    if (!_soundPlayed && _audio != nullptr)
    {
        _audio->SetisPlaying(true);
        _soundPlayed = true;
    }
    if (_animation != nullptr)
    {
        // A lamp not yet showing the lit clip gets it bound, with a burst of sparks. One already
        // showing it only runs backwards again, without new sparks.
        if (_animation->animationDataName != PLANT_LIT_CLIP)
        {
            Show(_animation, _sprite, PLANT_LIT_CLIP, "Spritesheet_Lamp_Lit.sprite", false);
            _animation->PlayReversed();
            // The sparks are placed half a unit from the player's centre, against the contact
            // normal. A player at (4, 2) with normal (0, 1) gives (4, 1.5).
            if (const cCollider* collider = core.GetComponent<cCollider>(player))
                Effect(SPARK_PREFAB, collider->Position.x - normal.x * 0.5f, collider->Position.y - normal.y * 0.5f,
                       SPARK_KIND, false);
        }
        else
        {
            _animation->playInReverse = true;
            _animation->SetLoopAnimationFlag(false);
            _animation->playAnimationFlag = true;
        }
    }
    // A saved radius of 5 gives a target of 1. Being below the saved value, it marks the dimming
    // run for Update.
    _targetRadius = _savedRadius / 5.0f;
    _relightTimer = _replayPause;
    // Update handles the lamp only while the switch is ON, so without this the light would neither
    // dim nor recover.
    if (_switch != nullptr)
        _switch->currentState = ON;
    if (cSprite* effect = core.GetComponent<cSprite>(_idleEffect))
        effect->visible = false;
    s.isRechargedByPlant = true;
}
