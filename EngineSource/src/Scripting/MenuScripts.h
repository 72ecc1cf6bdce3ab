#pragma once
// Menu controllers, option arrows and masks, the menu music and the splash screen.
// Registered by name and bound by the operations each class overrides; the bodies left empty
// here are not built yet.

#include "Scripting/Gameplay/UiTweenPlayer.h"
#include "Scripting/KVR_Behaviour.h"

#include <cstdint>

// Shows the splash scene's three logos ("Corvane" with "CorvaneCopyright", the animated
// "Vell Kora", "FMOD") one after the other through their cUiLogic flags, timed by each logo's
// "Delay Time" and "Animate Time", then hands over to the loading screen and the asset loader.
// A logo that is missing, or lacks a component it needs, counts as a logo of zero times that is
// not touched, so the splash always moves on.
class SplashScreenScript : public KVR_Behaviour
{
public:
    void Update() override;

    std::int32_t splashStage = 0; // 0 first logo, 1 second, 2 third, 3 third leaving
    float splashTimer = 0.0f;     // seconds since the stage began (runs on through stage 3)
    bool firstLogoStarted = false;
    bool secondLogoStarted = false;
    bool thirdLogoStarted = false;
    bool logoAnimationPending = true; // the second logo's sprite animation is yet to start
};

// The visible part of a volume slider: the mask window follows the music volume.
class OptionMusicMaskScript : public KVR_Behaviour
{
public:
    void Update() override;
};

// The same for the narration volume.
class OptionDialogMaskScript : public KVR_Behaviour
{
public:
    void Update() override;
};

// The same for the sound-effect volume.
class OptionSoundMaskScript : public KVR_Behaviour
{
public:
    void Update() override;
};

// An option arrow: swings between its second-set values until "Reset Flag" plays it out.
class OptionArrowScript : public KVR_Behaviour
{
public:
    void Update() override;

    UiTween::PlayerFields tween;
};

// An option arrow that starts swinging by itself after its entrance.
class SpecialOptionArrowScript : public KVR_Behaviour
{
public:
    void Update() override;

    UiTween::PlayerFields tween;
};

// On the title scene's "UiController": resets the menu system to the title state and fills
// the handle slots and lists of its cUiController by entity name.
class UiControllerScript : public KVR_Behaviour
{
public:
    void Start() override;
};

// Starts its entity's sound.
class MainMenuBGM : public KVR_Behaviour
{
public:
    void Start() override;
};

// Fills the pause controller's named slots by entity name; a name the scene lacks, or one
// whose entity has no cUiLogic, is reported and left for the menus to skip.
class PauseMenuUiControllerScript : public KVR_Behaviour
{
public:
    void Start() override;
};

// Fills the stamina bar controller's handles by name and appends the segment ids to its lists.
class StaminaBarUiControllerScript : public KVR_Behaviour
{
public:
    void Start() override;
};
