/*
 * Places a short-lived effect on its first OnInitVFX, optionally drives a timed change, and asks
 * for the entity's destruction when the clip or the change has ended. Start subscribes both
 * handlers under the entity's id, and each handler unsubscribes its own event after one use.
 * OnCustomise only stores targets and times; Update does the work, first counting the delay down,
 * then blending. The transform is looked up in OnInit alone, so a customise event that comes
 * earlier sets no initial scale.
 */
#include "Scripting/Gameplay/VFXInstanceScript.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Scripting/Gameplay/GameplayScriptSupport.h"
#include "WinFramework/FrameTimer.h"

#include <algorithm>

namespace
{
    constexpr float EFFECT_SCALE = 0.75f;
    constexpr std::int32_t EFFECT_LAYER = -10;
    // An effect type with this value skips the look, the layer and the restart of the animation;
    // it gets only its position and scale.
    constexpr std::int32_t KEEP_PREFAB_LOOK = 8;

    // One row of the look table. A null member means that part of the prefab is left as it is.
    struct EffectLook
    {
        std::int32_t kind;
        const char* sprite;  // with the clip; null: texture only
        const char* clip;
        const char* texture; // null: sprite sheet and clip
    };
    constexpr EffectLook LOOKS[] = {
        {1, "SS_JumpDustVFX_1.sprite", "SS_JumpDustVFX_1.anim", nullptr},
        {2, "SS_PuffSparkVFX_1.sprite", "SS_PuffSparkVFX_1.anim", nullptr},
        {3, "SS_VFX_WaterDrop_1.sprite", "SS_VFX_WaterDrop_1.anim", nullptr},
        {4, nullptr, nullptr, "VFX_Underground1_WaterDrop_1.dds"},
        {5, "SS_WalklingDustVFX_1.sprite", "SS_WalklingpDustVFX_1.anim", nullptr},
        {6, nullptr, nullptr, "SS_PulseVFX_1.dds"},
        {7, nullptr, nullptr, "VFX_Underground1_FloatiesWhite__3.dds"},
    };

    // Not clamped: a t outside 0 to 1 goes beyond a or b, so the caller limits t first.
    float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}

void VFXInstanceScript::Start()
{
    _bus = GameplayScripts::CurrentBus();
    if (_bus != nullptr)
    {
        // The entity's id is the subscriber id, so End can remove the same two subscriptions by
        // it.
        const auto id = static_cast<std::int32_t>(entityID);
        _bus->Subscribe<Events_Gameplay::OnInitVFX>(id, this, &VFXInstanceScript::OnInit);
        _bus->Subscribe<Events_Gameplay::OnCustomiseVFX>(id, this, &VFXInstanceScript::OnCustomise);
    }
    Core& core = Core::Get();
    _sprite = core.GetComponent<cSprite>(entityID);
    _animation = core.GetComponent<cAnimation>(entityID);
}

void VFXInstanceScript::End()
{
    // Null when Start found no bus or End has already run; there is nothing to remove then.
    if (_bus == nullptr)
        return;
    const auto id = static_cast<std::int32_t>(entityID);
    _bus->Unsubscribe<Events_Gameplay::OnInitVFX>(id);
    _bus->Unsubscribe<Events_Gameplay::OnCustomiseVFX>(id);
    _bus = nullptr;
}

bool VFXInstanceScript::OnInit(std::int32_t subscriber, Events_Gameplay::OnInitVFX* event)
{
    Core& core = Core::Get();
    _transform = core.GetComponent<cTransform>(entityID);
    // The store may hand the instance its components after its script started.
    if (_sprite == nullptr)
        _sprite = core.GetComponent<cSprite>(entityID);
    if (_animation == nullptr)
        _animation = core.GetComponent<cAnimation>(entityID);
    if (_transform != nullptr)
    {
        _transform->SetGlobalPosition(MathLib::Vector3D(event->posX, event->posY, 1.0f), true);
        _transform->SetGlobalScale(MathLib::Vector3D(EFFECT_SCALE, EFFECT_SCALE, 0.0f));
    }
    if (event->vfxType != KEEP_PREFAB_LOOK)
    {
        // A type without a row changes no sprite or clip, yet the layer and the playback below are
        // still set.
        for (const EffectLook& look : LOOKS)
        {
            if (look.kind != event->vfxType)
                continue;
            if (look.texture != nullptr && _sprite != nullptr)
                _sprite->SetTexture(look.texture);
            if (look.sprite != nullptr && _sprite != nullptr)
                _sprite->SetSpriteMetaData(look.sprite);
            if (look.clip != nullptr && _animation != nullptr)
                _animation->SetAnimation(look.clip);
        }
        if (_sprite != nullptr)
            _sprite->layer = EFFECT_LAYER;
        if (_animation != nullptr)
        {
            // Looping must be off: Update waits for the finished flag to end an effect that has no
            // timed change.
            _animation->SetLoopAnimationFlag(false);
            _animation->Play();
        }
    }
    // Placed once: later effects of the same kind are not this instance's.
    if (_bus != nullptr)
        _bus->Unsubscribe<Events_Gameplay::OnInitVFX>(subscriber);
    return true;
}

bool VFXInstanceScript::OnCustomise(std::int32_t subscriber, Events_Gameplay::OnCustomiseVFX* event)
{
    isCustomised = true;
    rotationStep = event->rotationSpeed;
    targetScale = MathLib::Vector3D(event->targetScaleX, event->targetScaleY, 0.0f);
    targetColor = MathLib::Vector4D(event->targetColor, event->targetColor, event->targetColor, event->targetColor);
    delay = event->delayTime;
    duration = event->duration;
    // The change is timed from the end of the delay, so elapsed stays 0 while the delay runs.
    elapsed = 0.0f;
    // Replaces the layer set by OnInit when this event comes second.
    if (_sprite != nullptr)
        _sprite->layer = event->layer;
    if (_transform != nullptr)
        _transform->SetGlobalScale(MathLib::Vector3D(event->initialScaleX, event->initialScaleY, 0.0f));
    // Hidden only when there is a delay, because only the delay branch of Update shows the sprite
    // again.
    if (delay > 0.0f && _sprite != nullptr)
        _sprite->visible = false;
    if (_bus != nullptr)
        _bus->Unsubscribe<Events_Gameplay::OnCustomiseVFX>(subscriber);
    return true;
}

void VFXInstanceScript::Update()
{
    const float dt = FrameTimer::GetDeltaTime();
    if (isCustomised)
    {
        // The frame that uses up the delay only shows the sprite; blending starts one frame later.
        // With a delay of 0.03 and frames of 0.02, the second frame shows it and the third blends
        // with t = 0.
        if (delay > 0.0f)
        {
            delay -= dt;
            if (delay <= 0.0f)
            {
                delay = 0.0f;
                if (_sprite != nullptr)
                    _sprite->visible = true;
            }
        }
        else
        {
            // A zero duration has nothing left to wait for: the change is complete at once.
            const float t = duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
            if (_transform != nullptr)
            {
                _transform->SetGlobalRotation(_transform->GetGlobalRotation() + rotationStep);
                // The blend starts from the present scale, not from a stored initial one. At t =
                // 0.5 a scale of 2 with target 4 becomes 3, and the next frame goes on from 3. The
                // colour below works the same way.
                const MathLib::Vector3D scale = _transform->GetGlobalScale();
                _transform->SetGlobalScale(MathLib::Vector3D(Lerp(scale.x, targetScale.x, t),
                                                             Lerp(scale.y, targetScale.y, t),
                                                             Lerp(scale.z, targetScale.z, t)));
            }
            if (_sprite != nullptr)
            {
                const MathLib::Vector4D c = _sprite->SpriteColor;
                _sprite->SetSpriteColor(MathLib::Vector4D(Lerp(c.x, targetColor.x, t), Lerp(c.y, targetColor.y, t),
                                                          Lerp(c.z, targetColor.z, t), Lerp(c.w, targetColor.w, t)));
            }
            // Added after the blend, so the first blended frame has t = 0. With a duration of 0
            // the target is written and the destruction requested in that same frame.
            elapsed += dt;
            if (duration <= elapsed)
                RequestDestroy();
        }
    }
    // A finished clip ends the effect even when a delay or a timed change is still running. A
    // second request in one frame only sets the same flag again.
    if (_animation != nullptr && _animation->finishedAnimationFlag)
        RequestDestroy();
}
