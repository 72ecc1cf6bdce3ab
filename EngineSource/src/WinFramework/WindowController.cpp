/*
 * Polls the first answering gamepad and turns its reading into down flags and analog values for
 * the input table. Receive searches for a pad, rebuilds the stored reading from zero and passes it
 * to ApplyTo, which updates the table and then tells the recorder, if there is one, what changed.
 * Because the reading stays in members, ApplyTo can be called again without a new poll. A missing
 * pad takes the same path with everything at zero, which is how held slots get released.
 */
#include "WinFramework/WindowController.h"

#include "Debug/Assert.h"
#include "EditorHub/InputRecorder.h"
#include "Debug/Diagnostics.h"
#include "Platform/XInput.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace GameInput
{
    WinConsoleControllerInputReciever* g_ControllerInputReciever = nullptr;

    namespace
    {
        constexpr float STICK_RANGE = 32767.0f;
        constexpr float TRIGGER_RANGE = 255.0f;
        // The smallest value that still counts as a direction.
        constexpr float DIRECTION_EPSILON = FLT_EPSILON;

        // Below the zone: 0; above it the rest of the range is stretched back to -1..1.
        float ApplyDeadZone(float value, float zone)
        {
            const float magnitude = std::fabs(value);
            if (magnitude < zone)
                return 0.0f;
            // Subtracting the zone makes the output start at 0 at its edge instead of jumping.
            // With a zone of 0.2, 0.6 becomes 0.4 / 0.8 = 0.5, and -1 stays -1. The zone must be
            // below 1, or the division fails.
            const float sign = value < 0.0f ? -1.0f : 1.0f;
            return sign * (magnitude - zone) / (1.0f - zone);
        }

        float Stick(Platform::SHORT raw)
        {
            // -32768 would fall just below -1.
            return std::max(static_cast<float>(raw) / STICK_RANGE, -1.0f);
        }

        // Pairs one bit of the pad's button mask with the table slot it drives.
        struct ButtonSlot
        {
            Platform::WORD bit;
            std::uint8_t slot;
        };
        // Digital buttons take slots 1 to 14; triggers and stick directions are set separately in
        // Receive. A slot must stay below CONTROLLER_SLOT_COUNT, because it indexes _downFlags
        // directly.
        constexpr ButtonSlot BUTTON_SLOTS[] = {
            {Platform::XINPUT_GAMEPAD_DPAD_UP, 1},        {Platform::XINPUT_GAMEPAD_DPAD_DOWN, 2},
            {Platform::XINPUT_GAMEPAD_DPAD_LEFT, 3},      {Platform::XINPUT_GAMEPAD_DPAD_RIGHT, 4},
            {Platform::XINPUT_GAMEPAD_START, 5},          {Platform::XINPUT_GAMEPAD_BACK, 6},
            {Platform::XINPUT_GAMEPAD_LEFT_THUMB, 7},     {Platform::XINPUT_GAMEPAD_RIGHT_THUMB, 8},
            {Platform::XINPUT_GAMEPAD_LEFT_SHOULDER, 9},  {Platform::XINPUT_GAMEPAD_RIGHT_SHOULDER, 10},
            {Platform::XINPUT_GAMEPAD_A, 11},             {Platform::XINPUT_GAMEPAD_B, 12},
            {Platform::XINPUT_GAMEPAD_X, 13},             {Platform::XINPUT_GAMEPAD_Y, 14},
        };
    }

    int WinConsoleControllerInputReciever::_singleInstance = 0;

    WinConsoleControllerInputReciever::WinConsoleControllerInputReciever()
    {
        ENGINE_ASSERT(_singleInstance == 0 && "Should not create another Input Reciever!");
        _singleInstance = 1;
        // Starting from index 0 rather than NO_PAD makes the first search report a missing pad,
        // while a pad present from the start is not announced.
        _padIndex = 0;
        FindController();
    }

    WinConsoleControllerInputReciever::~WinConsoleControllerInputReciever()
    {
        _singleInstance = 0;
    }

    // Picks the lowest index that answers, so a pad on a lower index takes over from a higher one
    // at the next poll. Messages appear only on a change between some pad and none; a switch from
    // one pad to another is silent.
    void WinConsoleControllerInputReciever::FindController()
    {
        const std::uint64_t previous = _padIndex;
        _padIndex = NO_PAD;
        for (Platform::DWORD pad = 0; pad < Platform::XUSER_MAX_COUNT; ++pad)
        {
            Platform::XINPUT_STATE state;
            if (Platform::XInputGetState(pad, &state) == Platform::ERROR_SUCCESS)
            {
                _padIndex = pad;
                break;
            }
        }
        if (_padIndex == NO_PAD && previous != NO_PAD)
            Debug::WriteLine("Console Controller Unplugged!");
        else if (_padIndex != NO_PAD && previous == NO_PAD)
            Debug::WriteLine("Console Controller Connected!");
    }

    void WinConsoleControllerInputReciever::Receive(Platform::WPARAM, Platform::LPARAM)
    {
        FindController();
        // Everything is cleared first, so nothing from the previous poll survives when no pad
        // answers.
        std::fill(std::begin(_downFlags), std::end(_downFlags), std::uint8_t(0));
        _leftTrigger = _rightTrigger = _leftX = _leftY = _rightX = _rightY = 0.0f;

        Platform::XINPUT_STATE state;
        // A pad that stops answering between the search and the read counts as unplugged.
        if (_padIndex != NO_PAD &&
            Platform::XInputGetState(static_cast<Platform::DWORD>(_padIndex), &state) == Platform::ERROR_SUCCESS)
        {
            const Platform::XINPUT_GAMEPAD& pad = state.Gamepad;
            _leftTrigger = pad.bLeftTrigger / TRIGGER_RANGE;
            _rightTrigger = pad.bRightTrigger / TRIGGER_RANGE;
            // Triggers feed the table twice: as a flag once they reach the threshold, and as the
            // analog value, which is passed on even below it. A raw 255 gives 1.0.
            _downFlags[InputManager::LEFT_TRIGGER_SLOT] = _leftTrigger >= TRIGGER_THRESHOLD;
            _downFlags[InputManager::RIGHT_TRIGGER_SLOT] = _rightTrigger >= TRIGGER_THRESHOLD;

            _leftX = ApplyDeadZone(Stick(pad.sThumbLX), X_DEAD_ZONE);
            _leftY = ApplyDeadZone(Stick(pad.sThumbLY), Y_DEAD_ZONE);
            _rightX = ApplyDeadZone(Stick(pad.sThumbRX), X_DEAD_ZONE);
            _rightY = ApplyDeadZone(Stick(pad.sThumbRY), Y_DEAD_ZONE);
            // Each axis drives two opposite slots, of which at most one is down. A value of 0.5
            // sets right and clears left; inside the dead zone the value is exactly 0 and both are
            // clear.
            _downFlags[InputManager::LEFT_X_RIGHT_SLOT] = _leftX > DIRECTION_EPSILON;
            _downFlags[InputManager::LEFT_X_LEFT_SLOT] = _leftX < -DIRECTION_EPSILON;
            _downFlags[InputManager::LEFT_Y_UP_SLOT] = _leftY > DIRECTION_EPSILON;
            _downFlags[InputManager::LEFT_Y_DOWN_SLOT] = _leftY < -DIRECTION_EPSILON;
            _downFlags[InputManager::RIGHT_X_RIGHT_SLOT] = _rightX > DIRECTION_EPSILON;
            _downFlags[InputManager::RIGHT_X_LEFT_SLOT] = _rightX < -DIRECTION_EPSILON;
            _downFlags[InputManager::RIGHT_Y_UP_SLOT] = _rightY > DIRECTION_EPSILON;
            _downFlags[InputManager::RIGHT_Y_DOWN_SLOT] = _rightY < -DIRECTION_EPSILON;

            for (const ButtonSlot& entry : BUTTON_SLOTS)
                _downFlags[entry.slot] = (pad.wButtons & entry.bit) != 0;
        }
        // Runs without a pad as well; skipping it would leave the table's last pressed slots down
        // after an unplug.
        ApplyTo(InputManager::Get());
    }

    // Needs a table, and returns before touching the recorder when there is none.
    void WinConsoleControllerInputReciever::ApplyTo(InputManager* table)
    {
        if (!ENGINE_ASSERT(table != nullptr && "There is no input table to write to."))
            return;
        std::uint8_t changeReport[InputManager::CONTROLLER_SLOT_COUNT] = {};
        // Fills changeReport, so it must run before the recorder reads it. The recorder gets these
        // changes rather than the raw flags, together with the same analog values.
        table->UpdateController(_downFlags, changeReport, _leftTrigger, _rightTrigger, _leftX, _leftY, _rightX,
                                _rightY);
        if (InputRecorder* recorder = InputRecorder::Get())
            recorder->RecordControllerButtons(changeReport, _leftTrigger, _rightTrigger, _leftX, _leftY, _rightX,
                                              _rightY);
    }
}

void PollController(InputManager* table)
{
    (void)table;
    // The receiver ignores both arguments, so zeros do. Before the receiver exists the poll does
    // nothing.
    if (GameInput::g_ControllerInputReciever != nullptr)
        GameInput::g_ControllerInputReciever->Receive(0, 0);
}
