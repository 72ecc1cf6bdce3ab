#pragma once
// A game pad made of SDL's virtual joystick, for controller tests without hardware. The
// platform's controller support starts on construction; the pad appears to it at once.

#include <SDL_gamecontroller.h>

#include <cstdint>

namespace TestSupport
{
    class VirtualPad
    {
    public:
        VirtualPad();
        ~VirtualPad(); // unplugs the pad if it is still plugged in
        VirtualPad(const VirtualPad&) = delete;
        VirtualPad& operator=(const VirtualPad&) = delete;

        bool IsPlugged() const { return _joystick != nullptr; }
        void SetButton(SDL_GameControllerButton button, bool down);
        // A stick axis as SDL reads it: -32768 to 32767, y growing downwards.
        void SetStick(SDL_GameControllerAxis axis, int value);
        // A trigger so that the pad reports exactly this byte (0 to 255).
        void SetTriggerByte(SDL_GameControllerAxis axis, int value);
        void Unplug();

    private:
        SDL_Joystick* _joystick = nullptr;
        int _instance = -1;
    };
}
