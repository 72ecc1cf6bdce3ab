#pragma once
// The menu system of a world. Registered in its place of the system order with its signature;
// the menus come later. Every world runs its own; the global menu-system pointer names the one
// the menus and controller scripts read and write.

#include "Architecture/ECS/System.h"
#include "GameSystems/GameGUIPause.h"

class GameGUI : public System
{
public:
    GameGUI() = default;
    // A GameGUI that the global pointer names at its destruction hands the pointer to world 0's
    // GameGUI, or null when world 0 has none (or is this one's).
    ~GameGUI() override;
    GameGUI(const GameGUI&) = delete;
    GameGUI& operator=(const GameGUI&) = delete;

    // Sets the signature and names this instance in the global pointer, so it names the
    // GameGUI of the world initialised last.
    void Init() override;
    void Update() override;
    void Render() override;
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    // The global menu-system pointer; null when no GameGUI is named.
    static GameGUI* Get();
    static void SetInstance(GameGUI* instance);

    // Pause book flags (see the flag accessors' users in GameGUIPause.cpp).
    bool IsPauseMenuActive() const { return _pauseMenuActive; }
    void SetPauseMenuActive(bool v) { _pauseMenuActive = v; }
    bool IsPauseOptionsActive() const { return _pauseOptionsActive; }
    void SetPauseOptionsActive(bool v) { _pauseOptionsActive = v; }
    bool IsConfirmationActive() const { return _confirmationActive; }
    void SetConfirmationActive(bool v) { _confirmationActive = v; }
    int GetConfirmAction() const { return _confirmAction; }
    void SetConfirmAction(int v) { _confirmAction = v; }
    bool GetPauseMenuReset() const { return _pauseMenuReset; }
    void SetPauseMenuReset(bool v) { _pauseMenuReset = v; }
    void SetResumeRequested(bool v) { _resumeRequested = v; }
    bool GetSliderRefresh() const { return _sliderRefresh; }
    void SetSliderRefresh(bool v) { _sliderRefresh = v; }
    bool GetConfirmReset() const { return _confirmReset; }
    void SetConfirmReset(bool v) { _confirmReset = v; }

    GameGUI_PauseMenu _pauseMenu;
    GameGUI_PauseOptionsMenu _pauseOptionsMenu;
    GameGUI_Confirmation _confirmation;

    bool _pauseMenuActive = false;
    bool _pauseOptionsActive = false;
    bool _confirmationActive = false;
    int _confirmAction = 0; // what Yes does: 0 none, 1 quit, 2 exit to the main menu, 3 restart level
    bool _pauseMenuReset = false;
    bool _resumeRequested = false;
    bool _sliderRefresh = false;
    bool _confirmReset = false;
    bool _firstFrame = true;
    // Title flags the book's restart clears.
    bool _gameMenuActive = false;
    bool _quitMenuActive = false;
    bool _optionsMenuActive = false;
    bool _creditsActive = false;
    bool _howToPlayActive = false;
    bool _titleScreen = false;

private:
    // Opens and closes the book of the world's "PausedMenuUIController", and holds it open
    // while the window is out of focus.
    void UpdatePauseBook();
};
