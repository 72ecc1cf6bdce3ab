#pragma once
// The input state table the whole game reads: every keyboard key and mouse button by
// virtual-key code, 32 controller slots, and the last mouse position and wheel movement.
// Main thread only. Fixed arrays: nothing is allocated after creation.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace GameInput
{
    // Key codes are virtual-key codes; these are the ones the player bindings name.
    enum InputKeycode : std::uint8_t
    {
        KeyCode_A = 65,
        KeyCode_D = 68,
        KeyCode_E = 69,
        KeyCode_S = 83,
        KeyCode_W = 87,
    };
}

// Slot states.
constexpr std::uint8_t KEY_STATE_NONE = 0;     // never touched
constexpr std::uint8_t KEY_STATE_RELEASED = 1; // up
constexpr std::uint8_t KEY_STATE_PRESSED = 2;  // went down, not yet seen through a frame
constexpr std::uint8_t KEY_STATE_HELD = 3;     // down for more than one frame

struct KeyState
{
    std::uint8_t state = KEY_STATE_NONE;
    float value = 0.0f; // 1 while down, 0 when released; analog slots carry their reading
};

class InputManager
{
public:
    static constexpr std::size_t KEY_COUNT = 256;
    static constexpr std::size_t CONTROLLER_SLOT_COUNT = 32;
    // Key slots the mouse message writes besides its button.
    static constexpr std::uint8_t SHIFT_SLOT = 16;
    static constexpr std::uint8_t CTRL_SLOT = 17;
    // Controller slots that carry analog values.
    static constexpr std::uint8_t LEFT_TRIGGER_SLOT = 15;
    static constexpr std::uint8_t RIGHT_TRIGGER_SLOT = 17;
    static constexpr std::uint8_t LEFT_X_RIGHT_SLOT = 18, LEFT_X_LEFT_SLOT = 19;
    static constexpr std::uint8_t LEFT_Y_UP_SLOT = 20, LEFT_Y_DOWN_SLOT = 21;
    static constexpr std::uint8_t RIGHT_X_RIGHT_SLOT = 22, RIGHT_X_LEFT_SLOT = 23;
    static constexpr std::uint8_t RIGHT_Y_UP_SLOT = 24, RIGHT_Y_DOWN_SLOT = 25;

    static InputManager* Get();
    static void SetInstance(InputManager* table);

    // Queries. Controller slots are below 32; a larger one asserts and reads as released / 0.
    bool IsKeyPressed(std::uint8_t key) const;
    bool IsKeyHeld(std::uint8_t key) const;
    bool IsControllerButtonPressed(std::uint8_t slot) const;
    bool IsControllerButtonHeld(std::uint8_t slot) const;
    float GetControllerValue(std::uint8_t slot) const;
    const KeyState& GetKeyState(std::uint8_t key) const { return _keys[key]; }
    KeyState GetControllerState(std::uint8_t slot) const;
    // Position of the last mouse message: client pixels, screen pixels for the wheel message.
    float GetMouseX() const { return _mouseX; }
    float GetMouseY() const { return _mouseY; }
    // Wheel movement of the last mouse message (120 a notch, 0 for other messages).
    float GetMouseWheel() const { return _mouseWheel; }

    // Setters of the input player.
    void PressKey(std::uint8_t key);
    void ReleaseKey(std::uint8_t key);
    void SetKeyValue(std::uint8_t key, float value);
    void PressControllerButton(std::uint8_t slot);
    void ReleaseControllerButton(std::uint8_t slot);
    void SetControllerValue(std::uint8_t slot, float value);
    // Any state (the player restates slots it holds down after the poll rewrote them).
    void SetControllerState(std::uint8_t slot, std::uint8_t state);

    // Entry points of the receivers. A key of 0 is ignored.
    void UpdateKeyboard(std::uint8_t key, std::uint8_t state, std::uint8_t secondKey, std::uint8_t secondState);
    void UpdateMouse(std::uint8_t buttonCode, std::uint8_t state, std::uint8_t ctrlState, std::uint8_t shiftState,
                     float x, float y, float wheel);
    // changeReport receives, per slot, the new state of a slot that is down, 1 for a slot this
    // poll released and 0 for one that was already released. Values are -1 to 1 (triggers 0 to 1).
    void UpdateController(const std::uint8_t (&downFlags)[CONTROLLER_SLOT_COUNT],
                          std::uint8_t (&changeReport)[CONTROLLER_SLOT_COUNT], float leftTrigger,
                          float rightTrigger, float leftX, float leftY, float rightX, float rightY);

    // Once per frame before the update: last frame's presses still pressed become held.
    void AdvanceFrame();

private:
    void AppendPress(std::uint8_t key);

    std::array<KeyState, KEY_COUNT> _keys{};
    std::array<KeyState, CONTROLLER_SLOT_COUNT> _controller{};
    // Presses of this frame's message pump and of the frame before. A key is listed at most
    // once per list, so neither can overflow however often a key goes down in one frame.
    std::array<std::uint8_t, KEY_COUNT> _pressedThisFrame{};
    std::array<std::uint8_t, KEY_COUNT> _pressedLastFrame{};
    std::uint16_t _pressedThisFrameCount = 0;
    std::uint16_t _pressedLastFrameCount = 0;
    std::bitset<KEY_COUNT> _listedThisFrame;
    float _mouseX = 0.0f;
    float _mouseY = 0.0f;
    float _mouseWheel = 0.0f;
};

// Creates the table, the input recorder and player (idle) and the keyboard, mouse and
// controller receivers and makes them the instances. DestroyInputDevices deletes them again
// (the recorder and player after freeing their lists); both run on the main thread.
void CreateInputDevices();
void DestroyInputDevices();
