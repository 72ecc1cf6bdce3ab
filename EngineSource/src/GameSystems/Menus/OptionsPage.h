#pragma once
// What the title options and the pause options share: the four rows, the volume step, the
// knob placement and the row highlights. Both controllers hold the page's slots under the
// same names.

#include "Architecture/ECS/ECSTypes.h"

#include <cstdint>

class MenuElements;

namespace OptionsPage
{
    constexpr std::int32_t MUSIC_ROW = 0, SOUND_ROW = 1, NARRATION_ROW = 2, BACK_ROW = 3;
    constexpr std::int32_t SLIDER_ROWS = 3;

    // One step of a 0-to-1 volume: at or below 0.2 a decrease gives 0, at or above 0.8 an
    // increase gives exactly 1.
    float VolumeDown(float volume);
    float VolumeUp(float volume);

    // The slot-name prefix of a row ("PausedMusic", "PausedSound", "PausedBrightness", "PausedBack").
    const char* RowPrefix(std::int32_t row);
    // The stored volume of a slider row (1 without a sound facade).
    float RowVolume(std::int32_t row);
    // Steps a slider row's volume and applies it to the row's channel groups (the sound row
    // sets SFX and SFX_PAUSE together). False for the Back row or without a sound facade.
    bool StepVolume(std::int32_t row, bool up);

    // Shows the page with the music row highlighted. The knobs are placed by the slider refresh.
    void Open(const MenuElements& page);
    // The slider refresh: every knob white and placed at its volume.
    void RefreshKnobs(const MenuElements& page);
    // Places a row's knob along its track (second-set positions of its tween) at its volume.
    void PlaceKnob(const MenuElements& page, std::int32_t row);
    // Before the page closes: each knob's show/hide tween runs between its slider position and
    // 0.15 below it.
    void PlaceKnobsForTweens(const MenuElements& page);
    // Hides the page texts and the slider rows' text, bars, knobs and unshells, and Back.
    void HideRows(const MenuElements& page);
    // Un-highlights or highlights one row.
    void DrawRow(const MenuElements& page, std::int32_t row, bool highlight);
}
