/*
 * Runs a world's menus from frame to frame: it starts the title, hands each frame to the menus and
 * pages flagged as active, and turns a select press on the title screen into the main menu. The
 * activity flags are the shared state: this class and the menus both write them, the menus through
 * the global instance pointer. Update ends with the pause book, after the menus, so a resume or an
 * Esc they have handled takes effect in the same frame.
 */
#include "GameSystems/GameGUI.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/Menus/MenuElements.h"
#include "Scripting/Gameplay/UiTweenPlayer.h"

#include <algorithm>

namespace
{
    GameGUI* g_instance = nullptr;
    // The GameGUI initialised as world 0's; remembered so that a destructor never has to look
    // into worlds that may be half torn down.
    GameGUI* g_worldZeroInstance = nullptr;

    template <typename T>
    T* ComponentOfNamed(const char* name)
    {
        // Entity 0 means that no entity has the name; callers get null then and must be ready for
        // it.
        Core& core = Core::Get();
        const Entity entity = core.FindEntityByName(name);
        return entity != 0 ? core.GetComponent<T>(entity) : nullptr;
    }

    // Stops every sound, lets the three game groups play and restarts the menu music.
    void RestartTitleMusic()
    {
        if (AudioEngine* audio = AudioEngine::Get())
        {
            audio->StopGroup(SFX, true);
            // The pause book pauses these same three groups, and its exit to the main menu leaves
            // them paused; without this, sounds in them would stay silent on the title screen.
            audio->SetGroupPaused(BGM, false);
            audio->SetGroupPaused(SFX, false);
            audio->SetGroupPaused(NARRATION, false);
        }
        if (cAudioSource* music = ComponentOfNamed<cAudioSource>("BGM_Music"))
        {
            // Lowered first, so the flag makes a full off-on change even when the music is already
            // marked as playing.
            music->SetisPlaying(false);
            music->SetisPlaying(true);
        }
    }
}

GameGUI::~GameGUI()
{
    // The order matters: when world 0's own GameGUI dies, its pointer must be null before
    // g_instance falls back to it, or g_instance would go on naming a destroyed object.
    if (g_worldZeroInstance == this)
        g_worldZeroInstance = nullptr;
    if (g_instance == this)
        g_instance = g_worldZeroInstance;
}

void GameGUI::Init()
{
    _gameMenu.Init();
    _optionsMenu.Init();
    _quitMenu.Init();
    _howToPlay.Init();
    DeclareSystemSignature<GameGUI>({COMPONENT_SPRITE, COMPONENT_RECTTRANSFORM, COMPONENT_UILOGIC, COMPONENT_UICONTROLLER});
    // World::Init runs while its Core has made the new world current.
    if (Core::Get().GetCurrentWorldIndex() == 0)
        g_worldZeroInstance = this;
    g_instance = this;
}

void GameGUI::Update()
{
    if (paused)
        return;
    cUiController* title = ComponentOfNamed<cUiController>("UiController");

    // _firstFrame is cleared only once a controller is found, so the title start waits for a
    // UiController that appears late.
    if (title != nullptr && _firstFrame)
    {
        RaiseListed(title->animatedTitleList, MenuSlots::ANIMATED_TITLE_LIST.data(),
                    MenuSlots::ANIMATED_TITLE_LIST.size(), UiTween::ACTIVATE2);
        _firstFrame = false;
        RestartTitleMusic();
    }

    // A page opened by this frame's main-menu select waits for the next frame, so the press
    // that opened it is not taken again by the page.
    const bool creditsWasOpen = _creditsActive;
    const bool howToPlayWasOpen = _howToPlayActive;
    const bool quitWasOpen = _quitMenuActive;

    if (_gameMenuActive)
        _gameMenu.Update();
    if (_optionsMenuActive)
        _optionsMenu.Update();
    // The live flag picks the branch and the snapshot only decides on the update, so a page opened
    // just now is not updated, yet still keeps the branches below from running.
    if (_creditsActive)
    {
        if (creditsWasOpen)
            _creditsMenu.Update();
    }
    else if (_howToPlayActive)
    {
        if (howToPlayWasOpen)
            _howToPlay.Update();
    }
    else if (_quitMenuActive)
    {
        if (quitWasOpen)
            _quitMenu.Update();
    }
    else if (_pauseMenuActive)
        _pauseMenu.Update();
    else if (_pauseOptionsActive)
        _pauseOptionsMenu.Update();
    else if (_confirmationActive)
        _confirmation.Update();

    // Comes after the menus: on the title screen _gameMenu has not seen this press,
    // _gameMenuActive goes from false to true here, and the main menu takes input from the next
    // frame. A page flag set above already blocks the toggle.
    if (title != nullptr && MenuInput::Select())
    {
        if (!_optionsMenuActive && !_quitMenuActive && !_creditsActive && !_howToPlayActive)
            _gameMenuActive = !_gameMenuActive;
        if (_titleScreen && _gameMenuActive)
            EnterMainMenu(*title);
    }    UpdatePauseBook();
}

void GameGUI::EnterMainMenu(cUiController& title)
{
    RaiseListed(title.titleList, MenuSlots::TITLE_LIST.data(), MenuSlots::TITLE_LIST.size(), UiTween::ACTIVATE2);
    RaiseListed(title.animatedTitleList, MenuSlots::ANIMATED_TITLE_LIST.data(), MenuSlots::ANIMATED_TITLE_LIST.size(),
                UiTween::RESET);
    GameGUI_GameMenu::ShowMainMenu(title, 0);
    _titleScreen = false;
    _gameMenuReset = true;
    MenuElements::Title(title).Click();
}

void GameGUI::Render()
{
    if (_gameMenuActive)
        _gameMenu.Render();
    if (_optionsMenuActive)
        _optionsMenu.Render();
    if (_howToPlayActive)
        _howToPlay.Render();
    if (_quitMenuActive)
        _quitMenu.Render();
    if (_pauseMenuActive)
        _pauseMenu.Render();
    if (_pauseOptionsActive)
        _pauseOptionsMenu.Render();
    if (_confirmationActive)
        _confirmation.Render();
}

GameGUI* GameGUI::Get()
{
    return g_instance;
}

void GameGUI::SetInstance(GameGUI* instance)
{
    g_instance = instance;
}

void GameGUI::ResetToTitle()
{
    _gameMenuActive = _quitMenuActive = _howToPlayActive = _optionsMenuActive = _creditsActive = false;
    _pauseMenuActive = _pauseOptionsActive = _confirmationActive = false;
    _pauseMenuReset = _resumeRequested = _sliderRefresh = _confirmReset = false;
    _titleScreen = true;
    _firstFrame = true;
    _confirmAction = 0;
    _reportedSlots.clear();
}

void GameGUI::ResetForRestart()
{
    // Unlike ResetToTitle this leaves the title screen off and keeps _reportedSlots, so slots
    // already reported stay quiet after a restart.
    _gameMenuActive = _quitMenuActive = _optionsMenuActive = _creditsActive = false;
    _pauseMenuActive = _pauseOptionsActive = _confirmationActive = false;
    _pauseMenuReset = _resumeRequested = _titleScreen = _sliderRefresh = _confirmReset = false;
    _firstFrame = true;
    _confirmAction = 0;
}

bool GameGUI::FirstReportOf(std::string_view slot)
{
    if (std::find(_reportedSlots.begin(), _reportedSlots.end(), slot) != _reportedSlots.end())
        return false;
    // Stored as a string of its own, so the caller's view need not outlive the call.
    _reportedSlots.emplace_back(slot);
    return true;
}
