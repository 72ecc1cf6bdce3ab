/*
 * Keeps the current state and value of keys, mouse buttons and controller slots in one table that
 * receivers write and game code queries. Keyboard and mouse presses are also put on a per-frame
 * list, which AdvanceFrame uses to turn pressed into held one frame later. Controller slots skip
 * that list: UpdateController compares each poll with the stored state instead. AdvanceFrame must
 * therefore run once per frame, after input has been delivered. The create and destroy functions
 * at the end manage the table together with its receivers, recorder and player.
 */
#include "WinFramework/InputManager.h"

#include "Debug/Assert.h"
#include "EditorHub/InputPlayer.h"
#include "EditorHub/InputRecorder.h"
#include "WinFramework/WindowController.h"
#include "WinFramework/WindowKeyboard.h"
#include "WinFramework/WindowMouse.h"

namespace
{
    InputManager* g_inputManager = nullptr;

    // The assertion's result doubles as the guard: with an out-of-range slot, setters do nothing
    // and getters return false, 0 or a default KeyState.
    bool ValidSlot(std::uint8_t slot)
    {
        return ENGINE_ASSERT(slot < InputManager::CONTROLLER_SLOT_COUNT && "Controller slot is out of range.");
    }
}

InputManager* InputManager::Get()
{
    return g_inputManager;
}

void InputManager::SetInstance(InputManager* table)
{
    g_inputManager = table;
}

bool InputManager::IsKeyPressed(std::uint8_t key) const
{
    return _keys[key].state == KEY_STATE_PRESSED;
}

bool InputManager::IsKeyHeld(std::uint8_t key) const
{
    return _keys[key].state == KEY_STATE_HELD;
}

bool InputManager::IsControllerButtonPressed(std::uint8_t slot) const
{
    return ValidSlot(slot) && _controller[slot].state == KEY_STATE_PRESSED;
}

bool InputManager::IsControllerButtonHeld(std::uint8_t slot) const
{
    return ValidSlot(slot) && _controller[slot].state == KEY_STATE_HELD;
}

float InputManager::GetControllerValue(std::uint8_t slot) const
{
    return ValidSlot(slot) ? _controller[slot].value : 0.0f;
}

KeyState InputManager::GetControllerState(std::uint8_t slot) const
{
    return ValidSlot(slot) ? _controller[slot] : KeyState{};
}

// Lists a key at most once per frame, however often it is pressed. With byte-sized codes the list
// can therefore never hold more than 256 entries.
void InputManager::AppendPress(std::uint8_t key)
{
    if (_listedThisFrame.test(key))
        return;
    _listedThisFrame.set(key);
    _pressedThisFrame[_pressedThisFrameCount++] = key;
}

// Sets the key to pressed even if it was held. Listing it is what lets AdvanceFrame turn it into
// held later.
void InputManager::PressKey(std::uint8_t key)
{
    _keys[key].state = KEY_STATE_PRESSED;
    _keys[key].value = 1.0f;
    AppendPress(key);
}

void InputManager::ReleaseKey(std::uint8_t key)
{
    // The key may still be on a press list. That does no harm, because AdvanceFrame promotes only
    // keys whose state is still pressed.
    _keys[key].state = KEY_STATE_RELEASED;
    _keys[key].value = 0.0f;
}

void InputManager::SetKeyValue(std::uint8_t key, float value)
{
    _keys[key].value = value;
}

// Not put on the press list, so AdvanceFrame leaves it pressed; the next UpdateController call
// decides whether it becomes held or released.
void InputManager::PressControllerButton(std::uint8_t slot)
{
    if (!ValidSlot(slot))
        return;
    _controller[slot].state = KEY_STATE_PRESSED;
    _controller[slot].value = 1.0f;
}

void InputManager::ReleaseControllerButton(std::uint8_t slot)
{
    if (!ValidSlot(slot))
        return;
    _controller[slot].state = KEY_STATE_RELEASED;
    _controller[slot].value = 0.0f;
}

void InputManager::SetControllerValue(std::uint8_t slot, float value)
{
    if (!ValidSlot(slot))
        return;
    _controller[slot].value = value;
}

void InputManager::SetControllerState(std::uint8_t slot, std::uint8_t state)
{
    if (!ValidSlot(slot))
        return;
    _controller[slot].state = state;
}

// Applies up to two key changes from one event, in argument order. A key code of 0 marks an unused
// pair and is skipped.
void InputManager::UpdateKeyboard(std::uint8_t key, std::uint8_t state, std::uint8_t secondKey, std::uint8_t secondState)
{
    const std::uint8_t keys[2] = {key, secondKey};
    const std::uint8_t states[2] = {state, secondState};
    for (int i = 0; i < 2; ++i)
    {
        if (keys[i] == 0)
            continue;
        KeyState& slot = _keys[keys[i]];
        if (states[i] == KEY_STATE_PRESSED)
        {
            slot.value = 1.0f;
            AppendPress(keys[i]);
        }
        else if (states[i] == KEY_STATE_RELEASED)
        {
            slot.value = 0.0f;
        }
        // States other than pressed and released are stored as given and leave the value as it
        // was.
        slot.state = states[i];
    }
}

void InputManager::UpdateMouse(std::uint8_t buttonCode, std::uint8_t state, std::uint8_t ctrlState,
                               std::uint8_t shiftState, float x, float y, float wheel)
{
    // Position and wheel are stored on every call, so a plain move arrives with buttonCode 0 and
    // skips the button part.
    _mouseX = x;
    _mouseY = y;
    _mouseWheel = wheel;
    if (buttonCode != 0)
    {
        KeyState& slot = _keys[buttonCode];
        if (state == KEY_STATE_PRESSED)
        {
            slot.value = 1.0f;
            // A button already held stays held and is not listed again.
            if (slot.state != KEY_STATE_HELD)
            {
                AppendPress(buttonCode);
                slot.state = KEY_STATE_PRESSED;
            }
        }
        else if (state == KEY_STATE_RELEASED)
        {
            slot.value = 0.0f;
            slot.state = KEY_STATE_RELEASED;
        }
    }
    // The modifiers read 1 only while they are down (the receiver passes 2 or 0).
    auto down = [](std::uint8_t s) { return s == KEY_STATE_PRESSED || s == KEY_STATE_HELD; };
    _keys[CTRL_SLOT].state = ctrlState;
    _keys[CTRL_SLOT].value = down(ctrlState) ? 1.0f : 0.0f;
    _keys[SHIFT_SLOT].state = shiftState;
    _keys[SHIFT_SLOT].value = down(shiftState) ? 1.0f : 0.0f;
}

// Derives presses and releases by comparing each poll with the previous one. A slot that is down
// for three polls and then up goes pressed, held, held, released. changeReport receives the new
// state while the slot is down, 1 on the first poll after it goes up, and 0 after that.
void InputManager::UpdateController(const std::uint8_t (&downFlags)[CONTROLLER_SLOT_COUNT],
                                    std::uint8_t (&changeReport)[CONTROLLER_SLOT_COUNT], float leftTrigger,
                                    float rightTrigger, float leftX, float leftY, float rightX, float rightY)
{
    for (std::size_t slot = 0; slot < CONTROLLER_SLOT_COUNT; ++slot)
    {
        KeyState& entry = _controller[slot];
        if (downFlags[slot])
        {
            const bool wasDown = entry.state == KEY_STATE_PRESSED || entry.state == KEY_STATE_HELD;
            entry.state = wasDown ? KEY_STATE_HELD : KEY_STATE_PRESSED;
            entry.value = 1.0f;
            changeReport[slot] = entry.state;
        }
        else
        {
            // Has to read the old state before the next line overwrites it, or a release would
            // never be reported.
            changeReport[slot] = entry.state != KEY_STATE_RELEASED ? 1 : 0;
            entry.state = KEY_STATE_RELEASED;
            entry.value = 0.0f;
        }
    }
    // Written after the loop so that the analogue readings replace the 1 or 0 set there; the
    // states still come from downFlags. Both slots of an axis get the same number: a leftX of -0.5
    // is stored in the right and the left slot alike.
    _controller[LEFT_TRIGGER_SLOT].value = leftTrigger;
    _controller[RIGHT_TRIGGER_SLOT].value = rightTrigger;
    _controller[LEFT_X_RIGHT_SLOT].value = leftX;
    _controller[LEFT_X_LEFT_SLOT].value = leftX;
    _controller[LEFT_Y_UP_SLOT].value = leftY;
    _controller[LEFT_Y_DOWN_SLOT].value = leftY;
    _controller[RIGHT_X_RIGHT_SLOT].value = rightX;
    _controller[RIGHT_X_LEFT_SLOT].value = rightX;
    _controller[RIGHT_Y_UP_SLOT].value = rightY;
    _controller[RIGHT_Y_DOWN_SLOT].value = rightY;
}

void InputManager::AdvanceFrame()
{
    for (std::uint16_t i = 0; i < _pressedLastFrameCount; ++i)
    {
        KeyState& slot = _keys[_pressedLastFrame[i]];
        // A key released since it was listed must stay released, so the state is tested before it
        // is promoted.
        if (slot.state == KEY_STATE_PRESSED)
            slot.state = KEY_STATE_HELD;
    }
    // This frame's presses move to the older list without being promoted, which gives each of them
    // one full update as pressed. A key pressed in frame 10 is promoted by the call in frame 11.
    _pressedLastFrame = _pressedThisFrame;
    _pressedLastFrameCount = _pressedThisFrameCount;
    _pressedThisFrameCount = 0;
    _listedThisFrame.reset();
}

void CreateInputDevices()
{
    // These objects are created with plain new and reachable only through their instance pointers,
    // so DestroyInputDevices has to run to free them.
    InputManager::SetInstance(new InputManager());

    // Idle: recording start 0, last sample time -1 s, sample interval 0.01 s.
    InputRecorder::SetInstance(new InputRecorder());
    InputPlayer::SetInstance(new InputPlayer());

    GameInput::WinKeyboardInputReciever::SetInstance(new GameInput::WinKeyboardInputReciever());
    GameInput::WinMouseInputReciever::SetInstance(new GameInput::WinMouseInputReciever());
    // The controller receiver looks for a pad at once.
    GameInput::g_ControllerInputReciever = new GameInput::WinConsoleControllerInputReciever();
}

void DestroyInputDevices()
{
    // The receivers are deleted before the table they report to, and each instance pointer is
    // cleared right after its object is gone.
    delete GameInput::WinKeyboardInputReciever::Get();
    GameInput::WinKeyboardInputReciever::SetInstance(nullptr);
    delete GameInput::WinMouseInputReciever::Get();
    GameInput::WinMouseInputReciever::SetInstance(nullptr);
    delete GameInput::g_ControllerInputReciever;
    GameInput::g_ControllerInputReciever = nullptr;
    delete InputManager::Get();
    InputManager::SetInstance(nullptr);

    if (InputRecorder* recorder = InputRecorder::Get())
    {
        // The buffers are released while the recorder still exists; the player below is handled
        // the same way.
        recorder->FreeBuffers();
        delete recorder;
        InputRecorder::SetInstance(nullptr);
    }
    if (InputPlayer* player = InputPlayer::Get())
    {
        player->FreeBuffers();
        delete player;
        InputPlayer::SetInstance(nullptr);
    }
}
