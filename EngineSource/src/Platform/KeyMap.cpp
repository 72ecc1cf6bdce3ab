// SDL keys to virtual-key codes. Character keys follow the keyboard layout (as virtual keys do);
// the others are taken by position.

#include "Platform/PlatformInternal.h"

namespace Platform
{
    namespace
    {
        // Looks the key up by the character the current layout gives it. A result of 0 means no
        // match here, which VirtualKeyFromSdl takes as the signal to try the key's position
        // instead.
        BYTE CharacterKey(SDL_Keycode key)
        {
            // Letter keycodes are lower-case ASCII in one run, while virtual keys use the
            // upper-case codes: SDLK_c is 2 past SDLK_a and gives 'C'.
            if (key >= SDLK_a && key <= SDLK_z)
                return static_cast<BYTE>('A' + (key - SDLK_a));
            if (key >= SDLK_0 && key <= SDLK_9)
                return static_cast<BYTE>('0' + (key - SDLK_0));
            switch (key)
            {
            case SDLK_SPACE: return VK_SPACE;
            case SDLK_SEMICOLON: return VK_OEM_1;
            case SDLK_EQUALS: return VK_OEM_PLUS;
            case SDLK_COMMA: return VK_OEM_COMMA;
            case SDLK_MINUS: return VK_OEM_MINUS;
            case SDLK_PERIOD: return VK_OEM_PERIOD;
            case SDLK_SLASH: return VK_OEM_2;
            case SDLK_BACKQUOTE: return VK_OEM_3;
            case SDLK_LEFTBRACKET: return VK_OEM_4;
            case SDLK_BACKSLASH: return VK_OEM_5;
            case SDLK_RIGHTBRACKET: return VK_OEM_6;
            case SDLK_QUOTE: return VK_OEM_7;
            // Enter, arrows, function keys and characters outside this table, such as an accented
            // or Cyrillic letter, end here.
            default: return 0;
            }
        }

        // Names the key by its place on a US keyboard, whatever the layout prints on it. 0 here is
        // final: the key has no virtual-key code.
        BYTE PositionKey(SDL_Scancode code)
        {
            // For non-keypad keys this is reached when the layout's character had no match: on a
            // Russian layout the key in the A position types a Cyrillic letter and still gives
            // 'A'.
            if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
                return static_cast<BYTE>('A' + (code - SDL_SCANCODE_A));
            // SDL numbers the digit row 1 to 9 and then 0, so 0 falls outside this run and has its
            // own case below. The keypad digits follow the same order.
            if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
                return static_cast<BYTE>('1' + (code - SDL_SCANCODE_1));
            if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
                return static_cast<BYTE>(VK_F1 + (code - SDL_SCANCODE_F1));
            // SDL's codes for F13 to F24 do not follow on from F12, but the virtual keys do, hence
            // the offset of 12: F14 gives VK_F1 + 13.
            if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24)
                return static_cast<BYTE>(VK_F1 + 12 + (code - SDL_SCANCODE_F13));
            if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
                return static_cast<BYTE>(VK_NUMPAD0 + 1 + (code - SDL_SCANCODE_KP_1));
            switch (code)
            {
            case SDL_SCANCODE_0: return '0';
            case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
            case SDL_SCANCODE_RETURN: return VK_RETURN;
            // Both Enter keys give the same code, so a caller that must tell them apart needs the
            // scancode.
            case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
            case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
            case SDL_SCANCODE_BACKSPACE: return VK_BACK;
            case SDL_SCANCODE_TAB: return VK_TAB;
            case SDL_SCANCODE_SPACE: return VK_SPACE;
            case SDL_SCANCODE_LEFT: return VK_LEFT;
            case SDL_SCANCODE_UP: return VK_UP;
            case SDL_SCANCODE_RIGHT: return VK_RIGHT;
            case SDL_SCANCODE_DOWN: return VK_DOWN;
            case SDL_SCANCODE_INSERT: return VK_INSERT;
            case SDL_SCANCODE_DELETE: return VK_DELETE;
            case SDL_SCANCODE_HOME: return VK_HOME;
            case SDL_SCANCODE_END: return VK_END;
            case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
            case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
            // Left and right Shift, Ctrl and Alt each merge into one code; the two GUI keys below
            // stay distinct.
            case SDL_SCANCODE_LSHIFT:
            case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
            case SDL_SCANCODE_LCTRL:
            case SDL_SCANCODE_RCTRL: return VK_CONTROL;
            case SDL_SCANCODE_LALT:
            case SDL_SCANCODE_RALT: return VK_MENU;
            case SDL_SCANCODE_LGUI: return VK_LWIN;
            case SDL_SCANCODE_RGUI: return VK_RWIN;
            case SDL_SCANCODE_APPLICATION: return VK_APPS;
            case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
            case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
            case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
            case SDL_SCANCODE_PAUSE: return VK_PAUSE;
            case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
            case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
            case SDL_SCANCODE_KP_PLUS: return VK_ADD;
            case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
            case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
            case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
            case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
            case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
            case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
            case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
            case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
            case SDL_SCANCODE_SLASH: return VK_OEM_2;
            case SDL_SCANCODE_GRAVE: return VK_OEM_3;
            case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
            case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
            case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
            case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
            default: return 0;
            }
        }

        bool IsKeypad(SDL_Scancode code)
        {
            // Relies on SDL numbering the keypad from divide to period without a gap. Num Lock
            // lies just before this range.
            return code >= SDL_SCANCODE_KP_DIVIDE && code <= SDL_SCANCODE_KP_PERIOD;
        }
    }

    BYTE VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode)
    {
        // Keypad keys report digits or arrows depending on Num Lock; their position is what counts.
        if (!IsKeypad(scancode))
        {
            // Character before position matters when the layout moves keys: on AZERTY the key in
            // the US Q place types a, so it gives 'A', where PositionKey would give 'Q'.
            if (const BYTE character = CharacterKey(key))
                return character;
        }
        return PositionKey(scancode);
    }
}
