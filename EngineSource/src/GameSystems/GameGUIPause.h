#pragma once
// The menus of the pause book: its five buttons, its options page and its Yes/No. Each reads
// and writes the flags of the menu system that GameGUI::Get names, and reaches its entities
// through the handle slots of the "PausedMenuUIController" entity's cPauseMenuUiController.

#include "Architecture/ECS/System.h"

#include <array>
#include <cstddef>
#include <string>

class cPauseMenuUiController;

namespace PauseBook
{
    // The controller's slot names in slot order; an empty name is a slot nothing fills.
    const std::array<const char*, 79>& SlotNames();
    // The entity in the named slot, 0 for a name that is no slot or an empty slot.
    Entity Slot(cPauseMenuUiController& controller, const std::string& name);
    // The controller of the current world's "PausedMenuUIController", or null.
    cPauseMenuUiController* FindController();

    // The four cUiLogic flags on the slot's entity; a slot without a cUiLogic is skipped.
    void Show(cPauseMenuUiController& c, const std::string& name);
    void Hide(cPauseMenuUiController& c, const std::string& name);
    void Highlight(cPauseMenuUiController& c, const std::string& name);
    void Unhighlight(cPauseMenuUiController& c, const std::string& name);
    // The button click of the "ButtonsAudio" slot.
    void Click(cPauseMenuUiController& c);

    // Hides the eight entities of the Yes/No.
    void HideConfirmation(cPauseMenuUiController& c);
    // Re-places the knobs for their tweens and hides the whole options page.
    void ClosePauseOptions(cPauseMenuUiController& c);
}

// The common state of a menu: its selection, the selection last drawn, and its input timer.
// Only Update and Render do work.
class GameGUI_SelectionMenu : public System
{
public:
    void Init() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    bool changed = false;
    int current = 0;
    int previous = 0;
    float inputDelay = 0.0f;
    float timer = 0.0f;
};

// current: 0 Resume, 1 Restart Level, 2 Options, 3 Exit To Main Menu, 4 Quit Game.
class GameGUI_PauseMenu : public GameGUI_SelectionMenu
{
public:
    void Update() override;
    void Render() override;
};

// current: 0 music, 1 sound, 2 narration (the "Brightness" row), 3 Back.
class GameGUI_PauseOptionsMenu : public GameGUI_SelectionMenu
{
public:
    void Update() override;
    void Render() override;

    bool musicMoved = false;
    bool soundMoved = false;
    bool narrationMoved = false;
};

// current: 0 Yes, 1 No.
class GameGUI_Confirmation : public GameGUI_SelectionMenu
{
public:
    void Update() override;
    void Render() override;
};
