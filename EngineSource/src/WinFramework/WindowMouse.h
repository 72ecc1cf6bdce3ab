#pragma once
// Mouse messages into the input table, and the capture flag the window procedure uses to
// clip the cursor while a button is down. One instance at a time.

#include "WinFramework/InputReciever.h"

#include <cstdint>

namespace GameInput
{
    class WinMouseInputReciever : public IInputReciever
    {
    public:
        WinMouseInputReciever();
        ~WinMouseInputReciever() override;
        WinMouseInputReciever(const WinMouseInputReciever&) = delete;
        WinMouseInputReciever& operator=(const WinMouseInputReciever&) = delete;

        // wParam: mouse-key flags in the low byte, wheel delta in the high word; lParam: the
        // pointer's x and y in its low and high words. At most one button change is reported
        // per message: the first changed flag in the order left, right, middle, extra 1, extra 2.
        void Receive(Platform::WPARAM wParam, Platform::LPARAM lParam) override;
        void ApplyTo(InputManager* table) override;

        // Takes the capture flag when it is free; true when this call took it.
        bool TryCapture();
        // True once a message with no button down has cleared the flag.
        bool IsCaptureReleased() const;

        static WinMouseInputReciever* Get();
        static void SetInstance(WinMouseInputReciever* instance);

    private:
        static int _singleInstance;

        std::uint8_t _previousButtons = 0;
        std::uint8_t _buttonCode = 0; // 0 none, 1 left, 2 right, 4 middle, 5 and 6 the extra buttons
        std::uint8_t _buttonState = 0;
        std::uint8_t _ctrlState = 0;
        std::uint8_t _shiftState = 0;
        float _x = 0.0f;
        float _y = 0.0f;
        bool _capture = false;
        float _wheel = 0.0f;
    };
}
