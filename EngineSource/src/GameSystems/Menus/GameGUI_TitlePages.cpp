// The credits pages and the How To Play page of the title scene.

#include "GameSystems/Menus/GameGUIMenus.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameSystems/GameGUI.h"
#include "GameSystems/Menus/MenuElements.h"
#include "Scripting/Gameplay/UiTweenPlayer.h"
#include "WinFramework/FrameTimer.h"

#include <vector>

namespace
{
    // Pages index CREDITS_PAGES directly, so this must stay one less than its number of entries,
    // here 7.
    constexpr std::int32_t LAST_PAGE = 6;

    const std::vector<const char*> CREDITS_FRAME = {"Credits_Text", "CreditsLineDecor"};
    // Pages 1 to 6; index 0 is unused.
    const std::vector<const char*> CREDITS_PAGES[] = {
        {},
        {"QOBA_Text", "QOBA_Grp", "ZUNO_Text", "ZUNO_Grp"},
        {"KEST_Text", "KEST_Grp", "PYM_Text", "PYM_Grp"},
        {"President_Text", "President_Name", "Instructors_Text", "Instructors_Grp"},
        {"Executives_Text", "Executives_Left", "Executives_Right", "Executive_Right"},
        {"Thanks_Text", "ThanksGrp"},
        {"FMOD_Image", "MadeWithFMOD", "CorvaneCopyright"},
    };
    const std::vector<const char*> CREDITS_ARROWS = {"UI_Next_1", "UI_Prev_1"};

    // Every credits entity but the page-5 pair.
    std::vector<const char*> VisibilitySet()
    {
        // Frame, pages 1 to 4, page 6 and the arrows give 2 + 16 + 3 + 2 = 23 names. Closing
        // happens from page 1 or page 6, by which time TurnPage has already reset page 5.
        std::vector<const char*> names = CREDITS_FRAME;
        for (std::int32_t page = 1; page <= LAST_PAGE; ++page)
            if (page != 5)
                names.insert(names.end(), CREDITS_PAGES[page].begin(), CREDITS_PAGES[page].end());
        names.insert(names.end(), CREDITS_ARROWS.begin(), CREDITS_ARROWS.end());
        return names;
    }

    // Entity 0 means the name was not found; then, or without a cSprite, nothing happens.
    void SetSpriteVisible(const char* name, bool visible)
    {
        Core& core = Core::Get();
        const Entity entity = core.FindEntityByName(name);
        if (cSprite* sprite = entity != 0 ? core.GetComponent<cSprite>(entity) : nullptr)
            sprite->visible = visible;
    }

    // The page must be 0 to 6. Page 0 has an empty list, so it raises nothing.
    void RaisePage(std::int32_t page, std::uint8_t flags)
    {
        for (const char* name : CREDITS_PAGES[page])
            MenuByName::Raise(name, flags);
    }

    // Turning from one page to the next shows the new page, hides the old one and pulses the arrow.
    void TurnPage(std::int32_t to, std::int32_t from, const char* arrow)
    {
        RaisePage(to, UiTween::ACTIVATE);
        RaisePage(from, UiTween::RESET);
        MenuByName::Highlight(arrow);
    }
}

// Makes the sprites of later pages visible as well, undoing what Close did, so turning to a page
// only has to raise its flags. The previous arrow is not activated until page 2 is reached. The
// page number is not set here; the caller raises _creditsReset for that.
void GameGUI_CreditsMenu::Open()
{
    for (const char* name : CREDITS_FRAME)
        MenuByName::Show(name);
    RaisePage(1, UiTween::ACTIVATE);
    MenuByName::Show("UI_Next_1");
    for (const char* name : VisibilitySet())
        SetSpriteVisible(name, true);
}

// Switches the sprites off directly and also raises RESET on the same entities. Page stays 0 until
// _creditsReset is handled in Update. Without a GameGUI the screen still changes, but no flags are
// handed over.
void GameGUI_CreditsMenu::Close(cUiController& title)
{
    GameGUI* menus = GameGUI::Get();
    page = 0;
    GameGUI_GameMenu::ShowMainMenu(title, 3);
    for (const char* name : {"OptionsForeground", "OptionsBackground", "OptionsTransition", "OptionsVignette"})
        MenuByName::Hide(name);
    const std::vector<const char*> visible = VisibilitySet();
    for (const char* name : visible)
        SetSpriteVisible(name, false);
    for (const char* name : visible)
        MenuByName::Hide(name);
    if (menus != nullptr)
    {
        menus->_creditsActive = false;
        menus->_gameMenuActive = true;
    }
}

void GameGUI_CreditsMenu::Update()
{
    GameGUI* menus = GameGUI::Get();
    if (menus == nullptr || !menus->_creditsActive)
        return;
    cUiController* title = FindTitleController();
    if (title == nullptr)
        return;
    const MenuElements elements = MenuElements::Title(*title);
    if (menus->_creditsReset)
    {
        page = 1;
        menus->_creditsReset = false;
    }

    if (MenuInput::Right())
    {
        elements.Click();
        // Right on the last page leaves the credits. The return matters: going on to the Left test
        // with page at 0 could close them a second time.
        if (page >= LAST_PAGE)
        {
            Close(*title);
            return;
        }
        ++page;
        // Coming from page 0 there is no old page to hide and no arrow to pulse.
        if (page == 1)
            RaisePage(1, UiTween::ACTIVATE);
        else
            TurnPage(page, page - 1, "UI_Next_1");
        // From page 1, page is now 2: TurnPage has shown page 2 and reset page 1, and there is now
        // a page to go back to, so the previous arrow appears.
        if (page == 2)
            MenuByName::Show("UI_Prev_1");
    }
    if (MenuInput::Left())
    {
        elements.Click();
        if (page <= 0)
        {
            Close(*title);
            return;
        }
        --page;
        MenuByName::Highlight("UI_Prev_1");
        // Left on page 1 ends here. Close resets page 1 through its own list, so no TurnPage is
        // needed.
        if (page == 0)
        {
            Close(*title);
            return;
        }
        TurnPage(page, page + 1, "UI_Prev_1");
        if (page == 5)
            SetSpriteVisible("UI_Next_1", true);
    }
}

// Takes down the backdrop and hints by name, then the Back button through the title slots; without
// a title controller the Back button is left as it is. No GameGUI flag is touched, so the caller
// must clear _howToPlayActive.
void GameGUI_HowToPlay::HidePage()
{
    for (const char* name : {"OptionsForeground", "OptionsBackground", "OptionsTransition", "OptionsVignette",
                             "HowToPlayJump", "HowToPlayLArrow", "HowToPlayRArrow", "HowToPlaySpace", "HowToPlayThrow",
                             "HowToPlayText", "HowToPlayWalk", "HowToPlayX", "HowToPlayLineDecor"})
        MenuByName::Hide(name);
    if (cUiController* title = FindTitleController())
    {
        const MenuElements elements = MenuElements::Title(*title);
        elements.Hide("PausedBackText");
        elements.Hide("PausedBackIcon");
    }
}

void GameGUI_HowToPlay::Update()
{
    GameGUI* menus = GameGUI::Get();
    if (menus == nullptr || !menus->_howToPlayActive)
        return;
    cUiController* title = FindTitleController();
    if (title == nullptr)
        return;
    // The main menu raises no reset flag for this page, so it restarts its own delay on the first
    // update after opening. Otherwise the select press that opened the page could close it at
    // once.
    if (reopen)
    {
        timer = 0.0f;
        reopen = false;
    }
    timer += FrameTimer::GetDeltaTime();
    if (!MenuInput::Select() || timer <= inputDelay)
        return;
    MenuElements::Title(*title).Click();
    HidePage();
    GameGUI_GameMenu::ShowMainMenu(*title, 1);
    menus->_howToPlayActive = false;
    menus->_gameMenuActive = false;
    // Arms the delay again for the next opening.
    reopen = true;
}
