#pragma once
// The base of the keyboard, mouse and controller receivers that feed the input table.

#include "Platform/Win32Types.h"

class InputManager;

namespace GameInput
{
    class IInputReciever
    {
    public:
        // One event: the message's wParam and lParam for keyboard and mouse; 0, 0 for the
        // controller poll.
        virtual void Receive(Platform::WPARAM first, Platform::LPARAM second) = 0;
        virtual ~IInputReciever() = default;
        // Applies the receiver's last event again to the given table.
        virtual void ApplyTo(InputManager* table) = 0;
    };
}
