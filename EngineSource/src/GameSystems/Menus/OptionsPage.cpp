/*
 * Drives the options page for whichever controller's slots it is given: a row number becomes slot
 * names, tween flags are raised on those slots, and slider knobs are set from the volumes. The
 * volumes live in the AudioEngine and are read afresh on each call, so the page holds no state of
 * its own. StepVolume changes the stored volume and the channel groups but moves no knob, so
 * PlaceKnob or RefreshKnobs must follow for the step to show. PlaceKnobsForTweens has to run
 * before HideRows, which starts the knobs' hide tweens.
 */
#include "GameSystems/Menus/OptionsPage.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/Menus/MenuElements.h"
#include "Scripting/Gameplay/UiTweenPlayer.h"

#include <string>

namespace OptionsPage
{
    namespace
    {
        constexpr float STEP = 0.2f;
        constexpr float TOP_STEP = 0.8f;
        // How far below its slider position a knob starts its show tween.
        constexpr float KNOB_TWEEN_DROP = 0.15f;

        // Indexed by row number, so the order must match the row constants. The narration row's
        // slots carry the "PausedBrightness" prefix.
        const char* const ROW_PREFIXES[] = {"PausedMusic", "PausedSound", "PausedBrightness", "PausedBack"};

        std::string Name(std::int32_t row, const char* suffix)
        {
            return std::string(RowPrefix(row)) + suffix;
        }

        // Points straight into the AudioEngine, so a write through it changes the stored volume
        // but does not reach a channel group. Null for the Back row and for any unknown row.
        float* VolumeField(AudioEngine& audio, std::int32_t row)
        {
            switch (row)
            {
            case MUSIC_ROW:
                return &audio._bgmVolume;
            case SOUND_ROW:
                return &audio._sfxVolume;
            case NARRATION_ROW:
                return &audio._narrationVolume;
            default:
                return nullptr;
            }
        }

        // The knob's position on its track, or false when the knob lacks a part it needs.
        bool KnobAt(Entity knob, float volume, MathLib::Vector3D& position)
        {
            const cUiLogic* logic = knob != 0 ? Core::Get().GetComponent<cUiLogic>(knob) : nullptr;
            if (logic == nullptr)
                return false;
            // The volume is the fraction of the way along the track: 0 gives OriginalPosition2, 1
            // gives NewPosition2, 0.25 a quarter of the way between them.
            position = MathLib::Vector3DLerp(logic->OriginalPosition2, logic->NewPosition2, volume);
            return true;
        }
    }

    // The threshold equals the step, so the result cannot go below zero: 0.3 becomes about 0.1,
    // and 0.1 becomes 0.
    float VolumeDown(float volume)
    {
        return volume > STEP ? volume - STEP : 0.0f;
    }

    // Mirrors VolumeDown at the top: 0.5 becomes about 0.7, while 0.85 becomes 1 instead of 1.05.
    float VolumeUp(float volume)
    {
        return volume < TOP_STEP ? volume + STEP : 1.0f;
    }

    const char* RowPrefix(std::int32_t row)
    {
        // A row outside 0 to 3 falls back to the Back prefix, which keeps the array access in
        // range.
        return row >= 0 && row <= BACK_ROW ? ROW_PREFIXES[row] : ROW_PREFIXES[BACK_ROW];
    }

    float RowVolume(std::int32_t row)
    {
        AudioEngine* audio = AudioEngine::Get();
        const float* field = audio != nullptr ? VolumeField(*audio, row) : nullptr;
        return field != nullptr ? *field : 1.0f;
    }

    // Returns true even when the volume was already at its limit; the groups are then set again to
    // the same value.
    bool StepVolume(std::int32_t row, bool up)
    {
        AudioEngine* audio = AudioEngine::Get();
        float* field = audio != nullptr ? VolumeField(*audio, row) : nullptr;
        if (field == nullptr)
            return false;
        *field = up ? VolumeUp(*field) : VolumeDown(*field);
        switch (row)
        {
        case MUSIC_ROW:
            audio->SetGroupVolume(BGM, *field);
            break;
        case SOUND_ROW:
            audio->SetGroupVolume(SFX, *field);
            audio->SetGroupVolume(SFX_PAUSE, *field);
            break;
        // Only the narration row gets here, because the Back row and unknown rows had no field and
        // returned above.
        default:
            audio->SetGroupVolume(NARRATION, *field);
            break;
        }
        return true;
    }

    void Open(const MenuElements& page)
    {
        page.Show("PausedBlackOverlayBG");
        page.Show("PausedOptionsText");
        page.Show("PausedOptionsLineDecor");
        for (const char* name : {"PausedMusicText", "PausedMusicBackBar", "PausedMusicSliderBar", "PausedMusicShell_L",
                                 "PausedMusicShell_R"})
            page.Highlight(name);
        page.Show("PausedMusicArrow_L");
        page.Show("PausedMusicArrow_R");
        page.Highlight("PausedMusicIcon");
        // These rows start un-highlighted, so they get the UnShell parts where the music row above
        // got its Shell parts. DrawRow swaps the two sets later.
        for (const std::int32_t row : {SOUND_ROW, NARRATION_ROW})
            for (const char* suffix : {"Text", "BackBar", "SliderBar", "UnShell_L", "UnShell_R"})
                page.Show(Name(row, suffix));
        page.Show("PausedBackText");
    }

    void PlaceKnob(const MenuElements& page, std::int32_t row)
    {
        const Entity knob = page.Slot(Name(row, "SliderKnob"));
        cRectTransform* rect = knob != 0 ? Core::Get().GetComponent<cRectTransform>(knob) : nullptr;
        MathLib::Vector3D position;
        // Moves the knob at once, without a tween. A knob lacking its cRectTransform or cUiLogic
        // stays where it is.
        if (rect != nullptr && KnobAt(knob, RowVolume(row), position))
            rect->SetPosition(position);
    }

    void RefreshKnobs(const MenuElements& page)
    {
        for (std::int32_t row = 0; row < SLIDER_ROWS; ++row)
        {
            const Entity knob = page.Slot(Name(row, "SliderKnob"));
            if (cSprite* sprite = knob != 0 ? Core::Get().GetComponent<cSprite>(knob) : nullptr)
                sprite->SetSpriteColor(MathLib::Vector4D(1.0f, 1.0f, 1.0f, 1.0f));
            PlaceKnob(page, row);
        }
    }

    void PlaceKnobsForTweens(const MenuElements& page)
    {
        for (std::int32_t row = 0; row < SLIDER_ROWS; ++row)
        {
            const Entity knob = page.Slot(Name(row, "SliderKnob"));
            MathLib::Vector3D position;
            if (!KnobAt(knob, RowVolume(row), position))
                continue;
            // Needs no null check, since KnobAt has just found this component.
            cUiLogic* logic = Core::Get().GetComponent<cUiLogic>(knob);
            // The first-set positions are rewritten while the second set, which defines the track,
            // stays untouched. The end point must be stored before the drop is subtracted: a knob
            // at y 0.5 gets NewPosition y 0.5 and OriginalPosition y 0.35.
            logic->NewPosition = position;
            position.y -= KNOB_TWEEN_DROP;
            logic->OriginalPosition = position;
        }
    }

    void HideRows(const MenuElements& page)
    {
        page.Hide("PausedBlackOverlayBG");
        page.Hide("PausedOptionsText");
        page.Hide("PausedOptionsLineDecor");
        // The Shell, Arrow and Icon parts are not touched here; DrawRow with highlight false
        // raises the reset flags on those.
        for (std::int32_t row = 0; row < SLIDER_ROWS; ++row)
            for (const char* suffix : {"Text", "BackBar", "SliderBar", "SliderKnob", "UnShell_L", "UnShell_R"})
                page.Hide(Name(row, suffix));
        page.Hide("PausedBackText");
        page.Hide("PausedBackIcon");
    }

    void DrawRow(const MenuElements& page, std::int32_t row, bool highlight)
    {
        // The Back row is a plain button of text and icon and has none of the slider parts listed
        // below.
        if (row == BACK_ROW)
        {
            if (highlight)
                page.HighlightButton("PausedBackText", "PausedBackIcon");
            else
                page.UnhighlightButton("PausedBackText", "PausedBackIcon");
            return;
        }
        using namespace UiTween;
        struct Part
        {
            const char* suffix;
            std::uint8_t off; // un-highlight
            std::uint8_t on;  // highlight
        };
        // The UnShell parts run opposite to the rest, so one pair of shells goes as the other
        // comes. Highlighting the sound row raises RESET2 on "PausedSoundUnShell_L" and ACTIVATE2
        // on "PausedSoundShell_L". Arrows and icon are switched off by RESET, not RESET2.
        static const Part PARTS[] = {
            {"Text", RESET2, ACTIVATE2},      {"SliderBar", RESET2, ACTIVATE2}, {"BackBar", RESET2, ACTIVATE2},
            {"UnShell_L", ACTIVATE2, RESET2}, {"UnShell_R", ACTIVATE2, RESET2}, {"Shell_L", RESET2, ACTIVATE2},
            {"Shell_R", RESET2, ACTIVATE2},   {"Arrow_L", RESET, ACTIVATE2},    {"Arrow_R", RESET, ACTIVATE2},
            {"Icon", RESET, ACTIVATE2},
        };
        for (const Part& part : PARTS)
            page.Raise(Name(row, part.suffix), highlight ? part.on : part.off);
    }
}
