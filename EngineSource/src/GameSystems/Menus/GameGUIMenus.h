#pragma once
// The eight menus of GameGUI. None is registered with a system manager: GameGUI calls Update
// and Render (the draw) of the menus whose flags are set. Each reads and writes the flags of
// the GameGUI named by the global menu-system pointer and does nothing while it is null.

#include "Architecture/ECS/System.h"
#include "GameSystems/GameGUIPause.h"

#include <cstdint>

class cUiController;

// The vertical five-button main menu of the title scene.
class GameGUI_GameMenu : public System
{
public:
    void Init() override {}
    void Update() override;
    void Render() override;
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    static constexpr std::int32_t BUTTON_COUNT = 5;

    // Shows the main menu entities with button (0 Start Game .. 4 Quit Game) highlighted; the
    // other buttons show their text only.
    static void ShowMainMenu(cUiController& title, std::int32_t button);

    float inputDelay = 0.3f; // seconds before select is accepted
    float timer = 0.0f;      // seconds since the last reset
    bool changed = false;
    bool firstUpdate = true;
    std::int32_t previous = 0;
    std::int32_t current = 0; // 0 Start Game .. 4 Quit Game
};

// The title options page: three volume sliders and Back.
class GameGUI_OptionsMenu : public System
{
public:
    void Init() override {}
    void Update() override;
    void Render() override;
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    std::int32_t current = 0; // 0 music, 1 sound, 2 narration, 3 Back
    std::int32_t previous = 0;
    bool changed = false;
    float inputDelay = 0.0f;
    float timer = 0.0f; // only grows
    bool musicMoved = false;
    bool soundMoved = false;
    bool narrationMoved = false;
};

// Six credits pages turned with Left and Right. No draw.
class GameGUI_CreditsMenu : public System
{
public:
    void Init() override {}
    void Update() override;
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    // Shows the frame and page 1 and makes every credits sprite visible.
    static void Open();
    // Back to the main menu with Credits highlighted.
    void Close(cUiController& title);

    std::int32_t page = 1; // 0 closed
};

// The control hints page, closed with select. Empty draw.
class GameGUI_HowToPlay : public System
{
public:
    void Init() override {}
    void Update() override;
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    // Hides every entity of the page.
    static void HidePage();

    float inputDelay = 0.3f;
    float timer = 0.0f;
    bool reopen = true; // reset the timer on the next update
};

// The title Yes/No.
class GameGUI_QuitMenu : public System
{
public:
    void Init() override {}
    void Update() override;
    void Render() override;
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    bool changed = false;
    std::int32_t current = 0; // 0 Yes, 1 No
    std::int32_t previous = 0;
    float inputDelay = 0.15f;
    float timer = 0.0f;
};
