/*
 * Stores, registers and partly drives the level components: director, room, camera controller,
 * fade effect and player thought. One field list per component serves both saving and loading, so
 * a key and its place in the order are set once. The rest is mainly the fade state machine, which
 * a trigger arms and which then runs through delay, fade, display and opposite fade, one phase per
 * call. Sprites and labels share that machine and differ in how the level is written and how the
 * ends of a fade are treated.
 */
#include "GameComponents/Gameplay/cLevelComponents.h"

#include "GameComponents/Gameplay/GameplayJson.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Math/MathLib.h"
#include "WinFramework/FrameTimer.h"

#include <rttr/registration>

// These counts are the exclusive upper bounds for enumeration values read from JSON. They must
// grow with the enumeration, or a newly added value is written but refused on load. They
// specialise a template of another namespace, so they have to stay at global scope, ahead of the
// field lists that use them.
GAMEPLAY_ENUM_COUNT(EndingCutSceneState, 4);
// With 12, a stored RoomType of 11 is accepted, while 12 is reported as outside 0 to 11 and the
// field keeps its value.
GAMEPLAY_ENUM_COUNT(RoomEnum, 12);
GAMEPLAY_ENUM_COUNT(FadeEffectType, 2);
GAMEPLAY_ENUM_COUNT(FadeState, 4);
GAMEPLAY_ENUM_COUNT(DialogueType, 3);

namespace
{
    using namespace GameplayJson;

    // C is deduced as const when writing and as non-const when reading, so this one body serves
    // both. The stored form follows from each member's type through the Field overloads; changing
    // a member's type can therefore change the format of existing data. resetLevel is registered
    // for reflection below but is not listed here, so it is not saved.
    template <typename IO, typename C>
    void DirectorFields(IO& io, C& c)
    {
        Field(io, "playerEntityID", c.playerEntityID);
        Field(io, "collectedTotemCount", c.collectedTotemCount);
        Field(io, "fadeToBlackEntityID", c.fadeToBlackEntityID);
        Field(io, "winTotemCount", c.winTotemCount);
        Field(io, "BGMAudio", c.BGMAudio);
        Field(io, "isPlayingBGM", c.isPlayingBGM);
        Field(io, "totemName", c.totemName);
        Field(io, "endTriggerName", c.endTriggerName);
        Field(io, "fadeToBlackName", c.fadeToBlackName);
        Field(io, "playerName", c.playerName);
        Field(io, "cutscene_baby_name", c.cutscene_baby_name);
        Field(io, "cutscene_critter_name", c.cutscene_critter_name);
        Field(io, "cutscene_critterTrigger_name", c.cutscene_critterTrigger_name);
        Field(io, "cutscene_babyTrigger_name", c.cutscene_babyTrigger_name);
        Field(io, "is_cutscene_LevelStart_played", c.is_cutscene_LevelStart_played);
        Field(io, "liftName", c.liftName);
        Field(io, "endingCutsceneGrandmothName", c.endingCutsceneGrandmothName);
        Field(io, "endingCutsceneGrandmothID", c.endingCutsceneGrandmothID);
        Field(io, "endingCutsceneRockName", c.endingCutsceneRockName);
        Field(io, "endingCutsceneRockID", c.endingCutsceneRockID);
        Field(io, "endingCutsceneTriggerName", c.endingCutsceneTriggerName);
        Field(io, "endingCutsceneTriggerID", c.endingCutsceneTriggerID);
        Field(io, "endingCutsceneCameraName", c.endingCutsceneCameraName);
        Field(io, "endingCutsceneCameraID", c.endingCutsceneCameraID);
        Field(io, "endingCutsceneStatueName", c.endingCutsceneStatueName);
        Field(io, "endingCutsceneStatueID", c.endingCutsceneStatueID);
        Field(io, "endingCutsceneTotemRequirement", c.endingCutsceneTotemRequirement);
        Field(io, "endingCutsceneState", c.endingCutsceneState);
    }

    // RoomMin and RoomMax are not stored. They follow from RoomScale and a centre, so UpdateBounds
    // has to run after a load before they match the loaded room.
    template <typename IO, typename C>
    void RoomFields(IO& io, C& c)
    {
        Field(io, "RoomCameraPosition", c.RoomCameraPosition);
        Field(io, "RoomScale", c.RoomScale);
        Field(io, "RoomCameraOffSet", c.RoomCameraOffSet);
        Field(io, "ZoomLevel", c.ZoomLevel);
        Field(io, "ZoomTime", c.ZoomTime);
        Field(io, "DelayTime", c.DelayTime);
        Field(io, "PlayOnce", c.PlayOnce);
        Field(io, "NextCondition", c.NextCondition);
        // This enumeration is stored unsigned, unlike the others in this code, which go through
        // Field as signed integers.
        UnsignedEnum(io, "RoomType", c.RoomType);
    }

    template <typename IO, typename C>
    void CameraControllerFields(IO& io, C& c)
    {
        Field(io, "ZoomOutFlag1", c.ZoomOutFlag1);
        Field(io, "ZoomOutFlag1Value", c.ZoomOutFlag1Value);
        Field(io, "ZoomOutFlag1Delay", c.ZoomOutFlag1Delay);
        Field(io, "RoomCameraFlag1", c.RoomCameraFlag1);
        Field(io, "RoomCameraFlag1Position", c.RoomCameraFlag1Position);
    }

    // The counters, the current state and the playing flag are stored along with the settings, so
    // a fade saved halfway continues from the same phase and time after loading.
    template <typename IO, typename C>
    void FadeEffectFields(IO& io, C& c)
    {
        Field(io, "fadeEffectType", c.fadeEffectType);
        Field(io, "currentFadeState", c.currentFadeState);
        Field(io, "_fadeDelayTime", c._fadeDelayTime);
        Field(io, "_fadeTime", c._fadeTime);
        Field(io, "fadeDelayTimeCounter", c.fadeDelayTimeCounter);
        Field(io, "fadeTimeCounter", c.fadeTimeCounter);
        Field(io, "displayTimeCounter", c.displayTimeCounter);
        Field(io, "_displayTime", c._displayTime);
        Field(io, "_minAlphaPercent", c._minAlphaPercent);
        Field(io, "_maxAlphaPercent", c._maxAlphaPercent);
        Field(io, "isPlayingEffect", c.isPlayingEffect);
    }

    template <typename IO, typename C>
    void PlayerThoughtFields(IO& io, C& c)
    {
        // The keys here contain spaces and differ from the member names; they are part of the
        // stored format, so renaming a member must leave them alone.
        Field(io, "Dialog Type", c.DialogType);
        // SignedId refuses a negative number on load, where a plain cast would turn it into a huge
        // id.
        SignedId(io, "attached ID", c.attachedID);
    }
}

// Each line defines the writer and the reader for one class, with the class name used as the
// source in range messages. The reader returns true even when keys were absent or values refused.
GAMEPLAY_COMPONENT_JSON(cEpisodeLevelDirector, DirectorFields)
GAMEPLAY_COMPONENT_JSON(cRoom, RoomFields)
GAMEPLAY_COMPONENT_JSON(cCameraController, CameraControllerFields)
GAMEPLAY_COMPONENT_JSON(cFadeEffect, FadeEffectFields)
GAMEPLAY_COMPONENT_JSON(cTriggerPlayerThought, PlayerThoughtFields)

COMPONENT_STORAGE_INSTANCES(cEpisodeLevelDirector);
COMPONENT_STORAGE_INSTANCES(cRoom);
COMPONENT_STORAGE_INSTANCES(cCameraController);
COMPONENT_STORAGE_INSTANCES(cFadeEffect);
COMPONENT_STORAGE_INSTANCES(cTriggerPlayerThought);

// RoomScale acts as a half extent, so the room is twice as wide and high as its scale. Centre (10,
// 4) with scale (3, 2) gives a minimum of (7, 2) and a maximum of (13, 6). The bounds are a
// snapshot: a scale written directly to the field does not reach them until the next call. A
// negative scale would swap minimum and maximum.
void cRoom::UpdateBounds(const MathLib::Vector3D& centre)
{
    RoomMin = MathLib::Vector3D(centre.x - RoomScale.x, centre.y - RoomScale.y, centre.z);
    RoomMax = MathLib::Vector3D(centre.x + RoomScale.x, centre.y + RoomScale.y, centre.z);
}

// No clamping happens here, although StepFade can pass a level slightly outside 0 to 1, because
// its counter drops below zero before a phase ends.
void ApplySpriteFadeLevel(cSprite& sprite, float level) { sprite.SetFadeLevel(level); }

void ApplyLabelFadeLevel(cLabel& label, float level) { label.SetFadeLevel(level); }

namespace
{
    // Fade times up to this value, negative ones included, count as instant, which keeps them out
    // of the divisions below.
    constexpr float EPSILON = 1.1920929e-7f;

    // One step of a fade. bounded: a sprite, whose fade-in stops at _maxAlphaPercent and whose
    // fade-out stops at _minAlphaPercent; a label writes every computed level.
    template <typename WriteLevel>
    void StepFade(cFadeEffect& f, const cTriggerSwitch& trigger, bool bounded, WriteLevel write)
    {
        const float dt = FrameTimer::GetDeltaTime();

        // Arming: a trigger that is on keeps the display phase from ending.
        if (trigger.currentState == ON)
        {
            // Refilled on each call while the trigger is on, so the display phase counts down from
            // full again each time. This holds the phase only if _displayTime is above zero;
            // otherwise display moves on at once.
            f.displayTimeCounter = f._displayTime;
            if (!f.isPlayingEffect)
            {
                // Only the change from off to on refills these counters. Refilling them on each
                // call while the trigger is on would keep the delay from running out before the
                // effect is marked as playing.
                if (trigger.previousState == OFF)
                {
                    f.fadeTimeCounter = f._fadeTime;
                    f.fadeDelayTimeCounter = f._fadeDelayTime;
                }
                // Playing starts only from NORMAL. A trigger that comes on during a later phase
                // does not restart the sequence.
                if (f.currentFadeState == NORMAL)
                    f.isPlayingEffect = true;
            }
        }

        const float fadeTime = f._fadeTime;
        // The percentages become levels on the 0 to 1 scale of the fade: 80 becomes 0.8.
        const float lo = f._minAlphaPercent / 100.0f;
        const float hi = f._maxAlphaPercent / 100.0f;
        // A reference, so the count-downs below change the component and carry over to the next
        // call.
        float& c = f.fadeTimeCounter;
        // The level is written before the end test, which uses the counter before this step's
        // count-down.
        const auto fadeOut = [&](FadeState next) {
            // An instant fade writes 0 even for a sprite with a higher minimum, and finishes in
            // this call.
            if (fadeTime <= EPSILON)
            {
                f.isPlayingEffect = false;
                write(0.0f);
                f.currentFadeState = next;
                return;
            }
            // The counter runs from fadeTime down past zero, so the level falls from 1. With a
            // fade time of 2 and steps of 0.5, the levels are 1, 0.75, 0.5, 0.25, 0 and finally
            // -0.25, where the fade ends.
            const float level = c / fadeTime;
            // Below the minimum a sprite keeps its last written level while the counter runs on,
            // so the minimum does not shorten the phase. With a minimum of 30 percent, the example
            // above leaves the sprite at 0.5, not at 0.3.
            if (!bounded || level >= lo)
                write(level);
            if (c < 0.0f)
            {
                f.isPlayingEffect = false;
                f.currentFadeState = next;
                // The last computed level of a label is below zero, so a label returning to NORMAL
                // is set to exactly 0. A sprite is left at its last level.
                if (!bounded && next == NORMAL)
                    write(0.0f);
            }
            else
                c -= dt;
        };
        const auto waitDelay = [&](FadeState next) {
            // Without this an idle effect in NORMAL would run its delay and start with no trigger.
            if (!f.isPlayingEffect)
                return;
            // With a delay of 0.5 and steps of 0.2, the counter goes to 0.3, 0.1 and -0.1; the
            // fourth call changes the state and the fifth writes the first level.
            if (f.fadeDelayTimeCounter > 0.0f)
            {
                f.fadeDelayTimeCounter -= dt;
                return;
            }
            // Refilled now so that the next run waits the full delay too.
            f.fadeDelayTimeCounter = f._fadeDelayTime;
            f.currentFadeState = next;
        };
        const auto display = [&](FadeState next) {
            if (f.displayTimeCounter > 0.0f)
            {
                f.displayTimeCounter -= dt;
                return;
            }
            // The previous fade left the counter at or below zero, so the second fade needs a full
            // one. The playing flag is set again because a fade-out that led into the display
            // phase cleared it.
            c = fadeTime;
            f.isPlayingEffect = true;
            f.currentFadeState = next;
        };

        // The order is NORMAL, FADING_IN, DISPLAYING, FADING_OUT and back to NORMAL. Each call
        // handles one state, so a new state first acts on the following call.
        if (f.fadeEffectType == FADE_IN)
        {
            switch (f.currentFadeState)
            {
            case NORMAL:
                waitDelay(FADING_IN);
                return;
            case FADING_IN:
            {
                // An instant fade-in goes straight to full level, whatever the maximum is.
                if (fadeTime <= EPSILON)
                {
                    write(1.0f);
                    f.displayTimeCounter = f._displayTime;
                    f.currentFadeState = DISPLAYING;
                    return;
                }
                const float level = (fadeTime - c) / fadeTime;
                // Above the maximum a sprite keeps its last level. With a maximum of 80 percent, a
                // fade time of 2 and steps of 0.5, it gets 0, 0.25, 0.5 and 0.75, and the computed
                // 1 is skipped.
                if (!bounded || level <= hi)
                    write(level);
                // A label ends as soon as the counter reaches zero, where its level is exactly 1;
                // a sprite needs the counter below zero, which takes one more call in that case.
                const bool ended = bounded ? c < 0.0f : c <= 0.0f;
                if (ended)
                {
                    // The playing flag stays set here, so the trigger cannot refill the fade
                    // counters during the display phase.
                    f.displayTimeCounter = f._displayTime;
                    f.currentFadeState = DISPLAYING;
                }
                else
                    c -= dt;
                return;
            }
            case DISPLAYING:
                display(FADING_OUT);
                return;
            case FADING_OUT:
                fadeOut(NORMAL);
                return;
            default:
                return;
            }
        }
        // The mirrored order: NORMAL, FADING_OUT, DISPLAYING, FADING_IN and back to NORMAL. The
        // display phase is the time spent faded out.
        if (f.fadeEffectType == FADE_OUT)
        {
            switch (f.currentFadeState)
            {
            case NORMAL:
                waitDelay(FADING_OUT);
                return;
            case FADING_OUT:
                fadeOut(DISPLAYING);
                return;
            case DISPLAYING:
                display(FADING_IN);
                return;
            case FADING_IN:
            {
                if (fadeTime <= EPSILON)
                {
                    write(1.0f);
                    f.displayTimeCounter = f._displayTime;
                    f.isPlayingEffect = false;
                    f.currentFadeState = NORMAL;
                    return;
                }
                // A sprite stays at the level its fade-out left until the rising level passes it.
                const float level = (fadeTime - c) / fadeTime;
                if (!bounded || level >= lo)
                    write(level);
                // This fade-in closes the sequence, so the playing flag is cleared and the state
                // returns to NORMAL, ready for the next arming.
                if (c < 0.0f)
                {
                    f.displayTimeCounter = f._displayTime;
                    f.isPlayingEffect = false;
                    f.currentFadeState = NORMAL;
                    // The counter is below zero here, so the computed level has passed 1: a fade
                    // time of 2 with the counter at -0.5 gives 1.25. The label is put back to
                    // exactly 1.
                    if (!bounded)
                        write(1.0f);
                }
                else
                    c -= dt;
                return;
            }
            default:
                return;
            }
        }
    }
}

// Each call advances the fade's counters by a whole frame, so a fade component should be stepped
// once per frame; driving a sprite and a label from the same one would run it at double speed.
void UpdateSpriteFadeEffect(cSprite* sprite, cFadeEffect* fade, cTriggerSwitch* trigger)
{
    // With any of the three absent nothing advances, so the fade pauses where it is.
    if (!sprite || !fade || !trigger)
        return;
    StepFade(*fade, *trigger, true, [sprite](float level) { ApplySpriteFadeLevel(*sprite, level); });
}

// Passing false drops the minimum and maximum percentages: a label fades over the full range
// whatever they are set to.
void UpdateLabelFadeEffect(cLabel* label, cFadeEffect* fade, cTriggerSwitch* trigger)
{
    if (!label || !fade || !trigger)
        return;
    StepFade(*fade, *trigger, false, [label](float level) { ApplyLabelFadeLevel(*label, level); });
}

// The names given here are lookup keys for reflection and separate from the JSON keys: the room's
// ZoomLevel is stored as ZoomLevel but registered as RoomZoomLevel. Properties with the reference
// policy hand out the member itself; the others, such as the strings and enumerations, hand out a
// copy, so a change to them has to be set back through the property.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<EndingCutSceneState>("EndingCutSceneState")(
        value("STATUE_CRACK", STATUE_CRACK), value("ZUZ_AND_GRANDMOTH_CONVO", ZUZ_AND_GRANDMOTH_CONVO),
        value("GRANDMOTH_EARTHBEND", GRANDMOTH_EARTHBEND), value("GRANDMOTH_AFTER_EARTHBEND", GRANDMOTH_AFTER_EARTHBEND));
    using D = cEpisodeLevelDirector;
    registration::class_<D>("cEpisodeLevelDirector Component")
        .property("collectedTotemCount", &D::collectedTotemCount)(policy::prop::as_reference_wrapper)
        .property("winTotemCount", &D::winTotemCount)(policy::prop::as_reference_wrapper)
        .property("BGMAudio", &D::BGMAudio)
        .property("isPlayingBGM", &D::isPlayingBGM)(policy::prop::as_reference_wrapper)
        .property("resetLevel", &D::resetLevel)(policy::prop::as_reference_wrapper)
        .property("totemName", &D::totemName)
        .property("endTriggerName", &D::endTriggerName)
        .property("playerName", &D::playerName)
        .property("fadeToBlackName", &D::fadeToBlackName)
        .property("liftName", &D::liftName)
        .property("cutscene_baby_name", &D::cutscene_baby_name)
        .property("cutscene_critter_name", &D::cutscene_critter_name)
        .property("cutscene_babyTrigger_name", &D::cutscene_babyTrigger_name)
        .property("cutscene_critterTrigger_name", &D::cutscene_critterTrigger_name)
        .property("is_cutscene_LevelStart_played", &D::is_cutscene_LevelStart_played)(
            policy::prop::as_reference_wrapper)
        .property("endingCutsceneTriggerName", &D::endingCutsceneTriggerName)
        .property("endingCutsceneRockName", &D::endingCutsceneRockName)
        .property("endingCutsceneGrandmothName", &D::endingCutsceneGrandmothName)
        .property("endingCutsceneCameraName", &D::endingCutsceneCameraName)
        .property("endingCutsceneStatueName", &D::endingCutsceneStatueName)
        .property("endingCutsceneTotemRequirement", &D::endingCutsceneTotemRequirement)(
            policy::prop::as_reference_wrapper)
        .property("endingCutsceneState", &D::endingCutsceneState);

    registration::enumeration<RoomEnum>("RoomType")(
        value("Zoom", Zoom), value("StaticRoom", StaticRoom), value("CinematicCamera", CinematicCamera),
        value("FadeToBlack", FadeToBlack), value("CameraShake", CameraShake), value("Boomerang", Boomerang),
        value("Ui Blur", UiBlur), value("Swipe Down", SwipeDown), value("Swipe Up", SwipeUp),
        value("Swipe Left", SwipeLeft), value("Swipe Right", SwipeRight), value("LevelUpBlur", LevelUpBlur));
    registration::class_<cRoom>("Room Component")
        .constructor(&cRoom::CreateShared)
        .property("RoomCameraPosition", &cRoom::RoomCameraPosition)(policy::prop::as_reference_wrapper)
        .property("RoomScale", &cRoom::RoomScale)(policy::prop::as_reference_wrapper)
        .property("RoomZoomLevel", &cRoom::ZoomLevel)(policy::prop::as_reference_wrapper)
        .property("RoomZoomTime", &cRoom::ZoomTime)(policy::prop::as_reference_wrapper)
        .property("DelayTime", &cRoom::DelayTime)(policy::prop::as_reference_wrapper)
        .property("RoomEnum", &cRoom::RoomType)
        .property("PlayOnce", &cRoom::PlayOnce)(policy::prop::as_reference_wrapper)
        .property("NextCondition", &cRoom::NextCondition)(policy::prop::as_reference_wrapper)
        .property("RoomCameraOffSet", &cRoom::RoomCameraOffSet)(policy::prop::as_reference_wrapper)
        .method("SetRoomCameraPosition", &cRoom::SetRoomCameraPosition)
        .method("SetRoomScale", &cRoom::SetRoomScale);

    registration::class_<cCameraController>("Camera Controller Component")
        .constructor(&cCameraController::CreateShared)
        .property("ZoomOutFlag1", &cCameraController::ZoomOutFlag1)
        .property("ZoomOutFlag1Value", &cCameraController::ZoomOutFlag1Value)
        .property("ZoomOutFlag1Delay", &cCameraController::ZoomOutFlag1Delay)
        .property("RoomCameraFlag1", &cCameraController::RoomCameraFlag1)
        .property("RoomCameraFlag1Position", &cCameraController::RoomCameraFlag1Position)(
            policy::prop::as_reference_wrapper)
        .method("SetRoomCameraFlag1Position", &cCameraController::SetRoomCameraFlag1Position)
        .method("SetZoomOutFlag1Value", &cCameraController::SetZoomOutFlag1Value)
        .method("SetZoomOutFlag1Delay", &cCameraController::SetZoomOutFlag1Delay);

    registration::enumeration<FadeEffectType>("FadeEffectType")(value("FADE_IN", FADE_IN), value("FADE_OUT", FADE_OUT));
    registration::enumeration<FadeState>("FadeState")(value("FADING_IN", FADING_IN), value("FADING_OUT", FADING_OUT),
                                                      value("DISPLAYING", DISPLAYING), value("NORMAL", NORMAL));
    registration::class_<cFadeEffect>("FadeEffect Component")
        .property("fadeEffectType", &cFadeEffect::fadeEffectType)
        .property("currentFadeState", &cFadeEffect::currentFadeState)
        .property("fadeTimeCounter", &cFadeEffect::fadeTimeCounter)(policy::prop::as_reference_wrapper)
        .property("_fadeTime", &cFadeEffect::_fadeTime)(policy::prop::as_reference_wrapper)
        .property("displayTimeCounter", &cFadeEffect::displayTimeCounter)(policy::prop::as_reference_wrapper)
        .property("_displayTime", &cFadeEffect::_displayTime)(policy::prop::as_reference_wrapper)
        .property("fadeDelayTimeCounter", &cFadeEffect::fadeDelayTimeCounter)(policy::prop::as_reference_wrapper)
        .property("_fadeDelayTime", &cFadeEffect::_fadeDelayTime)(policy::prop::as_reference_wrapper)
        .property("_maxAlphaPercent", &cFadeEffect::_maxAlphaPercent)(policy::prop::as_reference_wrapper)
        .property("_minAlphaPercent", &cFadeEffect::_minAlphaPercent)(policy::prop::as_reference_wrapper)
        .property("isPlayingEffect", &cFadeEffect::isPlayingEffect)(policy::prop::as_reference_wrapper);

    registration::enumeration<DialogueType>("DialogueType")(value("RANDOM_THOUGHTS", RANDOM_THOUGHTS),
                                                            value("STAMINA_THOUGHTS", STAMINA_THOUGHTS),
                                                            value("TOTEM_THOUGHTS", TOTEM_THOUGHTS));
    registration::class_<cTriggerPlayerThought>("TriggerPlayerThought Component")
        .property("Dialog Type", &cTriggerPlayerThought::DialogType)
        .property("attached ID", &cTriggerPlayerThought::attachedID)(policy::prop::as_reference_wrapper);
}
