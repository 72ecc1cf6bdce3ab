// XInput-shaped pad state from SDL's game-controller API.

#include "Platform/PlatformInternal.h"
#include "Platform/XInput.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Platform
{
    namespace
    {
        // Polls SDL game controllers on demand and presents them as XInput pads, one per slot of a
        // fixed table. A valid XInputGetState call first refreshes the table, then reads the
        // chosen pad, converts its axes and buttons, and raises the slot's packet number if the
        // reading differs from the last one. A slot is free while its controller is null, and
        // resetting it also clears its reading and packet number. The table is shared by these
        // functions and has no lock, so calls must not overlap.
        struct PadSlot
        {
            SDL_GameController* controller = nullptr;
            SDL_JoystickID instance = -1;
            XINPUT_GAMEPAD last;
            DWORD packet = 0;
        };

        // The index is the caller's userIndex. A pad keeps its slot while attached, so unplugging
        // pad 0 does not move pad 1, and the next new pad takes slot 0.
        PadSlot g_slots[XUSER_MAX_COUNT];

        // Closes pads that went away and gives new ones the first free slot.
        void RefreshSlots()
        {
            // Brings SDL's view of the pads up to date before the attached test relies on it.
            SDL_GameControllerUpdate();
            for (PadSlot& slot : g_slots)
            {
                if (slot.controller != nullptr && !SDL_GameControllerGetAttached(slot.controller))
                {
                    // The handle is closed before the reset overwrites the only pointer to it.
                    SDL_GameControllerClose(slot.controller);
                    slot = PadSlot{};
                }
            }
            const int count = SDL_NumJoysticks();
            for (int device = 0; device < count; ++device)
            {
                if (!SDL_IsGameController(device))
                    continue;
                // Device indexes shift as pads come and go, but the instance id stays with a pad
                // while it is connected, so known pads are recognised by the id.
                const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
                // SDL reports a failed id as -1, which equals the id of an empty slot, so such a
                // device counts as known and is skipped.
                const bool known = std::any_of(std::begin(g_slots), std::end(g_slots),
                                               [instance](const PadSlot& slot) { return slot.instance == instance; });
                if (known)
                    continue;
                PadSlot* free = std::find_if(std::begin(g_slots), std::end(g_slots),
                                             [](const PadSlot& slot) { return slot.controller == nullptr; });
                // With the table full, the remaining devices cannot be placed either, so the loop
                // ends.
                if (free == std::end(g_slots))
                    break;
                SDL_GameController* controller = SDL_GameControllerOpen(device);
                // The slot is still empty at this point, so a pad that fails to open is tried
                // again on the next refresh.
                if (controller == nullptr)
                    continue;
                free->controller = controller;
                free->instance = instance;
                // A freshly opened pad has not been read yet.
                SDL_GameControllerUpdate();
            }
        }

        // SDL and XInput share the range -32768 to 32767 and the direction for x, so the value
        // passes unchanged.
        SHORT StickX(SDL_GameController* controller, SDL_GameControllerAxis axis)
        {
            return static_cast<SHORT>(SDL_GameControllerGetAxis(controller, axis));
        }

        // SDL's y grows downwards; XInput's up. Full up (-32768) becomes 32767.
        SHORT StickY(SDL_GameController* controller, SDL_GameControllerAxis axis)
        {
            // Held as an int because 32768, the negated lowest value, does not fit in a SHORT.
            // Full down, 32767, becomes -32767.
            const int value = SDL_GameControllerGetAxis(controller, axis);
            return static_cast<SHORT>(std::min(32767, -value));
        }

        // SDL triggers run 0 to 32767.
        BYTE Trigger(SDL_GameController* controller, SDL_GameControllerAxis axis)
        {
            // Negative values are cut to 0, since the cast to BYTE would wrap them.
            const int value = std::max(0, static_cast<int>(SDL_GameControllerGetAxis(controller, axis)));
            // Adding 16383, half the divisor, rounds to the nearest step: 32767 gives 255, 16384
            // gives 128, 65 gives 1 and 64 gives 0.
            return static_cast<BYTE>((value * 255 + 16383) / 32767);
        }

        XINPUT_GAMEPAD ReadPad(SDL_GameController* controller)
        {
            struct ButtonBit
            {
                SDL_GameControllerButton button;
                WORD bit;
            };
            // Pairs each SDL button with its XInput bit. A button without a row here is not
            // reported.
            static const ButtonBit BUTTONS[] = {
                {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
                {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
                {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
                {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
                {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
                {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
                {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
                {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
                {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
                {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
                {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
                {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
                {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
                {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
            };
            XINPUT_GAMEPAD pad;
            // Bits are combined, so buttons held together all show up in wButtons.
            for (const ButtonBit& entry : BUTTONS)
            {
                if (SDL_GameControllerGetButton(controller, entry.button))
                    pad.wButtons |= entry.bit;
            }
            pad.bLeftTrigger = Trigger(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
            pad.bRightTrigger = Trigger(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
            pad.sThumbLX = StickX(controller, SDL_CONTROLLER_AXIS_LEFTX);
            pad.sThumbLY = StickY(controller, SDL_CONTROLLER_AXIS_LEFTY);
            pad.sThumbRX = StickX(controller, SDL_CONTROLLER_AXIS_RIGHTX);
            pad.sThumbRY = StickY(controller, SDL_CONTROLLER_AXIS_RIGHTY);
            return pad;
        }

        // Compares exactly, with no dead zone, so a stick that drifts by one step counts as a
        // change.
        bool SamePad(const XINPUT_GAMEPAD& a, const XINPUT_GAMEPAD& b)
        {
            return a.wButtons == b.wButtons && a.bLeftTrigger == b.bLeftTrigger &&
                   a.bRightTrigger == b.bRightTrigger && a.sThumbLX == b.sThumbLX &&
                   a.sThumbLY == b.sThumbLY && a.sThumbRX == b.sThumbRX && a.sThumbRY == b.sThumbRY;
        }
    }

    // Closes the open pads and empties the table, so a later XInputGetState can open them again.
    // It has to run while SDL's controller support is still up.
    void ShutdownControllers()
    {
        for (PadSlot& slot : g_slots)
        {
            if (slot.controller != nullptr)
                SDL_GameControllerClose(slot.controller);
            slot = PadSlot{};
        }
    }

    DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state)
    {
        // Arguments are checked before SDL is started or the table is indexed. The failing returns
        // leave the caller's state unwritten.
        if (userIndex >= XUSER_MAX_COUNT || state == nullptr)
            return ERROR_BAD_ARGUMENTS;
        if (!EnsureGameControllers())
            return ERROR_DEVICE_NOT_CONNECTED;
        // Refreshing on each call lets pads be plugged in or removed between polls without any
        // event handling.
        RefreshSlots();
        PadSlot& slot = g_slots[userIndex];
        if (slot.controller == nullptr)
            return ERROR_DEVICE_NOT_CONNECTED;
        const XINPUT_GAMEPAD pad = ReadPad(slot.controller);
        // The number moves only when the reading does, so a caller can compare dwPacketNumber with
        // its previous value to skip unchanged input. Three identical polls return the same
        // number.
        if (!SamePad(pad, slot.last))
        {
            slot.last = pad;
            ++slot.packet;
        }
        state->dwPacketNumber = slot.packet;
        state->Gamepad = pad;
        return ERROR_SUCCESS;
    }
}
