/*
 * Shows volumes as a UV window on slider graphics and passes arrow sprites to UiTween, once per
 * update. The mask scripts share one helper and differ only in the AudioEngine member they pass to
 * it.
 */
#include "Scripting/MenuScripts.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Graphics/cMask.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameSystems/Audio/AudioEngine.h"

#include <cmath>

namespace
{
    // The whole slider graphic shows at this volume; below it the window is the right part,
    // above it the left part.
    constexpr float MIDDLE_VOLUME = 0.5f;

    // At volume 0.2 the window runs from 0.3 to 1 in u; at 0.8 it runs from 0 to 0.7. Each branch
    // writes both corners, so no corner from the other half remains. Without an engine, mask or
    // sprite the mask is left as it is.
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
    UiTween::PlaySprite(UiTween::OPTION_ARROW, tween, entityID, UiTween::SpriteWrites::RECT_AND_SPRITE);
}

void SpecialOptionArrowScript::Update()
{
    UiTween::PlaySprite(UiTween::SPECIAL_OPTION_ARROW, tween, entityID, UiTween::SpriteWrites::RECT_AND_SPRITE);
}
