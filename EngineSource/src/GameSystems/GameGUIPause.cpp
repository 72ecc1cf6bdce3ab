/*
 * Drives the pause book: its button page, its options page, its Yes/No question, and the opening
 * and closing of the whole. Each menu's Update reads input, moves its selection and switches pages
 * through the flags of the GameGUI that the global pointer names; its Render later turns a noted
 * change into flags on the UI entities, which are reached by slot name through the controller.
 * UpdatePauseBook has to run after the menus in a frame, since it consumes their resume request
 * and builds on the flags they set on Esc. While the options page or the question waits for input,
 * _pauseMenuActive is false.
 */
#include "GameSystems/GameGUIPause.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cTimeline.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/Audio/ChannelGroupType.h"
#include "GameSystems/GameGUI.h"
#include "GameSystems/Menus/MenuElements.h"
#include "GameSystems/Menus/OptionsPage.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Math/Vector4D.h"
#include "Scripting/SceneChainScripts.h"
#include "WinFramework/FrameTimer.h"
#include "WinFramework/InputManager.h"

#include <algorithm>
#include <cstring>

namespace
{
    constexpr std::uint8_t KEY_ESC = 27, KEY_SPACE = 32, KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40;
    constexpr std::uint8_t PAD_START = 5, PAD_A = 11;

    // Either device is enough; with no input manager nothing counts as pressed and the menus
    // simply idle.
    bool Pressed(std::uint8_t key, std::uint8_t pad)
    {
        const InputManager* input = InputManager::Get();
        return input != nullptr && (input->IsKeyPressed(key) || input->IsControllerButtonPressed(pad));
    }
    bool DownPressed() { return Pressed(KEY_DOWN, InputManager::LEFT_Y_DOWN_SLOT); }
    bool UpPressed() { return Pressed(KEY_UP, InputManager::LEFT_Y_UP_SLOT); }
    bool LeftPressed() { return Pressed(KEY_LEFT, InputManager::LEFT_X_LEFT_SLOT); }
    bool RightPressed() { return Pressed(KEY_RIGHT, InputManager::LEFT_X_RIGHT_SLOT); }
    bool SelectPressed() { return Pressed(KEY_SPACE, PAD_A); }
    bool EscPressed() { return Pressed(KEY_ESC, PAD_START); }

    void SetGroupPaused(std::int32_t group, bool paused)
    {
        if (AudioEngine* audio = AudioEngine::Get())
            audio->SetGroupPaused(group, paused);
    }
    void PauseLevelGroups(bool paused)
    {
        // SFX_PAUSE is left out, so sounds of that group are not held back while the book is open.
        SetGroupPaused(BGM, paused);
        SetGroupPaused(SFX, paused);
        SetGroupPaused(NARRATION, paused);
    }

    void Play(Entity entity)
    {
        if (cAudioSource* source = Core::Get().GetComponent<cAudioSource>(entity))
            source->SetisPlaying(true);
    }

    using Flag = bool cUiLogic::*;
    // Only ever raises a flag. A name without a slot, an empty slot or an entity without a
    // cUiLogic is skipped silently, so a misspelt name shows up only as an element that does not
    // react.
    void SetFlag(cPauseMenuUiController& c, const std::string& name, Flag flag)
    {
        const Entity entity = PauseBook::Slot(c, name);
        if (entity == 0)
            return;
        if (cUiLogic* logic = Core::Get().GetComponent<cUiLogic>(entity))
            logic->*flag = true;
    }

    // The slider rows of the options page and the eleven entities of each.
    const char* const ROW_PREFIXES[] = {"PausedMusic", "PausedSound", "PausedBrightness"};
    // Joined as prefix + suffix, such as "PausedMusic" + "Arrow_L"; each of the 33 results has to
    // match a slot name exactly, or SetFlag skips it.
    const char* const ROW_SUFFIXES[] = {"Text", "BackBar", "SliderBar", "SliderKnob", "UnShell_L", "UnShell_R",
                                        "Shell_L", "Shell_R", "Arrow_L", "Arrow_R", "Icon"};

    // The controller's slots as a menu view, for the options page shared with the title.
    MenuElements View(cPauseMenuUiController& c)
    {
        // The view is given raw pointers to the static name table and to the controller's handles,
        // so it is made anew for each use and not kept between frames.
        return MenuElements({PauseBook::SlotNames().data(), c.handles.data(), c.handles.size()}, {});
    }

    void ShowBookGroups(cPauseMenuUiController& c)
    {
        for (const char* name : {"PausedMenuCanvas", "BookButtonsGroup", "BookProgressGroup", "BookBlackOverlayBG"})
            PauseBook::Show(c, name);
    }
    void LeaveBook(cPauseMenuUiController& c)
    {
        // Only these shared parts are hidden. The single texts and icons get no flag, which is why
        // ShowBookGroups is enough to come back from the question or the options page.
        for (const char* name : {"PausedMenuCanvas", "BookButtonsGroup", "BookProgressGroup", "BookBlackOverlayBG"})
            PauseBook::Hide(c, name);
    }
    void OpenConfirmation(cPauseMenuUiController& c)
    {
        for (const char* name : {"PausedBlackOverlayBG", "ConfirmationBlackOverlayBG", "ConfirmationText"})
            PauseBook::Show(c, name);
        // Yes starts highlighted to match index 0, which StartFrame selects when it consumes
        // _confirmReset.
        PauseBook::Highlight(c, "ConfirmationYesText");
        PauseBook::Highlight(c, "ConfirmationYesIcon");
        PauseBook::Show(c, "ConfirmationNoText");
        PauseBook::Show(c, "ConfirmationLineDecor");
    }
    // The click and a move of the selection by one, kept within 0 .. last.
    void MoveSelection(cPauseMenuUiController& c, GameGUI_SelectionMenu& menu, int by, int last)
    {
        PauseBook::Click(c);
        // With current 4, by 1 and last 4, next stays 4: the click is heard but no redraw is asked
        // for. A change noted earlier and not yet drawn is kept by the || below.
        const int next = std::clamp(menu.current + by, 0, last);
        menu.changed = menu.changed || next != menu.current;
        menu.current = next;
    }
    // A pending reset (consumed) puts the menu back on its first entry; then the timer grows.
    void StartFrame(GameGUI_SelectionMenu& menu, bool& reset)
    {
        // The reset comes before the timer grows, so in the first frame the timer equals that
        // frame's time. Presses count only once it exceeds inputDelay, which keeps the press that
        // opened a menu from also choosing in it.
        if (reset)
        {
            menu.timer = 0.0f;
            menu.current = menu.previous = 0;
            reset = false;
        }
        menu.timer += FrameTimer::GetDeltaTime();
    }

    // A button row's highlight moves from previous to current: text and icon of each.
    void MoveButtonHighlight(cPauseMenuUiController& c, const char* const* texts, const char* const* icons,
                             GameGUI_SelectionMenu& menu)
    {
        // The text of the old entry stays visible and only loses its highlight, while its icon
        // goes away altogether. Both arrays must run in parallel and cover every value current can
        // take.
        PauseBook::Unhighlight(c, texts[menu.previous]);
        PauseBook::Hide(c, icons[menu.previous]);
        PauseBook::Highlight(c, texts[menu.current]);
        PauseBook::Highlight(c, icons[menu.current]);
        menu.previous = menu.current;
        menu.changed = false;
    }
}

namespace PauseBook
{
    const std::array<const char*, 79>& SlotNames()
    {
        // Built once, on the first call. The position of a name is the index of its handle in the
        // controller, so names must not be reordered or dropped.
        static const std::array<const char*, 79> names = [] {
            std::array<const char*, 79> n{};
            std::size_t i = 0;
            for (const char* name :
                 {"PausedMenuCanvas", "BookBlackOverlayBG", "Book", "BookText", "BookZuzLogo", "BookButtonsGroup",
                  "BookResumeText", "BookResumeIcon", "BookRestartLevelText", "BookRestartLevelIcon", "BookOptionsText",
                  "BookOptionsIcon", "BookExitToMainMenuText", "BookExitToMainMenuIcon", "BookQuitGameText",
                  "BookQuitGameIcon", "BookProgressGroup"})
                n[i++] = name;
            // Holds indices 17 to 26 for slots without a name: 17 names come before, the next four
            // take 27 to 30, and the options block starts at 31.
            for (int unused = 0; unused < 10; ++unused)
                n[i++] = "";
            for (const char* name : {"BookLineDecor1", "BookControlsText", "BookControlsInfo", "BookLineDecor2"})
                n[i++] = name;
            // The block must have exactly 48 names to fill 31 to 78. More would write past the
            // array; fewer would leave null pointers, which Slot would then compare with a string.
            for (const char* name : MenuSlots::OPTIONS_BLOCK)
                n[i++] = name;
            return n;
        }();
        return names;
    }

    Entity Slot(cPauseMenuUiController& controller, const std::string& name)
    {
        // The unnamed slots are stored as empty strings, so without this test an empty name would
        // match the first of them at index 17.
        if (name.empty())
            return 0;
        const auto& names = SlotNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (name == names[i])
                return controller.handles[i].handleID;
        return 0;
    }

    cPauseMenuUiController* FindController()
    {
        // Looked up again on each call, so no pointer is kept across scene changes. Null means
        // there is no book here, and the callers then do nothing.
        Core& core = Core::Get();
        const Entity entity = core.FindEntityByName("PausedMenuUIController");
        return entity != 0 ? core.GetComponent<cPauseMenuUiController>(entity) : nullptr;
    }

    void Show(cPauseMenuUiController& c, const std::string& name) { SetFlag(c, name, &cUiLogic::ActivateFlag); }
    void Hide(cPauseMenuUiController& c, const std::string& name) { SetFlag(c, name, &cUiLogic::ResetFlag); }
    void Highlight(cPauseMenuUiController& c, const std::string& name)
    {
        SetFlag(c, name, &cUiLogic::ActivateFlag2);
    }
    void Unhighlight(cPauseMenuUiController& c, const std::string& name)
    {
        SetFlag(c, name, &cUiLogic::ResetFlag2);
    }
    void Click(cPauseMenuUiController& c) { Play(Slot(c, "ButtonsAudio")); }

    void HideConfirmation(cPauseMenuUiController& c)
    {
        // Hides the icons of both answers, as this can be called with either one selected.
        // _confirmationActive is left to the caller.
        for (const char* name : {"PausedBlackOverlayBG", "ConfirmationBlackOverlayBG", "ConfirmationText",
                                 "ConfirmationYesText", "ConfirmationYesIcon", "ConfirmationNoText",
                                 "ConfirmationNoIcon", "ConfirmationLineDecor"})
            Hide(c, name);
    }

    void ClosePauseOptions(cPauseMenuUiController& c)
    {
        // Hides the page without bringing the book's groups back: after Esc the book closes
        // anyway, and when the pause is forced UpdatePauseBook shows the groups itself.
        OptionsPage::PlaceKnobsForTweens(View(c));
        for (const char* name : {"PausedBlackOverlayBG", "PausedOptionsText", "PausedOptionsLineDecor"})
            Hide(c, name);
        for (const char* prefix : ROW_PREFIXES)
            for (const char* suffix : ROW_SUFFIXES)
                Hide(c, std::string(prefix) + suffix);
        Hide(c, "PausedBackText");
        Hide(c, "PausedBackIcon");
        Hide(c, "ConfirmationBlackOverlayBG");
    }
}

// ---- The book's buttons ----

namespace
{
    // The order is that of GameGUI_PauseMenu::current and of the cases in its Update; all three
    // have to change together.
    const char* const BUTTON_TEXTS[] = {"BookResumeText", "BookRestartLevelText", "BookOptionsText",
                                        "BookExitToMainMenuText", "BookQuitGameText"};
    const char* const BUTTON_ICONS[] = {"BookResumeIcon", "BookRestartLevelIcon", "BookOptionsIcon",
                                        "BookExitToMainMenuIcon", "BookQuitGameIcon"};

    void AskToConfirm(GameGUI& gui, cPauseMenuUiController& c, int action)
    {
        // Clearing _pauseMenuActive stops the button page while the question is up. The pause
        // menu's own selection is not touched, so answering No returns to the button that asked.
        LeaveBook(c);
        OpenConfirmation(c);
        gui._confirmAction = action;
        gui._confirmReset = true;
        gui._confirmationActive = true;
        gui._pauseMenuActive = false;
    }
}

void GameGUI_PauseMenu::Update()
{
    GameGUI* gui = GameGUI::Get();
    // The flags come from the GameGUI that the global pointer names, which need not be the one
    // whose Update made this call, so the flag is tested again here.
    if (gui == nullptr || !gui->_pauseMenuActive)
        return;
    cPauseMenuUiController* c = PauseBook::FindController();
    if (c == nullptr)
        return;
    StartFrame(*this, gui->_pauseMenuReset);
    if (DownPressed() && timer > inputDelay)
        MoveSelection(*c, *this, 1, 4);
    if (UpPressed() && timer > inputDelay)
        MoveSelection(*c, *this, -1, 4);
    if (!SelectPressed() || timer <= inputDelay)
        return;
    PauseBook::Click(*c);
    switch (current)
    {
    case 0:
        // Only a request: UpdatePauseBook runs later in the same GameGUI::Update and closes the
        // book just as it does for Esc.
        gui->_resumeRequested = true;
        break;
    case 1:
        AskToConfirm(*gui, *c, 3);
        break;
    case 2:
        LeaveBook(*c);
        OptionsPage::Open(View(*c));
        gui->_sliderRefresh = true;
        gui->_pauseOptionsActive = true;
        gui->_pauseMenuActive = false;
        // The button page is left with its first entry selected; the Back entry of the options
        // page highlights BookResumeText to match.
        timer = 0.0f;
        current = previous = 0;
        break;
    case 3:
    {
        // Silenced now, whatever the answer.
        WorldScope level(0);
        // Looked up in world 0, where the level runs, and not in the world of the book; the scope
        // ends before AskToConfirm works on the book's entities again.
        Core& core = Core::Get();
        if (cAudioSource* director = core.GetComponent<cAudioSource>(core.FindEntityByName("Episode_LevelDirector_Prefab")))
            director->SetisPlaying(false);
    }
        AskToConfirm(*gui, *c, 2);
        break;
    default:
        AskToConfirm(*gui, *c, 1);
        break;
    }
}

void GameGUI_PauseMenu::Render()
{
    cPauseMenuUiController* c = PauseBook::FindController();
    if (c == nullptr || !changed)
        return;
    MoveButtonHighlight(*c, BUTTON_TEXTS, BUTTON_ICONS, *this);
}

// ---- The book's options page ----

void GameGUI_PauseOptionsMenu::Update()
{
    GameGUI* gui = GameGUI::Get();
    if (gui == nullptr || !gui->_pauseOptionsActive)
        return;
    cPauseMenuUiController* c = PauseBook::FindController();
    if (c == nullptr)
        return;
    const MenuElements page = View(*c);
    // Raised when the page is opened and on each opening or closing of the book: the selection
    // returns to the first row and the knobs are placed afresh.
    if (gui->_sliderRefresh)
    {
        current = previous = 0;
        OptionsPage::RefreshKnobs(page);
        gui->_sliderRefresh = false;
    }
    timer += FrameTimer::GetDeltaTime();
    if (DownPressed() && timer > inputDelay)
        MoveSelection(*c, *this, 1, 3);
    if (UpPressed() && timer > inputDelay)
        MoveSelection(*c, *this, -1, 3);
    const auto step = [&](bool up) {
        PauseBook::Click(*c);
        // Only notes which row moved; Render places the knob. Row 2 has the PausedBrightness slots
        // but is tracked by narrationMoved.
        if (OptionsPage::StepVolume(current, up))
            (current == 0 ? musicMoved : current == 1 ? soundMoved : narrationMoved) = true;
    };
    if (LeftPressed() && timer > inputDelay)
        step(false);
    if (RightPressed() && timer > inputDelay)
        step(true);
    // UpdatePauseBook sees the same Esc later in this frame and flips _pauseMenuActive. Set to
    // true here it becomes false and the whole book closes; left at false, the flip would open the
    // book again.
    if (EscPressed())
    {
        PauseBook::ClosePauseOptions(*c);
        gui->_pauseOptionsActive = false;
        gui->_pauseMenuActive = true;
        return;
    }
    if (SelectPressed() && current == 3 && timer > inputDelay)
    {
        // Row 3 is the Back entry. Unlike Esc this returns to the button page, so the groups are
        // shown again and the highlight moves from Options to Resume, the entry selected when the
        // page was opened.
        OptionsPage::PlaceKnobsForTweens(page);
        ShowBookGroups(*c);
        OptionsPage::HideRows(page);
        PauseBook::Unhighlight(*c, "BookOptionsText");
        PauseBook::Hide(*c, "BookOptionsIcon");
        PauseBook::Highlight(*c, "BookResumeText");
        PauseBook::Highlight(*c, "BookResumeIcon");
        PauseBook::Hide(*c, "ConfirmationBlackOverlayBG");
        gui->_pauseOptionsActive = false;
        gui->_pauseMenuActive = true;
    }
}

void GameGUI_PauseOptionsMenu::Render()
{
    cPauseMenuUiController* c = PauseBook::FindController();
    if (c == nullptr)
        return;
    bool* moved[] = {&musicMoved, &soundMoved, &narrationMoved};
    for (int row = 0; row < 3; ++row)
    {
        // Several rows can have moved since the last Render, so each has its own mark, cleared
        // once its knob is placed. Both arrows light up, whichever way the volume went.
        if (!*moved[row])
            continue;
        const std::string prefix = ROW_PREFIXES[row];
        OptionsPage::PlaceKnob(View(*c), row);
        *moved[row] = false;
        PauseBook::Highlight(*c, prefix + "Arrow_L");
        PauseBook::Highlight(*c, prefix + "Arrow_R");
    }
    if (!changed)
        return;
    // The old row is drawn first, so if the selection has moved away and back before this Render,
    // the row still ends with its selected look.
    OptionsPage::DrawRow(View(*c), previous, false);
    OptionsPage::DrawRow(View(*c), current, true);
    previous = current;
    changed = false;
}

// ---- The book's Yes/No ----

void GameGUI_Confirmation::Update()
{
    GameGUI* gui = GameGUI::Get();
    if (gui == nullptr || !gui->_confirmationActive)
        return;
    cPauseMenuUiController* c = PauseBook::FindController();
    if (c == nullptr)
        return;
    StartFrame(*this, gui->_confirmReset);
    const auto choose = [&](int choice) {
        PauseBook::Click(*c);
        // Restarting the delay means that Left or Right together with Select in one frame only
        // moves the choice; the answer needs a later press.
        timer = 0.0f;
        changed = changed || choice != current;
        current = choice;
    };
    if (RightPressed() && timer > inputDelay)
        choose(1);
    if (LeftPressed() && timer > inputDelay)
        choose(0);
    if (EscPressed())
    {
        // As on the options page, true here lets UpdatePauseBook flip it to false in this same
        // frame, closing the book. That call also clears _confirmationActive.
        gui->_pauseMenuActive = true;
        PauseBook::HideConfirmation(*c);
    }
    if (!SelectPressed() || timer <= inputDelay)
        return;
    PauseBook::Click(*c);
    if (current == 1)
    {
        // No: back to the button page. ConfirmationYesIcon is missing from the list below because
        // Render already hid it when the selection moved to No.
        ShowBookGroups(*c);
        for (const char* name : {"PausedBlackOverlayBG", "ConfirmationBlackOverlayBG", "ConfirmationText",
                                 "ConfirmationYesText", "ConfirmationNoText", "ConfirmationNoIcon",
                                 "ConfirmationLineDecor"})
            PauseBook::Hide(*c, name);
        timer = 0.0f;
        gui->_confirmationActive = false;
        gui->_pauseMenuActive = true;
        return;
    }
    GameSceneManager* scenes = GameSceneManager::Get();
    Core& core = Core::Get();
    switch (gui->_confirmAction)
    {
    case 1:
        if (scenes != nullptr)
            scenes->RequestQuit();
        break;
    case 2:
    {
        if (scenes != nullptr)
        {
            // The pause overlay goes before the scene change is requested, and only if it is
            // active. Nothing later in this case uses c or gui.
            if (scenes->IsOverlaySceneActive(COMMON_PAUSE_SCREEN))
                scenes->UnloadOverlaySceneByIndex(COMMON_PAUSE_SCREEN);
            scenes->ChangeSceneByIndex(COMMON_MAIN_MENU);
        }
        // World 0 was stopped when the book opened and has to run again. The sound groups stay
        // paused here; RestartTitleMusic releases them at the title.
        core.SetWorldFlags(0, false, false, true);
        // This world and its GameGUI are about to go.
        WorldScope level(0);
        // The lookup runs with world 0 in scope, so the global pointer moves to that world's
        // GameGUI at once instead of waiting for this one's destructor.
        GameGUI::SetInstance(core.GetSystem<GameGUI>().get());
        break;
    }
    case 3:
        // This sets _confirmAction to 0, which does no harm as the switch has already read it.
        gui->ResetForRestart();
        LeaveBook(*c);
        PauseBook::Hide(*c, "BookRestartLevelIcon");
        PauseBook::HideConfirmation(*c);
        timer = 0.0f;
        core.SetWorldFlags(0, false, false, true);
        GoToNextCommonScene();
        // Undoes the pause made when the book opened; ResetForRestart has cleared the flags, so
        // UpdatePauseBook will not close the book and do it.
        PauseLevelGroups(false);
        break;
    default:
        break;
    }
}

void GameGUI_Confirmation::Render()
{
    cPauseMenuUiController* c = PauseBook::FindController();
    if (c == nullptr || !changed)
        return;
    const char* const texts[] = {"ConfirmationYesText", "ConfirmationNoText"};
    const char* const icons[] = {"ConfirmationYesIcon", "ConfirmationNoIcon"};
    MoveButtonHighlight(*c, texts, icons, *this);
}

// ---- Opening and closing the book ----

void GameGUI::UpdatePauseBook()
{
    cPauseMenuUiController* c = PauseBook::FindController();
    if (c == nullptr)
        return;
    GameSceneManager* scenes = GameSceneManager::Get();
    const bool forced = scenes != nullptr && scenes->IsPaused();
    // When not forced, an Esc or a resume request is needed. The options page drops its flag on
    // its own Esc before this runs, so the last test stops only a page that is still open, such as
    // one opened by this frame's select.
    if (!forced && (!(EscPressed() || _resumeRequested) || _pauseOptionsActive))
        return;
    const bool wasOpen = _pauseMenuActive;
    Core& core = Core::Get();
    cTimeline* book = core.GetComponent<cTimeline>(core.FindEntityByName("Book"));
    if (!forced)
    {
        // Esc and Resume share this flip: the new value says whether the book is opening or
        // closing, and the sound groups follow it.
        _pauseMenuActive = !_pauseMenuActive;
        PauseLevelGroups(_pauseMenuActive);
    }
    else
    {
        // Also reached from the options page and the question, which hold _pauseMenuActive at
        // false: a forced pause there leads back to the button page, and the two blocks below take
        // down what was open.
        if (!wasOpen)
        {
            _pauseMenuActive = true;
            PauseLevelGroups(true);
            for (const char* name : {"BookBlackOverlayBG", "Book", "BookText", "BookZuzLogo", "BookResumeIcon",
                                     "BookRestartLevelText", "BookOptionsText", "BookExitToMainMenuText",
                                     "BookQuitGameText", "BookLineDecor1", "BookControlsText", "BookControlsInfo",
                                     "BookLineDecor2"})
                PauseBook::Show(*c, name);
            PauseBook::Highlight(*c, "BookResumeText");
            for (const char* name :
                 {"BookOptionsIcon", "BookExitToMainMenuIcon", "BookQuitGameIcon", "BookRestartLevelIcon"})
                PauseBook::Hide(*c, name);
        }
        if (_confirmationActive)
        {
            PauseBook::HideConfirmation(*c);
            _confirmationActive = false;
        }
        if (_pauseOptionsActive)
        {
            PauseBook::ClosePauseOptions(*c);
            PauseBook::Unhighlight(*c, "BookOptionsText");
            PauseBook::Hide(*c, "BookOptionsIcon");
            _pauseOptionsActive = false;
        }
    }
    if (_pauseMenuActive && !wasOpen)
    {
        // The level stops updating but is still drawn under the book.
        core.SetWorldFlags(0, true, false, true);
        // Played once from its first moment at each opening; closing stops it and winds it back to
        // 0.
        if (book != nullptr)
        {
            book->currentTime = 0.0f;
            book->looping = false;
            book->isPlaying = true;
        }
        // A forced opening makes no sound, as the player did not ask for it.
        if (!forced)
            Play(core.FindEntityByName("BookOpenAudio"));
        for (const char* name : {"PausedMenuCanvas", "BookButtonsGroup", "BookProgressGroup", "BookBlackOverlayBG",
                                 "Book", "BookText", "BookZuzLogo", "BookResumeText", "BookResumeIcon",
                                 "BookRestartLevelText", "BookOptionsText", "BookExitToMainMenuText",
                                 "BookQuitGameText", "BookLineDecor1", "BookControlsText", "BookControlsInfo",
                                 "BookLineDecor2"})
            PauseBook::Show(*c, name);
    }
    // Cannot be reached while forced, since that branch leaves _pauseMenuActive true; the level
    // therefore resumes only through Esc or Resume.
    if (!_pauseMenuActive)
    {
        core.SetWorldFlags(0, false, false, true);
        if (book != nullptr)
        {
            book->currentTime = 0.0f;
            book->looping = false;
            book->isPlaying = false;
        }
        for (const char* name : {"PausedMenuCanvas", "BookButtonsGroup", "BookProgressGroup"})
            PauseBook::Hide(*c, name);
        // Hide would only raise ResetFlag. Here an ActivateFlag still standing from an earlier
        // Show is withdrawn too, so the overlay is not asked to appear and vanish at once.
        if (cUiLogic* overlay = core.GetComponent<cUiLogic>(PauseBook::Slot(*c, "BookBlackOverlayBG")))
        {
            overlay->ActivateFlag = false;
            overlay->ResetFlag = true;
        }
        for (const char* name : {"Book", "BookText", "BookZuzLogo", "BookResumeText", "BookResumeIcon",
                                 "BookRestartLevelText", "BookRestartLevelIcon", "BookOptionsText", "BookOptionsIcon",
                                 "BookExitToMainMenuText", "BookExitToMainMenuIcon", "BookQuitGameText",
                                 "BookQuitGameIcon", "BookLineDecor1", "BookControlsText", "BookControlsInfo",
                                 "BookLineDecor2"})
            PauseBook::Hide(*c, name);
    }
    _pauseOptionsActive = false;
    _confirmationActive = false;
    _resumeRequested = false;
    // Raised on every pass that gets this far. While the pause is forced that is each frame, so
    // StartFrame keeps putting the selection on the first entry and the timer never grows beyond
    // one frame's time.
    _pauseMenuReset = true;
    _sliderRefresh = true;
    _confirmReset = true;
}
