#pragma once
// How the menus reach their UI elements: the handle slots of a controller component, looked up
// by the entity name the controller script filled them with, and guarded look-ups by name.
// Menus act on an element only by raising the request flags of its cUiLogic.

#include "Architecture/ECS/ECSTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class cUiController;

namespace MenuSlots
{
    // The options and Yes/No block that both controllers hold, in slot order.
    extern const std::array<const char*, 48> OPTIONS_BLOCK;
    // The 74 main slots of cUiController: title (4), light puffs (10), main menu (12), then the
    // options and Yes/No block.
    extern const std::array<const char*, 74> TITLE_MAIN;
    extern const std::array<const char*, 10> TITLE_HOW_TO_PLAY;
    // The three lists of cUiController, by the slot names their entries come from.
    extern const std::array<const char*, 3> TITLE_LIST;
    extern const std::array<const char*, 11> ANIMATED_TITLE_LIST;
    extern const std::array<const char*, 14> MENU_LIST;
}

namespace MenuInput
{
    // Win32 virtual-key codes and controller slots of the menu actions.
    constexpr std::uint8_t KEY_ESCAPE = 27, KEY_SPACE = 32;
    constexpr std::uint8_t KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40;
    constexpr std::uint8_t PAD_START = 5, PAD_A = 11;

    // Each true only in the frame of the key's or the pad slot's press.
    bool Up();
    bool Down();
    bool Left();
    bool Right();
    bool Select();
    bool Back();
}

// A view on the handle slots of one controller, by slot name. Cheap to make each update.
class MenuElements
{
public:
    struct Block
    {
        const char* const* names = nullptr;
        ENTITYHANDLE* slots = nullptr;
        std::size_t count = 0;
    };

    MenuElements(Block first, Block second) : _blocks{first, second} {}
    static MenuElements Title(cUiController& controller);

    // The slot's entity; 0 when the slot is empty or the name is no slot of this controller.
    Entity Slot(std::string_view name) const;
    // Raises the UiTween::Flag bits on the slot's cUiLogic. A slot that names no entity with
    // a cUiLogic is reported once per scene load and skipped.
    void Raise(std::string_view name, std::uint8_t flags) const;
    void Show(std::string_view name) const;
    void Hide(std::string_view name) const;
    void Highlight(std::string_view name) const;
    // A button row: text and icon highlighted together, un-highlighted by their own flags.
    void HighlightButton(std::string_view text, std::string_view icon) const;
    void UnhighlightButton(std::string_view text, std::string_view icon) const;
    // The button click: plays the "ButtonsAudio" slot's sound when it has a cAudioSource.
    void Click() const;

private:
    std::array<Block, 2> _blocks;
};

namespace MenuByName
{
    // Guarded look-ups: nothing happens when the entity or its cUiLogic is missing.
    void Raise(const char* name, std::uint8_t flags);
    void Show(const char* name);
    void Hide(const char* name);
    void Highlight(const char* name);
}

// The cUiController of the entity "UiController"; null when there is none.
cUiController* FindTitleController();

// Raises flags on the entries of a controller list; entries without a cUiLogic are reported
// under the slot names the list was built from, once per scene load.
void RaiseListed(const std::vector<Entity>& list, const char* const* names, std::size_t count, std::uint8_t flags);
