#pragma once
// Keyboard messages into the input table. One instance at a time.

#include "WinFramework/InputReciever.h"

#include <cstdint>

namespace GameInput
{
    class WinKeyboardInputReciever : public IInputReciever
    {
    public:
        WinKeyboardInputReciever();
        ~WinKeyboardInputReciever() override;
        WinKeyboardInputReciever(const WinKeyboardInputReciever&) = delete;
        WinKeyboardInputReciever& operator=(const WinKeyboardInputReciever&) = delete;

        // virtualKey: the key message's wParam; lParam: its repeat, previous-state and
        // transition bits (a release when both of bits 30 and 31 are set, an auto-repeat
        // when only bit 30 is). With Alt down (bit 29) the Alt key is written as held too.
        void Receive(Platform::WPARAM virtualKey, Platform::LPARAM lParam) override;
        void ApplyTo(InputManager* table) override;

        static WinKeyboardInputReciever* Get();
        static void SetInstance(WinKeyboardInputReciever* instance);

    private:
        static int _singleInstance;

        std::uint8_t _key = 0;
        std::uint8_t _state = 0;
        std::uint8_t _secondKey = 0;
        std::uint8_t _secondState = 0;
    };
}
