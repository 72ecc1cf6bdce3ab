/*
 * Runs the main menu of the title scene: up and down move a selection over five buttons, and
 * select starts the game or opens one of four pages. Update only records a move in current and
 * changed; Render then swaps the highlight, so a move shows once Render has run after it. Control
 * passes through flags on the GameGUI: the chosen page's active flag is raised, with a reset flag
 * for the pages that read one, and the menu's own flag is cleared. Entities change their look only
 * through flags raised on their cUiLogic.
 */
#include "GameSystems/Menus/GameGUIMenus.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/GameGUI.h"
#include "GameSystems/Menus/MenuElements.h"
#include "GameSystems/Menus/OptionsPage.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Scripting/Gameplay/UiTweenPlayer.h"
#include "WinFramework/FrameTimer.h"

#include <cstdio>

namespace
{
    constexpr std::int32_t CUTSCENE_1_INDEX = 3;
    constexpr std::int32_t PAUSE_SCREEN_INDEX = 12;

    // The menu list holds four backdrop entities, then each button's text and icon.
    constexpr std::size_t FIRST_BUTTON_ENTRY = 4;

    // Both arrays are indexed by current, so their order must match the cases in Update and the
    // text and icon pairs of MenuSlots::MENU_LIST.
    const char* const BUTTON_TEXTS[] = {"StartGameText", "HowToPlayText2", "OptionsText", "CreditsText", "QuitGameText"};
    const char* const BUTTON_ICONS[] = {"StartGameIcon", "HowToPlayIcon", "OptionsIcon", "CreditsIcon", "QuitGameIcon"};

    void HideMenuList(const cUiController& title)
    {
        RaiseListed(title.menuList, MenuSlots::MENU_LIST.data(), MenuSlots::MENU_LIST.size(), UiTween::RESET);
    }

    void ShowPageBackdrop(bool withForeground)
    {
        if (withForeground)
            MenuByName::Show("OptionsForeground");
        MenuByName::Show("OptionsBackground");
        MenuByName::Show("OptionsTransition");
        MenuByName::Show("OptionsVignette");
    }

    void PrintSelection(std::int32_t button)
    {
        std::printf("selected menu button = %d\n", static_cast<int>(button));
        std::fflush(stdout);
    }
}

// Texts of the other buttons and the backdrops get ACTIVATE, while the chosen text and icon get
// ACTIVATE2 through HighlightButton. Callers returning from a page pass the button that opened it,
// for instance 2 from Options.
void GameGUI_GameMenu::ShowMainMenu(cUiController& title, std::int32_t button)
{
    // Button 2 gives entry 4 + 2 * 2 = 8, which is OptionsText; its icon follows at 9.
    const std::size_t textEntry = FIRST_BUTTON_ENTRY + 2 * static_cast<std::size_t>(button);
    for (std::size_t i = 0; i < title.menuList.size(); ++i)
    {
        const bool icon = i >= FIRST_BUTTON_ENTRY && (i - FIRST_BUTTON_ENTRY) % 2 == 1;
        if (icon || i == textEntry)
            continue;
        // The name is taken at the same index as the entity, so menuList must not be longer than
        // MENU_LIST.
        RaiseListed({title.menuList[i]}, &MenuSlots::MENU_LIST[i], 1, UiTween::ACTIVATE);
    }
    if (button >= 0 && button < BUTTON_COUNT)
        MenuElements::Title(title).HighlightButton(BUTTON_TEXTS[button], BUTTON_ICONS[button]);
}

void GameGUI_GameMenu::Update()
{
    GameGUI* menus = GameGUI::Get();
    if (menus == nullptr || !menus->_gameMenuActive)
        return;
    cUiController* title = FindTitleController();
    const Entity musicEntity = Core::Get().FindEntityByName("BGM_Music");
    cAudioSource* music = musicEntity != 0 ? Core::Get().GetComponent<cAudioSource>(musicEntity) : nullptr;

    // Handled before the check for a title controller, so narration stops and the flag is consumed
    // even in an update that finds none.
    if (menus->_gameMenuReset)
    {
        if (AudioEngine* audio = AudioEngine::Get())
            audio->StopGroup(NARRATION, false);
        previous = current = 0;
        timer = 0.0f;
        menus->_gameMenuReset = false;
    }
    if (title == nullptr)
        return;
    if (firstUpdate)
    {
        previous = current = 0;
        timer = 0.0f;
        firstUpdate = false;
    }
    timer += FrameTimer::GetDeltaTime();
    const MenuElements elements = MenuElements::Title(*title);

    // The selection stops at both ends instead of wrapping. A press at the end still clicks and
    // prints, but leaves changed alone, so nothing is redrawn.
    if (MenuInput::Down())
    {
        elements.Click();
        if (current < BUTTON_COUNT - 1)
        {
            ++current;
            changed = true;
        }
        PrintSelection(current);
    }
    if (MenuInput::Up())
    {
        elements.Click();
        if (current > 0)
        {
            --current;
            changed = true;
        }
        PrintSelection(current);
    }
    // Only select waits for the delay; moves are taken at once.
    if (!MenuInput::Select() || timer <= inputDelay)
        return;

    elements.Click();
    switch (current)
    {
    case 0:
        if (music != nullptr)
            music->SetisPlaying(false);
        if (GameSceneManager* scenes = GameSceneManager::Get())
        {
            scenes->ChangeSceneByIndex(CUTSCENE_1_INDEX);
            scenes->LoadOverlaySceneByIndex(PAUSE_SCREEN_INDEX, true);
        }
        break;
    case 1:
        HideMenuList(*title);
        ShowPageBackdrop(true);
        for (const char* name : {"HowToPlayJump", "HowToPlayLArrow", "HowToPlayRArrow", "HowToPlaySpace",
                                 "HowToPlayText", "HowToPlayThrow", "HowToPlayWalk", "HowToPlayX"})
            elements.Show(name);
        // This entity is in neither title slot table, so it has to be raised by name;
        // elements.Show would only report it.
        MenuByName::Show("HowToPlayLineDecor");
        elements.HighlightButton("PausedBackText", "PausedBackIcon");
        menus->_howToPlayActive = true;
        menus->_gameMenuActive = false;
        break;
    case 2:
        HideMenuList(*title);
        ShowPageBackdrop(true);
        OptionsPage::Open(elements);
        menus->_optionsMenuActive = true;
        menus->_sliderRefresh = true;
        menus->_gameMenuActive = false;
        break;
    case 3:
        HideMenuList(*title);
        ShowPageBackdrop(false);
        GameGUI_CreditsMenu::Open();
        menus->_creditsActive = true;
        menus->_creditsReset = true;
        menus->_gameMenuActive = false;
        break;
    // Button 4 opens the confirmation. Action 1 makes its Yes request a quit, and Yes is
    // highlighted here because _confirmReset makes the quit menu start on it.
    default:
        // The menu stays on screen behind the Yes/No.
        elements.Show("PausedBlackOverlayBG");
        elements.Show("ConfirmationBlackOverlayBG");
        elements.Show("ConfirmationText");
        elements.HighlightButton("ConfirmationYesText", "ConfirmationYesIcon");
        elements.Show("ConfirmationNoText");
        menus->_confirmAction = 1;
        menus->_confirmReset = true;
        menus->_quitMenuActive = true;
        menus->_gameMenuActive = false;
        break;
    }
}

void GameGUI_GameMenu::Render()
{
    cUiController* title = FindTitleController();
    if (title == nullptr || !changed)
        return;
    const MenuElements elements = MenuElements::Title(*title);
    // Uses previous, the button last drawn, so several moves between two draws still clear the
    // right highlight.
    elements.UnhighlightButton(BUTTON_TEXTS[previous], BUTTON_ICONS[previous]);
    elements.HighlightButton(BUTTON_TEXTS[current], BUTTON_ICONS[current]);
    previous = current;
    changed = false;
}
