/*
 * Turns menu requests into flags on UI entities and reads the menu controls. An entity is reached
 * by slot, where a name's position in a table picks the handle at the same position in the
 * controller, or by asking the Core for its name. Both routes end in RaiseOn, which only sets
 * cUiLogic flags and clears none. A slot or list entry that leads to no cUiLogic is reported,
 * while the by-name route stays silent. Table order must match the controller's handles, as
 * position is the only link between them.
 */
#include "GameSystems/Menus/MenuElements.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "GameSystems/GameGUI.h"
#include "Scripting/Gameplay/UiTweenPlayer.h"
#include "WinFramework/InputManager.h"

#include <cstdio>
#include <string>

namespace MenuSlots
{
// Adjacent string literals are joined, so the prefix "PausedMusic" gives "PausedMusicText" and ten
// more names. The prefix must therefore be a literal, not a variable.
#define BREVITANE_SLIDER_ROW(prefix)                                                                          \
    prefix "Text", prefix "BackBar", prefix "SliderBar", prefix "SliderKnob", prefix "UnShell_L",            \
        prefix "UnShell_R", prefix "Shell_L", prefix "Shell_R", prefix "Arrow_L", prefix "Arrow_R", prefix "Icon"
// Adds up to 4 + 3 * 11 + 11 = 48 names, the size of OPTIONS_BLOCK.
#define BREVITANE_OPTIONS_BLOCK                                                                               \
    "PausedOptionsCanvas", "PausedBlackOverlayBG", "PausedOptionsText", "PausedOptionsLineDecor",             \
        BREVITANE_SLIDER_ROW("PausedMusic"), BREVITANE_SLIDER_ROW("PausedSound"),                             \
        BREVITANE_SLIDER_ROW("PausedBrightness"), "PausedBackText", "PausedBackIcon", "ConfirmationCanvas",   \
        "ConfirmationBlackOverlayBG", "ConfirmationText", "ConfirmationYesText", "ConfirmationYesIcon",       \
        "ConfirmationNoText", "ConfirmationNoIcon", "ConfirmationLineDecor", "ButtonsAudio"

    const std::array<const char*, 48> OPTIONS_BLOCK = {BREVITANE_OPTIONS_BLOCK};

    // 26 title names and the 48 of the options block, which puts ButtonsAudio last, at index 73. A
    // size larger than the list would compile and leave null names at the end, which Slot cannot
    // compare.
    const std::array<const char*, 74> TITLE_MAIN = {
        "SkyBG", "TitleScreenGameLogo", "TitleScreenInfoText01", "TitleScreenInfoText02",
        "LightPuff01", "LightPuff02", "LightPuff03", "LightPuff04", "LightPuff05",
        "LightPuff06", "LightPuff07", "LightPuff08", "LightPuff09", "LightPuff10",
        "CloudBG", "Cliff", "LeftMG", "GameLogo", "StartGameText", "StartGameIcon",
        "OptionsText", "OptionsIcon", "CreditsText", "CreditsIcon", "QuitGameText", "QuitGameIcon",
        BREVITANE_OPTIONS_BLOCK};

#undef BREVITANE_OPTIONS_BLOCK
#undef BREVITANE_SLIDER_ROW

    const std::array<const char*, 10> TITLE_HOW_TO_PLAY = {
        "HowToPlayJump", "HowToPlayLArrow", "HowToPlayRArrow", "HowToPlaySpace", "HowToPlayText",
        "HowToPlayThrow", "HowToPlayWalk",   "HowToPlayX",      "HowToPlayText2", "HowToPlayIcon"};

    const std::array<const char*, 3> TITLE_LIST = {"SkyBG", "TitleScreenGameLogo", "TitleScreenInfoText01"};
    const std::array<const char*, 11> ANIMATED_TITLE_LIST = {
        "TitleScreenInfoText02", "LightPuff01", "LightPuff02", "LightPuff03", "LightPuff04", "LightPuff05",
        "LightPuff06",           "LightPuff07", "LightPuff08", "LightPuff09", "LightPuff10"};
    // ShowMainMenu relies on this order: four backdrops, then a text and its icon for each button
    // from top to bottom.
    const std::array<const char*, 14> MENU_LIST = {
        "CloudBG",     "Cliff",       "LeftMG",      "GameLogo",     "StartGameText", "StartGameIcon", "HowToPlayText2",
        "HowToPlayIcon", "OptionsText", "OptionsIcon", "CreditsText", "CreditsIcon",   "QuitGameText",  "QuitGameIcon"};
}

namespace MenuInput
{
    namespace
    {
        // Without an input manager each control reads as not pressed.
        bool Pressed(std::uint8_t key, std::uint8_t pad)
        {
            const InputManager* input = InputManager::Get();
            return input != nullptr && (input->IsKeyPressed(key) || input->IsControllerButtonPressed(pad));
        }
    }

    bool Up() { return Pressed(KEY_UP, InputManager::LEFT_Y_UP_SLOT); }
    bool Down() { return Pressed(KEY_DOWN, InputManager::LEFT_Y_DOWN_SLOT); }
    bool Left() { return Pressed(KEY_LEFT, InputManager::LEFT_X_LEFT_SLOT); }
    bool Right() { return Pressed(KEY_RIGHT, InputManager::LEFT_X_RIGHT_SLOT); }
    bool Select() { return Pressed(KEY_SPACE, PAD_A); }
    bool Back() { return Pressed(KEY_ESCAPE, PAD_START); }
}

namespace
{
    // Each bit is tested on its own, so one call can raise several flags.
    void RaiseOn(cUiLogic& logic, std::uint8_t flags)
    {
        if (flags & UiTween::ACTIVATE)
            logic.ActivateFlag = true;
        if (flags & UiTween::RESET)
            logic.ResetFlag = true;
        if (flags & UiTween::ACTIVATE2)
            logic.ActivateFlag2 = true;
        if (flags & UiTween::RESET2)
            logic.ResetFlag2 = true;
    }

    cUiLogic* LogicOf(Entity entity)
    {
        return entity != 0 ? Core::Get().GetComponent<cUiLogic>(entity) : nullptr;
    }

    // Asks the GameGUI whether this slot is new, so that a menu raising it again does not flood
    // the output; with no GameGUI the line is printed each time. The precision in the format is
    // needed because a string_view need not end in a null character.
    void ReportMissing(std::string_view slot)
    {
        GameGUI* menus = GameGUI::Get();
        if (menus != nullptr && !menus->FirstReportOf(slot))
            return;
        std::printf("[GameGUI]: slot \"%.*s\" names no entity with a cUiLogic; skipped\n", static_cast<int>(slot.size()),
                    slot.data());
    }
}

// The counts come from the handles, so each name table must be at least as long. The result points
// into the controller's handles and is valid only while they stay in place; the menus build a new
// one for each update or draw.
MenuElements MenuElements::Title(cUiController& controller)
{
    return MenuElements({MenuSlots::TITLE_MAIN.data(), controller.handles.data(), controller.handles.size()},
                        {MenuSlots::TITLE_HOW_TO_PLAY.data(), controller.howToPlayHandles.data(),
                         controller.howToPlayHandles.size()});
}

// Searches the main block before the How To Play block and returns the first match by text, or 0
// when no name matches.
Entity MenuElements::Slot(std::string_view name) const
{
    for (const Block& block : _blocks)
        for (std::size_t i = 0; i < block.count; ++i)
            if (name == block.names[i])
                return block.slots[i].Getter();
    return 0;
}

void MenuElements::Raise(std::string_view name, std::uint8_t flags) const
{
    if (cUiLogic* logic = LogicOf(Slot(name)))
        RaiseOn(*logic, flags);
    else
        ReportMissing(name);
}

void MenuElements::Show(std::string_view name) const { Raise(name, UiTween::ACTIVATE); }
void MenuElements::Hide(std::string_view name) const { Raise(name, UiTween::RESET); }
void MenuElements::Highlight(std::string_view name) const { Raise(name, UiTween::ACTIVATE2); }

void MenuElements::HighlightButton(std::string_view text, std::string_view icon) const
{
    Raise(text, UiTween::ACTIVATE2);
    Raise(icon, UiTween::ACTIVATE2);
}

// The text stays on screen, so only its second effect is reset. The icon belongs to the selected
// button alone and gets RESET, the same flag Hide raises.
void MenuElements::UnhighlightButton(std::string_view text, std::string_view icon) const
{
    Raise(text, UiTween::RESET2);
    Raise(icon, UiTween::RESET);
}

// A missing audio slot or component just means no sound, without a report.
void MenuElements::Click() const
{
    const Entity audio = Slot("ButtonsAudio");
    if (cAudioSource* source = audio != 0 ? Core::Get().GetComponent<cAudioSource>(audio) : nullptr)
        source->SetisPlaying(true);
}

namespace MenuByName
{
    void Raise(const char* name, std::uint8_t flags)
    {
        if (cUiLogic* logic = LogicOf(Core::Get().FindEntityByName(name)))
            RaiseOn(*logic, flags);
    }
    void Show(const char* name) { Raise(name, UiTween::ACTIVATE); }
    void Hide(const char* name) { Raise(name, UiTween::RESET); }
    void Highlight(const char* name) { Raise(name, UiTween::ACTIVATE2); }
}

// names runs parallel to list and serves only the report; entries from count on are reported as
// "list entry".
void RaiseListed(const std::vector<Entity>& list, const char* const* names, std::size_t count, std::uint8_t flags)
{
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (cUiLogic* logic = LogicOf(list[i]))
            RaiseOn(*logic, flags);
        else
            ReportMissing(i < count ? std::string_view(names[i]) : std::string_view("list entry"));
    }
}

// Looked up by name on each call, so it gives null when no entity has that name or it lacks the
// component; callers must check.
cUiController* FindTitleController()
{
    Core& core = Core::Get();
    const Entity entity = core.FindEntityByName("UiController");
    return entity != 0 ? core.GetComponent<cUiController>(entity) : nullptr;
}
