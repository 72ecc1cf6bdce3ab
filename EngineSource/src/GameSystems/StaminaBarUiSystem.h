#pragma once
// The stamina heads-up display: fills the segments from the player's stamina, plays the fill
// sound when experience changes, pops the segments in at a level-up and fades the bar and the
// experience fill out once they have shown for a while. Runs after the script host, so its
// colours win over those the display scripts set in the same frame.

#include "Architecture/ECS/System.h"
#include "Debug/Diagnostics.h"

#include <cstdint>

class cStaminaBarUiController;
class cStamina;

class StaminaBarUiSystem : public System
{
public:
    // The display has this many segments; a higher stamina level shows as this many.
    static constexpr std::int32_t MAX_SEGMENTS = 10;

    void Init() override;
    void Update() override;
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    // currentExp over _expToNextLevel in double precision; false (and 0) when the target is 0
    // or the quotient is not finite: the experience then shows as empty.
    static bool ExperienceFraction(const cStamina& stamina, double& fraction);
    // currentStamina over maxStamina; 0 when maxStamina is not positive or the quotient is not finite.
    static float StaminaFraction(const cStamina& stamina);

    bool _resetPending = true;     // blank every segment in the next update that finds the display
    std::int32_t _segmentCount = 0; // segments shown: the player's stamina level, at most MAX_SEGMENTS
    float _expTimer = 2.0f;        // seconds since the experience last changed
    float _expDelay = 2.0f;        // seconds the experience fill shows before it fades
    float _expFadeTimer = 0.0f;    // seconds the experience fill has been fading
    float _expFadeTime = 1.0f;     // scale of the experience fill's fade, seconds
    float _barTimer = 2.0f;        // seconds since the segments were last needed
    float _barDelay = 2.0f;        // seconds the segments show before they fade
    float _barFadeTimer = 0.0f;    // seconds the segments have been fading
    float _barFadeTime = 1.0f;     // scale of the segments' fade, seconds

private:
    void ReportBadStamina(const cStamina& stamina, float dt);

    Debug::WarningLimiter _badDataWarning;
};
