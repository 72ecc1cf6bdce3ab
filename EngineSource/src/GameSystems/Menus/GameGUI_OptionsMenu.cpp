/*
 * Runs the title options page, where one of three volume rows or Back is current. Update turns
 * input into state: it moves the row, steps a volume and marks that row's knob as moved. Render
 * then places the marked knobs, redraws the row left and the row entered, and clears the marks.
 * Choosing Back hides the page and shows the main menu entities with Options highlighted.
 */
#include "GameSystems/Menus/GameGUIMenus.h"

#include "GameComponents/Graphics/cUiControllers.h"
#include "GameSystems/GameGUI.h"
#include "GameSystems/Menus/MenuElements.h"
#include "GameSystems/Menus/OptionsPage.h"
#include "WinFramework/FrameTimer.h"

#include <string>

using namespace OptionsPage;

void GameGUI_OptionsMenu::Update()
{
    GameGUI* menus = GameGUI::Get();
    if (menus == nullptr || !menus->_optionsMenuActive)
        return;
    cUiController* title = FindTitleController();
    if (title == nullptr)
        return;
    const MenuElements page = MenuElements::Title(*title);

    // Raised by whoever opens the page, so it starts on the music row with knobs placed afresh.
    if (menus->_sliderRefresh)
    {
        current = previous = 0;
        RefreshKnobs(page);
        menus->_sliderRefresh = false;
    }
    timer += FrameTimer::GetDeltaTime();
    const bool ready = timer > inputDelay;

    if (MenuInput::Down() && ready)
    {
        if (current < BACK_ROW)
        {
            ++current;
            changed = true;
        }
        page.Click();
    }
    if (MenuInput::Up() && ready)
    {
        if (current > 0)
        {
            --current;
            changed = true;
        }
        page.Click();
    }
    bool* const moved[] = {&musicMoved, &soundMoved, &narrationMoved};
    // Left is handled before right, so pressing both in one update steps down and then up.
    for (const bool up : {false, true})
    {
        if (!(up ? MenuInput::Right() : MenuInput::Left()) || !ready)
            continue;
        page.Click();
        // Back has no volume and no entry in moved, so it must be skipped before current is used
        // as an index.
        if (current == BACK_ROW)
            continue;
        if (StepVolume(current, up))
            *moved[current] = true;
        // The arrow lights up on each accepted press, even when StepVolume returns false and the
        // knob stays put.
        const std::string prefix = RowPrefix(current);
        page.Highlight(prefix + (up ? "Shell_R" : "Shell_L"));
        page.Highlight(prefix + (up ? "Arrow_R" : "Arrow_L"));
    }
    // Back is the one silent select.
    if (current == BACK_ROW && MenuInput::Select() && ready)
    {
        GameGUI_GameMenu::ShowMainMenu(*title, 2);
        for (const char* name : {"OptionsForeground", "OptionsBackground", "OptionsTransition", "OptionsVignette"})
            MenuByName::Hide(name);
        PlaceKnobsForTweens(page);
        HideRows(page);
        MenuByName::Highlight("OptionsText");
        menus->_optionsMenuActive = false;
        menus->_gameMenuActive = false;
    }
}

void GameGUI_OptionsMenu::Render()
{
    cUiController* title = FindTitleController();
    if (title == nullptr)
        return;
    const MenuElements page = MenuElements::Title(*title);
    bool* const moved[] = {&musicMoved, &soundMoved, &narrationMoved};
    for (std::int32_t row = 0; row < SLIDER_ROWS; ++row)
    {
        if (!*moved[row])
            continue;
        PlaceKnob(page, row);
        *moved[row] = false;
    }
    if (changed)
    {
        DrawRow(page, previous, false);
        DrawRow(page, current, true);
        previous = current;
        changed = false;
    }
}
