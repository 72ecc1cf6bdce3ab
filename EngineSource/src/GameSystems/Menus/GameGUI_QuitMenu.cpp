/*
 * Runs the Yes/No confirmation of the title scene. The opener sets _confirmAction and raises
 * _confirmReset, which selects Yes and restarts the timer. Left picks Yes, right picks No, and
 * select answers: No takes the box down and shows the main menu with Quit highlighted, while Yes
 * carries out the stored action. Update records a changed choice and Render moves the highlight to
 * it.
 */
#include "GameSystems/Menus/GameGUIMenus.h"

#include "GameComponents/Graphics/cUiControllers.h"
#include "GameSystems/GameGUI.h"
#include "GameSystems/Menus/MenuElements.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "WinFramework/FrameTimer.h"

namespace
{
    constexpr std::int32_t MAIN_MENU_INDEX = 2;
    constexpr std::int32_t YES = 0, NO = 1;

    const char* const CHOICE_TEXTS[] = {"ConfirmationYesText", "ConfirmationNoText"};
    const char* const CHOICE_ICONS[] = {"ConfirmationYesIcon", "ConfirmationNoIcon"};
}

void GameGUI_QuitMenu::Update()
{
    GameGUI* menus = GameGUI::Get();
    if (menus == nullptr || !menus->_quitMenuActive)
        return;
    cUiController* title = FindTitleController();
    if (title == nullptr)
        return;
    const MenuElements page = MenuElements::Title(*title);

    // Zeroing the timer keeps the select press that opened the box from answering it too, until
    // inputDelay has passed.
    if (menus->_confirmReset)
    {
        timer = 0.0f;
        current = previous = YES;
        menus->_confirmReset = false;
    }
    timer += FrameTimer::GetDeltaTime();

    // An accepted press zeroes the timer, which blocks the other direction and select for the rest
    // of this update. With both directions pressed, right is tested first and No wins.
    for (const std::int32_t choice : {NO, YES})
    {
        if (!(choice == NO ? MenuInput::Right() : MenuInput::Left()) || timer <= inputDelay)
            continue;
        page.Click();
        timer = 0.0f;
        // Pressing towards the choice already selected clicks and restarts the delay, but needs no
        // redraw.
        if (current != choice)
            changed = true;
        current = choice;
    }
    if (!MenuInput::Select() || timer <= inputDelay)
        return;
    page.Click();
    GameSceneManager* scenes = GameSceneManager::Get();
    if (current == NO)
    {
        for (const char* name : {"PausedBlackOverlayBG", "ConfirmationBlackOverlayBG", "ConfirmationText",
                                 "ConfirmationYesText", "ConfirmationYesIcon", "ConfirmationNoText", "ConfirmationNoIcon",
                                 "ConfirmationLineDecor"})
            page.Hide(name);
        GameGUI_GameMenu::ShowMainMenu(*title, 4);
        timer = 0.0f;
        menus->_quitMenuActive = false;
        menus->_gameMenuActive = false;
        return;
    }
    // Any other action number does nothing beyond the click, and the box stays open.
    switch (menus->_confirmAction)
    {
    case 1:
        if (scenes != nullptr)
            scenes->RequestQuit();
        break;
    case 2:
        if (scenes != nullptr)
            scenes->ChangeSceneByIndex(MAIN_MENU_INDEX);
        break;
    case 3:
        // Nothing on the title screen sets this action; kept so the two Yes/Nos answer alike.
        menus->ResetForRestart();
        for (const char* name : {"PausedBlackOverlayBG", "ConfirmationBlackOverlayBG", "ConfirmationText",
                                 "ConfirmationYesText", "ConfirmationYesIcon", "ConfirmationNoText", "ConfirmationNoIcon"})
            page.Hide(name);
        timer = 0.0f;
        menus->_confirmationActive = false;
        menus->_pauseMenuActive = false;
        if (scenes != nullptr)
            scenes->RequestRestart();
        break;
    default:
        break;
    }
}

void GameGUI_QuitMenu::Render()
{
    cUiController* title = FindTitleController();
    if (title == nullptr || !changed)
        return;
    const MenuElements page = MenuElements::Title(*title);
    // previous is the choice last drawn; it catches up with current only here, after the swap.
    page.UnhighlightButton(CHOICE_TEXTS[previous], CHOICE_ICONS[previous]);
    page.HighlightButton(CHOICE_TEXTS[current], CHOICE_ICONS[current]);
    previous = current;
    changed = false;
}
