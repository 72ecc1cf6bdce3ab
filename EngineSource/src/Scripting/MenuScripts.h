#pragma once
// Menu controllers, option arrows and masks, the menu music and the splash screen.
// Registered by name and bound by the operations each class overrides; the bodies left empty
// here are not built yet.

#include "Scripting/Gameplay/UiTweenPlayer.h"
#include "Scripting/KVR_Behaviour.h"

class SplashScreenScript : public KVR_Behaviour
{
public:
    void Update() override {}

    bool _secondLogoPending = true; // the second logo's animation has yet to be started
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

class UiControllerScript : public KVR_Behaviour
{
public:
    void Start() override {}
};

class MainMenuBGM : public KVR_Behaviour
{
public:
    void Start() override {}
};

class PauseMenuUiControllerScript : public KVR_Behaviour
{
public:
    void Start() override {}
};

// Fills the stamina bar controller's handles by name and appends the segment ids to its lists.
class StaminaBarUiControllerScript : public KVR_Behaviour
{
public:
    void Start() override;
};
