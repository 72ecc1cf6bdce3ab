#pragma once
// The volume arithmetic and knob placement shared by the two options pages.

#include "Architecture/ECS/ECSTypes.h"

#include <cstdint>

namespace VolumeSliders
{
    // One step of 0.2: at or below 0.2 drops to 0, at or above 0.8 jumps to exactly 1.
    float StepDown(float volume);
    float StepUp(float volume);
    // The knob's rect "Position" at volume along its track (its cUiLogic's second-set positions),
    // dirty-marked. A knob without its components is skipped.
    void PlaceKnob(Entity knob, float volume);
    // Points the knob's show/hide tween at its slider position and 0.15 below it.
    void PlaceKnobForTween(Entity knob, float volume);
}
