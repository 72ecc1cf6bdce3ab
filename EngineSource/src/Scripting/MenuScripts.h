#pragma once
// Menu controllers, option arrows and masks, the menu music and the splash screen.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "Scripting/KVR_Behaviour.h"

class SplashScreenScript : public KVR_Behaviour
{
public:
    void Update() override {}

    bool _secondLogoPending = true; // the second logo's animation has yet to be started
};

class OptionMusicMaskScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class OptionDialogMaskScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class OptionSoundMaskScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class OptionArrowScript : public KVR_Behaviour
{
public:
    void Update() override {}
};

class SpecialOptionArrowScript : public KVR_Behaviour
{
public:
    void Update() override {}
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

class StaminaBarUiControllerScript : public KVR_Behaviour
{
public:
    void Start() override {}
};
