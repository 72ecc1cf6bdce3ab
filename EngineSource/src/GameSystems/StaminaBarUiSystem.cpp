/*
 * Each update finds the display by its controller's name, follows its handle to the player, and
 * turns stamina into segment colours and experience into fill colours. The segments and the
 * experience fill each have two timers: one counts since the last event, and once it passes its
 * delay the other drives the fade. Events zero the timers first, then time is added, then colours
 * are chosen, so an event shows in the same frame. The segment count is kept between updates.
 */
#include "GameSystems/StaminaBarUiSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameComponents/Gameplay/cStaminaComponents.h"
#include "GameComponents/Graphics/GraphicsJson.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "Math/Vector4D.h"
#include "WinFramework/FrameTimer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace
{
    constexpr const char* CONTROLLER_NAME = "StaminaBarUiController";
    constexpr const char* SOURCE = "StaminaBarUiSystem";
    constexpr float EXP_CHANGE = FLT_EPSILON; // a smaller change of experience is no change
    // Both limits lie slightly above the exact thirds, so a fraction of exactly 1/3 or 2/3 still
    // belongs to the lower band.
    constexpr float ONE_THIRD = 0.34f;
    constexpr float TWO_THIRDS = 0.67f;

    const MathLib::Vector4D CLEAR(0.0f, 0.0f, 0.0f, 0.0f);
    const MathLib::Vector4D OPAQUE(1.0f, 1.0f, 1.0f, 1.0f);
    const MathLib::Vector4D FILL_GOLD(0.9294f, 0.8039f, 0.3098f, 1.0f);

    template <typename T>
    T* Of(Core& core, Entity entity)
    {
        // Entity 0 stands for no entity, so an unset handle gives null and the callers skip it.
        return entity != 0 ? core.GetComponent<T>(entity) : nullptr;
    }

    void SetColour(Core& core, Entity entity, const MathLib::Vector4D& colour)
    {
        if (cSprite* sprite = Of<cSprite>(core, entity))
            sprite->SetSpriteColor(colour);
    }

    // Moves the sprite's drawn colour towards transparent by the fraction (beyond 1 it lands
    // on transparent: the setter clamps).
    void FadeColour(Core& core, Entity entity, float fraction)
    {
        // Starts from the colour already faded, so the steps compound: fractions 0.1, 0.2 and 0.3
        // in successive frames leave about 0.9, 0.72 and 0.5 of the first colour, if nothing else
        // sets it in between.
        if (cSprite* sprite = Of<cSprite>(core, entity))
            sprite->SetSpriteColor(MathLib::Vector4DLerp(GraphicsJson::UnpackColor(sprite->color), CLEAR, fraction));
    }

    // The sound for the band the fraction falls in; above 1, null, and the caller plays nothing.
    const std::string* FillSound(float fraction)
    {
        if (fraction <= ONE_THIRD)
            return &cStaminaBarUiController::fillAudioOneThird;
        if (fraction <= TWO_THIRDS)
            return &cStaminaBarUiController::fillAudioTwoThird;
        if (fraction <= 1.0f)
            return &cStaminaBarUiController::fillAudioThreeThird;
        return nullptr;
    }
}

bool StaminaBarUiSystem::ExperienceFraction(const cStamina& stamina, double& fraction)
{
    fraction = 0.0;
    if (stamina._expToNextLevel == 0.0f)
        return false;
    // Two finite floats cannot overflow a double quotient, so the check below fails only for an
    // infinite or NaN input.
    const double f = static_cast<double>(stamina.currentExp) / static_cast<double>(stamina._expToNextLevel);
    if (!std::isfinite(f))
        return false;
    fraction = f;
    return true;
}

float StaminaBarUiSystem::StaminaFraction(const cStamina& stamina)
{
    // Written as a negation so that a NaN maximum also gives 0.
    if (!(stamina.maxStamina > 0.0f))
        return 0.0f;
    const float p = stamina.currentStamina / stamina.maxStamina;
    return std::isfinite(p) ? p : 0.0f;
}

void StaminaBarUiSystem::Init()
{
    // Update looks the display up by name and does not walk the entities this signature collects.
    DeclareSystemSignature<StaminaBarUiSystem>({COMPONENT_STAMINABARUICONTROLLER});
}

void StaminaBarUiSystem::ReportBadStamina(const cStamina& s, float dt)
{
    const bool badMax = !(s.maxStamina > 0.0f) || !std::isfinite(s.maxStamina) || !std::isfinite(s.currentStamina);
    const bool badExp = s._expToNextLevel == 0.0f || !std::isfinite(s._expToNextLevel) || !std::isfinite(s.currentExp);
    // Level 0 is reported even when the numbers are valid, because no segment is then shown.
    if (!badMax && !badExp && s.staminaLevel != 0)
        return;
    std::string message = "The player's stamina cannot be shown as it is:";
    if (badMax)
        message += " maxStamina " + std::to_string(s.maxStamina) + " (the bar shows empty)";
    if (badExp)
        message += " _expToNextLevel " + std::to_string(s._expToNextLevel) + " (the experience shows empty)";
    if (s.staminaLevel == 0)
        message += " staminaLevel 0 (no segment)";
    _badDataWarning.Warn(dt, SOURCE, message + ".");
}

void StaminaBarUiSystem::Update()
{
    const float dt = FrameTimer::GetDeltaTime();
    Core& core = Core::Get();
    const Entity controller = core.FindEntityByName(CONTROLLER_NAME);
    cStaminaBarUiController* c = Of<cStaminaBarUiController>(core, controller);
    if (c == nullptr)
        return;
    // Written before the player is looked up, so the controller has the last known count while
    // there is no player.
    c->segmentCount = _segmentCount;

    const Entity player = c->playerHandle.handleID;
    cStamina* s = Of<cStamina>(core, player);
    if (s == nullptr)
        return;
    const cPlayerAttribute* a = Of<cPlayerAttribute>(core, player);
    ReportBadStamina(*s, dt);
    // Past the tenth level the bar stands as at the tenth: the lists hold ten segments.
    _segmentCount = static_cast<std::int32_t>(std::min<std::uint32_t>(s->staminaLevel, MAX_SEGMENTS));
    c->segmentCount = _segmentCount;

    // Reached only when both the display and the player's stamina were found; until then the
    // request stays pending.
    if (_resetPending)
    {
        // Blanks all the segments, not just the shown ones: the colouring loop at the end never
        // touches those above the count.
        for (std::size_t k = 0; k < cStaminaBarUiController::BALL_COUNT; ++k)
        {
            SetColour(core, c->ballHandles[k].handleID, CLEAR);
            SetColour(core, c->ballBaseHandles[k].handleID, CLEAR);
        }
        if (cUiLogic* snail = Of<cUiLogic>(core, c->snailHandle.handleID))
            snail->ResetFlag = true;
        _resetPending = false;
    }

    if (s->isLevellingUp)
    {
        // With all ten segments shown nothing pops in and the bar timers run on; the flag is still
        // cleared below.
        if (_segmentCount < MAX_SEGMENTS)
        {
            _barTimer = _barFadeTimer = 0.0f;
            // The top segment pops in first.
            for (std::int32_t k = _segmentCount; k >= 1; --k)
                for (Entity e : {c->ballHandles[k - 1].handleID, c->ballBaseHandles[k - 1].handleID})
                    if (cUiLogic* logic = Of<cUiLogic>(core, e))
                        logic->ActivateFlag = true;
        }
        s->isLevellingUp = false;
    }

    // prevExp is only compared here, not updated: as long as the two values differ, each update
    // sets the sound playing again and holds the experience timers at zero.
    if (std::fabs(s->prevExp - s->currentExp) >= EXP_CHANGE)
    {
        double fraction = 0.0;
        // Without a valid level target the experience reads as empty and no sound is chosen.
        if (ExperienceFraction(*s, fraction))
            if (const std::string* sound = FillSound(static_cast<float>(fraction)))
                if (cAudioSource* audio = Of<cAudioSource>(core, controller))
                {
                    audio->SetAudioFile(*sound);
                    audio->SetisPlaying(true);
                }
        // Shows the fill again even when no sound was chosen.
        _expTimer = _expFadeTimer = 0.0f;
    }

    const float p = StaminaFraction(*s);
    // The share of the bar one segment stands for, 0.25 with four segments. With none it is 0 to
    // avoid the division, and the segment loop does not run.
    const float q = _segmentCount > 0 ? 1.0f / static_cast<float>(_segmentCount) : 0.0f;

    // Zeroed in every update of the flight, so the segments stay up and the delay starts only when
    // it ends.
    if (a != nullptr && a->currentState == FLYING)
        _barTimer = _barFadeTimer = 0.0f;

    // Both timers start equal to their delays, so the first update with a positive dt already
    // counts as past the delay and nothing shows until an event zeroes them.
    _expTimer += dt;
    _barTimer += dt;
    if (_barTimer > _barDelay)
        _barFadeTimer += dt;
    if (_expTimer > _expDelay)
        _expFadeTimer += dt;

    if (_expTimer > _expDelay)
        for (const ENTITYHANDLE& filler : c->fillerHandles)
            FadeColour(core, filler.handleID, _expFadeTimer / _expFadeTime);
    else
    {
        // Set anew in every update of the delay, which also undoes an earlier fade.
        SetColour(core, c->fillerHandles[0].handleID, OPAQUE);
        SetColour(core, c->fillerHandles[1].handleID, OPAQUE);
        SetColour(core, c->fillerHandles[2].handleID, FILL_GOLD);
    }

    // The lists may be shorter than the count; the smallest of the three keeps both indexes
    // inside.
    const std::size_t shown =
        std::min({static_cast<std::size_t>(_segmentCount), c->ballList.size(), c->ballBaseList.size()});
    for (std::size_t i = 0; i < shown; ++i)
    {
        const Entity ball = c->ballList[i];
        const Entity base = c->ballBaseList[i];
        const float top = static_cast<float>(i + 1) * q; // the stamina fraction at the segment's top
        // Fades only while at least one segment's worth of stamina is left: with four segments, a
        // fraction of 0.2 is below 0.25 and the bar stays visible however long ago it was needed.
        if (_barTimer > _barDelay && p >= q)
        {
            FadeColour(core, ball, _barFadeTimer / _barFadeTime);
            FadeColour(core, base, _barFadeTimer / _barFadeTime);
        }
        else if (p > top)
        {
            SetColour(core, ball, OPAQUE);
            SetColour(core, base, OPAQUE);
        }
        else
        {
            // Partly filled in proportion; wholly above the stamina it clamps to transparent.
            const float z = 1.0f - (top - p) / q;
            // With four segments and a fraction of 0.6, the third segment's top is 0.75 and z is 1
            // - 0.15 / 0.25 = 0.4; the fourth gets -0.6, which clamps to 0.
            SetColour(core, ball, MathLib::Vector4D(z, z, z, z));
            // The base stays opaque even where its ball is empty, so a spent segment can still be
            // seen.
            SetColour(core, base, OPAQUE);
        }
    }
}
