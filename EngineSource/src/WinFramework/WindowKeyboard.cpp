/*
 * Decodes one keyboard message at a time and writes the result to the input table. Receive fills
 * the key and state fields, and ApplyTo hands them to the table and then to the input recorder
 * when there is one. The constructor does not register the object, so Get returns null until
 * SetInstance is called.
 */
#include "WinFramework/WindowKeyboard.h"

#include "Debug/Assert.h"
#include "EditorHub/InputRecorder.h"
#include "WinFramework/InputManager.h"

namespace GameInput
{
    namespace
    {
        constexpr std::uint8_t ALT_KEY = 18;
        constexpr Platform::LPARAM ALT_DOWN_BIT = Platform::LPARAM(1) << 29;
        constexpr Platform::LPARAM PREVIOUS_STATE_BIT = Platform::LPARAM(1) << 30;
        constexpr Platform::LPARAM TRANSITION_BIT = Platform::LPARAM(1) << 31;

        WinKeyboardInputReciever* g_instance = nullptr;
    }

    int WinKeyboardInputReciever::_singleInstance = 0;

    WinKeyboardInputReciever::WinKeyboardInputReciever()
    {
        ENGINE_ASSERT(_singleInstance == 0 && "Should not create another Input Reciever!");
        _singleInstance = 1;
    }

    WinKeyboardInputReciever::~WinKeyboardInputReciever()
    {
        _singleInstance = 0;
    }

    WinKeyboardInputReciever* WinKeyboardInputReciever::Get()
    {
        return g_instance;
    }

    void WinKeyboardInputReciever::SetInstance(WinKeyboardInputReciever* instance)
    {
        g_instance = instance;
    }

    void WinKeyboardInputReciever::Receive(Platform::WPARAM virtualKey, Platform::LPARAM lParam)
    {
        _key = static_cast<std::uint8_t>(virtualKey & 0xFF);
        // Bit 30 is tested first, as bit 31 only matters for a key that was already down:
        // 0x00000001 gives pressed, 0x40000001 held and 0xC0000001 released.
        if (!(lParam & PREVIOUS_STATE_BIT))
            _state = KEY_STATE_PRESSED;
        else if (!(lParam & TRANSITION_BIT))
            _state = KEY_STATE_HELD; // auto-repeat of a key already down
        else
            _state = KEY_STATE_RELEASED;
        if (lParam & ALT_DOWN_BIT)
        {
            _secondKey = ALT_KEY;
            _secondState = KEY_STATE_HELD;
        }
        ApplyTo(InputManager::Get());
    }

    void WinKeyboardInputReciever::ApplyTo(InputManager* table)
    {
        if (!ENGINE_ASSERT(table != nullptr && "There is no input table to write to."))
            return;
        table->UpdateKeyboard(_key, _state, _secondKey, _secondState);
        if (InputRecorder* recorder = InputRecorder::Get())
            recorder->RecordKeys(_key, _state, _secondKey, _secondState);
        // Receive sets the second key only when Alt is down, so without this reset the next
        // message would still carry Alt.
        _key = 0;
        _secondKey = 0;
    }
}
