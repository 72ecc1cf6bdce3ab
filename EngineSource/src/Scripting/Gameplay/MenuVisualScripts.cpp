#include "Scripting/MenuScripts.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Graphics/cMask.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "WinFramework/FrameTimer.h"

#include <cmath>

namespace
{
    // The whole slider graphic shows at this volume; below it the window is the right part,
    // above it the left part.
    constexpr float MIDDLE_VOLUME = 0.5f;

    void ShowVolume(Entity entity, float AudioEngine::*volume)
    {
        Core& core = Core::Get();
        AudioEngine* audio = AudioEngine::Get();
        cMask* mask = core.GetComponent<cMask>(entity);
        if (audio == nullptr || mask == nullptr || core.GetComponent<cSprite>(entity) == nullptr)
            return;
        const float v = audio->*volume;
        if (v <= MIDDLE_VOLUME)
        {
            mask->SetMaxUV(MathLib::Vector2D(1.0f, 1.0f));
            mask->SetMinUV(MathLib::Vector2D(std::fabs(v - MIDDLE_VOLUME), 0.0f));
        }
        else
        {
            mask->SetMinUV(MathLib::Vector2D(0.0f, 0.0f));
            mask->SetMaxUV(MathLib::Vector2D(1.0f + MIDDLE_VOLUME - v, 1.0f));
        }
    }

    // The arrows write the rect position without marking it, and the sprite's own position.
    void PlayArrow(const UiTween::Rules& rules, UiTween::PlayerFields& fields, Entity entity)
    {
        Core& core = Core::Get();
        cRectTransform* r = core.GetComponent<cRectTransform>(entity);
        cUiLogic* l = core.GetComponent<cUiLogic>(entity);
        cSprite* s = core.GetComponent<cSprite>(entity);
        if (r == nullptr || l == nullptr || s == nullptr)
            return;
        UiTween::Play(rules, *l, fields, FrameTimer::GetDeltaTime(), [r, s](const UiTween::Values& v) {
            r->Position = v.position;
            s->position = v.position;
            r->Scale = v.scale;
            s->SetSpriteColor(v.colour);
        });
    }
}

void OptionMusicMaskScript::Update()
{
    ShowVolume(entityID, &AudioEngine::_bgmVolume);
}

void OptionDialogMaskScript::Update()
{
    ShowVolume(entityID, &AudioEngine::_narrationVolume);
}

void OptionSoundMaskScript::Update()
{
    ShowVolume(entityID, &AudioEngine::_sfxVolume);
}

void OptionArrowScript::Update()
{
    PlayArrow(UiTween::OPTION_ARROW, tween, entityID);
}

void SpecialOptionArrowScript::Update()
{
    PlayArrow(UiTween::SPECIAL_OPTION_ARROW, tween, entityID);
}
