/*
 * Attaches a virtual joystick to SDL and feeds it button and axis values, so that controller code
 * can be driven without a device. An open joystick handle marks the pad as plugged in; without it
 * the setters do nothing. The instance id taken at opening is what unplugging later uses to find
 * the device again.
 */
#include "Support/VirtualPad.h"

#include "Platform/XInput.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace TestSupport
{
    namespace
    {
        int DeviceIndexOf(int instance)
        {
            for (int device = 0; device < SDL_NumJoysticks(); ++device)
            {
                if (SDL_JoystickGetDeviceInstanceID(device) == instance)
                    return device;
            }
            return -1;
        }
    }

    VirtualPad::VirtualPad()
    {
        // Any controller query starts the platform's controller support, with its settings.
        Platform::XINPUT_STATE state;
        Platform::XInputGetState(0, &state);
        const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                     SDL_CONTROLLER_BUTTON_MAX, 0);
        if (device < 0)
        {
            ADD_FAILURE() << "cannot attach a virtual pad: " << SDL_GetError();
            return;
        }
        _joystick = SDL_JoystickOpen(device);
        if (_joystick == nullptr)
        {
            ADD_FAILURE() << "cannot open the virtual pad: " << SDL_GetError();
            return;
        }
        _instance = SDL_JoystickInstanceID(_joystick);
    }

    VirtualPad::~VirtualPad()
    {
        Unplug();
    }

    void VirtualPad::SetButton(SDL_GameControllerButton button, bool down)
    {
        if (_joystick != nullptr)
            SDL_JoystickSetVirtualButton(_joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
    }

    void VirtualPad::SetStick(SDL_GameControllerAxis axis, int value)
    {
        if (_joystick != nullptr)
            SDL_JoystickSetVirtualAxis(_joystick, axis, static_cast<Sint16>(value));
    }

    void VirtualPad::SetTriggerByte(SDL_GameControllerAxis axis, int value)
    {
        // SDL maps the full raw axis onto 0..32767 for triggers; aim at the middle of the byte's span.
        const long target = (static_cast<long>(value) * 32767 + 127) / 255;
        // The raw axis starts at -32768, so 0 becomes -32768, 128 aims at 16448 and becomes 129,
        // and 255 aims at 32767 and becomes 32767. The largest product, 32767 * 65535, still fits
        // a 32-bit long.
        const long raw = (target * 65535 + 32766) / 32767 - 32768;
        SetStick(axis, static_cast<int>(raw < -32768 ? -32768 : (raw > 32767 ? 32767 : raw)));
    }

    void VirtualPad::Unplug()
    {
        if (_joystick == nullptr)
            return;
        SDL_JoystickClose(_joystick);
        _joystick = nullptr;
        // Device indices shift as devices come and go, so the index is looked up now from the
        // lasting instance id.
        const int device = DeviceIndexOf(_instance);
        if (device >= 0)
            SDL_JoystickDetachVirtual(device);
    }
}
