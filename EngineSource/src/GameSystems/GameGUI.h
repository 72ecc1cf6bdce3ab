#pragma once
// The menu system of a world: the title screen and main menu with its pages, and the pause
// book. Menus draw nothing; they raise the cUiLogic flags of the scene's UI entities. Every
// world runs its own; the global menu-system pointer names the one the menus and controller
// scripts read and write.

#include "Architecture/ECS/System.h"
#include "GameSystems/Menus/GameGUIMenus.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    // Draws the menus whose flags are set.
    void Render() override;
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    // The global menu-system pointer; null when no GameGUI is named.
    static GameGUI* Get();
    static void SetInstance(GameGUI* instance);

    // The title state a title scene starts in (every activity flag clear, title screen shown,
    // music to restart); forgets the slots reported for the previous scene.
    void ResetToTitle();
    // The restart reset of confirm action 3.
    void ResetForRestart();
    // True the first time a slot is reported since the last ResetToTitle.
    bool FirstReportOf(std::string_view slot);

    bool IsGameMenuActive() const { return _gameMenuActive; }
    void SetGameMenuActive(bool v) { _gameMenuActive = v; }
    bool IsQuitMenuActive() const { return _quitMenuActive; }
    void SetQuitMenuActive(bool v) { _quitMenuActive = v; }
    bool IsOptionsMenuActive() const { return _optionsMenuActive; }
    void SetOptionsMenuActive(bool v) { _optionsMenuActive = v; }
    bool IsCreditsActive() const { return _creditsActive; }
    bool IsHowToPlayActive() const { return _howToPlayActive; }
    bool IsPauseMenuActive() const { return _pauseMenuActive; }
    void SetPauseMenuActive(bool v) { _pauseMenuActive = v; }
    bool IsPauseOptionsActive() const { return _pauseOptionsActive; }
    void SetPauseOptionsActive(bool v) { _pauseOptionsActive = v; }
    bool IsConfirmationActive() const { return _confirmationActive; }
    void SetConfirmationActive(bool v) { _confirmationActive = v; }
    std::int32_t GetConfirmAction() const { return _confirmAction; }
    void SetConfirmAction(std::int32_t v) { _confirmAction = v; }
    bool GetCreditsReset() const { return _creditsReset; }
    void SetCreditsReset(bool v) { _creditsReset = v; }
    bool GetGameMenuReset() const { return _gameMenuReset; }
    void SetGameMenuReset(bool v) { _gameMenuReset = v; }
    bool GetPauseMenuReset() const { return _pauseMenuReset; }
    void SetPauseMenuReset(bool v) { _pauseMenuReset = v; }
    void SetResumeRequested(bool v) { _resumeRequested = v; }
    bool GetSliderRefresh() const { return _sliderRefresh; }
    void SetSliderRefresh(bool v) { _sliderRefresh = v; }
    bool GetConfirmReset() const { return _confirmReset; }
    void SetConfirmReset(bool v) { _confirmReset = v; }

    GameGUI_GameMenu _gameMenu;
    GameGUI_OptionsMenu _optionsMenu;
    GameGUI_CreditsMenu _creditsMenu;
    GameGUI_HowToPlay _howToPlay;
    GameGUI_QuitMenu _quitMenu;
    GameGUI_PauseMenu _pauseMenu;
    GameGUI_PauseOptionsMenu _pauseOptionsMenu;
    GameGUI_Confirmation _confirmation;

    bool _gameMenuActive = false;
    bool _quitMenuActive = false;
    bool _optionsMenuActive = false;
    bool _creditsActive = false;
    bool _howToPlayActive = false;
    bool _titleScreen = false;
    bool _pauseMenuActive = false;
    bool _pauseOptionsActive = false;
    bool _confirmationActive = false;
    std::int32_t _confirmAction = 0; // 0 none, 1 quit, 2 exit to the main menu, 3 restart level
    bool _creditsReset = false;
    bool _gameMenuReset = false;
    bool _firstFrame = true;
    bool _pauseMenuReset = false;
    bool _resumeRequested = false;
    bool _sliderRefresh = false;
    bool _confirmReset = false;

private:
    // Opens and closes the book of the world's "PausedMenuUIController", and holds it open
    // while the window is out of focus.
    void UpdatePauseBook();
    // Leaves the title screen for the main menu with Start Game highlighted.
    void EnterMainMenu(class cUiController& title);

    std::vector<std::string> _reportedSlots;
};
