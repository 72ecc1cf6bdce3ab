/*
 * Decodes one mouse message at a time into a button change, modifier states, pointer position and
 * wheel delta, then writes them to the input table and the optional recorder. Button changes are
 * found by comparing the flags with those of the message before, so Receive has to see the
 * messages in order. The capture flag is taken by TryCapture and given back only by Receive.
 */
#include "WinFramework/WindowMouse.h"

#include "Debug/Assert.h"
#include "EditorHub/InputRecorder.h"
#include "WinFramework/InputManager.h"

namespace GameInput
{
    namespace
    {
        constexpr std::uint8_t SHIFT_FLAG = 0x04;
        constexpr std::uint8_t CTRL_FLAG = 0x08;
        // Left, right, middle, extra 1, extra 2 and the unused top bit.
        constexpr std::uint8_t ANY_BUTTON_FLAGS = 0x01 | 0x02 | 0x10 | 0x20 | 0x40 | 0x80;

        struct ButtonFlag
        {
            std::uint8_t flag;
            std::uint8_t code;
        };
        constexpr ButtonFlag BUTTON_ORDER[] = {{0x01, 1}, {0x02, 2}, {0x10, 4}, {0x20, 5}, {0x40, 6}};

        WinMouseInputReciever* g_instance = nullptr;
    }

    int WinMouseInputReciever::_singleInstance = 0;

    WinMouseInputReciever::WinMouseInputReciever()
    {
        ENGINE_ASSERT(_singleInstance == 0 && "Should not create another Input Reciever!");
        _singleInstance = 1;
    }

    WinMouseInputReciever::~WinMouseInputReciever()
    {
        _singleInstance = 0;
    }

    WinMouseInputReciever* WinMouseInputReciever::Get()
    {
        return g_instance;
    }

    void WinMouseInputReciever::SetInstance(WinMouseInputReciever* instance)
    {
        g_instance = instance;
    }

    void WinMouseInputReciever::Receive(Platform::WPARAM wParam, Platform::LPARAM lParam)
    {
        _buttonCode = 0;
        _buttonState = 0;
        const std::uint8_t buttons = static_cast<std::uint8_t>(wParam & 0xFF);
        for (const ButtonFlag& entry : BUTTON_ORDER)
        {
            // XOR leaves just the flags that differ from the last message. With 0x01 before and
            // 0x03 now it gives 0x02: left is skipped and right is reported as code 2, pressed.
            if ((buttons ^ _previousButtons) & entry.flag)
            {
                _buttonCode = entry.code;
                _buttonState = (buttons & entry.flag) ? KEY_STATE_PRESSED : KEY_STATE_RELEASED;
                break;
            }
        }
        _previousButtons = buttons;
        // The cast through a signed 16-bit type keeps the direction: a high word of 0xFF88 becomes
        // -120, not 65416. The coordinates below need it for negative positions.
        _wheel = static_cast<float>(static_cast<std::int16_t>((wParam >> 16) & 0xFFFF));
        // Shift and Ctrl are outside the mask, so a message with only Ctrl held (0x08) still frees
        // the capture.
        if ((buttons & ANY_BUTTON_FLAGS) == 0)
            _capture = false;
        _shiftState = (buttons & SHIFT_FLAG) ? KEY_STATE_PRESSED : 0;
        _ctrlState = (buttons & CTRL_FLAG) ? KEY_STATE_PRESSED : 0;
        _x = static_cast<float>(static_cast<std::int16_t>(lParam & 0xFFFF));
        _y = static_cast<float>(static_cast<std::int16_t>((lParam >> 16) & 0xFFFF));
        ApplyTo(InputManager::Get());
    }

    void WinMouseInputReciever::ApplyTo(InputManager* table)
    {
        if (!ENGINE_ASSERT(table != nullptr && "There is no input table to write to."))
            return;
        table->UpdateMouse(_buttonCode, _buttonState, _ctrlState, _shiftState, _x, _y, _wheel);
        if (InputRecorder* recorder = InputRecorder::Get())
            recorder->RecordMouse(_buttonCode, _buttonState, _ctrlState, _shiftState, _x, _y, _wheel);
        _buttonCode = 0;
        _ctrlState = 0;
        _shiftState = 0;
    }

    bool WinMouseInputReciever::TryCapture()
    {
        if (_capture)
            return false;
        _capture = true;
        return true;
    }

    bool WinMouseInputReciever::IsCaptureReleased() const
    {
        return !_capture;
    }
}
