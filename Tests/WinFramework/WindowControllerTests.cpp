// The controller receiver driven by SDL virtual pads through the platform's XInput shape.

#include "Platform/Window.h"
#include "Platform/XInput.h"
#include "WinFramework/InputManager.h"
#include "WinFramework/WindowController.h"

#include "Support/VirtualPad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
    class ControllerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InputManager::SetInstance(&_table);
        }
        // The order matters: the receiver goes first, while the table it writes to and the
        // platform it reads pads from still exist. The platform is closed last.
        void TearDown() override
        {
            _receiver.reset();
            InputManager::SetInstance(nullptr);
            Platform::ShutdownPlatform();
        }

        // Creates the receiver and returns what it wrote.
        std::string CreateReceiver()
        {
            // The constructor already looks for a pad, so its output has to be captured around the
            // construction. It writes a line when it finds none and nothing when one is there.
            testing::internal::CaptureStdout();
            _receiver = std::make_unique<GameInput::WinConsoleControllerInputReciever>();
            return testing::internal::GetCapturedStdout();
        }

        // Goes through the free function, which is handed the table but no receiver. A test that
        // uses it must first point g_ControllerInputReciever at its own receiver.
        std::string Poll()
        {
            testing::internal::CaptureStdout();
            PollController(&_table);
            return testing::internal::GetCapturedStdout();
        }

        std::uint8_t State(std::uint8_t slot) const { return _table.GetControllerState(slot).state; }

        InputManager _table;
        std::unique_ptr<GameInput::WinConsoleControllerInputReciever> _receiver;
    };
}

// A line is written only when the connection changes: the constructor reports the missing pad, so
// the next poll without one stays silent but still sets slots 0 to 31 to released.
TEST_F(ControllerTest, PadsPluggedInAndOutAreReported)
{
    EXPECT_EQ(CreateReceiver(), "Console Controller Unplugged!\n");
    GameInput::g_ControllerInputReciever = _receiver.get();
    EXPECT_EQ(Poll(), "");
    for (std::uint8_t slot = 0; slot < 32; ++slot)
        EXPECT_EQ(State(slot), KEY_STATE_RELEASED) << int(slot);

    auto pad = std::make_unique<TestSupport::VirtualPad>();
    // The button and the stick are set before the pad is first seen. One poll must both report the
    // pad and read it, so slot 11 (A) and slot 18 (left stick to the right) are pressed at once.
    pad->SetButton(SDL_CONTROLLER_BUTTON_A, true);
    pad->SetStick(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(Poll(), "Console Controller Connected!\n");
    EXPECT_EQ(_receiver->GetPadIndex(), 0u);
    EXPECT_EQ(State(11), KEY_STATE_PRESSED);
    EXPECT_EQ(State(18), KEY_STATE_PRESSED);

    // Unplugged while the stick is pushed: every slot released, every value 0.
    pad->Unplug();
    EXPECT_EQ(Poll(), "Console Controller Unplugged!\n");
    EXPECT_EQ(_receiver->GetPadIndex(), GameInput::WinConsoleControllerInputReciever::NO_PAD);
    for (std::uint8_t slot = 0; slot < 32; ++slot)
    {
        EXPECT_EQ(State(slot), KEY_STATE_RELEASED) << int(slot);
        EXPECT_FLOAT_EQ(_table.GetControllerValue(slot), 0.0f) << int(slot);
    }
    // The global is a plain pointer to a receiver that TearDown destroys, so it is cleared before
    // the test ends.
    GameInput::g_ControllerInputReciever = nullptr;
}

// Each button is read twice without a change: the first reading gives pressed, the second held,
// because the slot was already down.
TEST_F(ControllerTest, ButtonsFillTheirSlotsPressedThenHeld)
{
    TestSupport::VirtualPad pad;
    EXPECT_EQ(CreateReceiver(), ""); // a pad is there from the start
    struct Case
    {
        SDL_GameControllerButton button;
        std::uint8_t slot;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 1},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 2},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 3},     {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 4},
        {SDL_CONTROLLER_BUTTON_START, 5},         {SDL_CONTROLLER_BUTTON_BACK, 6},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 7},     {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 8},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 9},  {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 10},
        {SDL_CONTROLLER_BUTTON_A, 11},            {SDL_CONTROLLER_BUTTON_B, 12},
        {SDL_CONTROLLER_BUTTON_X, 13},            {SDL_CONTROLLER_BUTTON_Y, 14},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.slot));
        pad.SetButton(c.button, true);
        // The state comes from the pad, so both message parameters are passed as 0.
        _receiver->Receive(0, 0);
        EXPECT_EQ(State(c.slot), KEY_STATE_PRESSED);
        EXPECT_FLOAT_EQ(_table.GetControllerValue(c.slot), 1.0f);
        _receiver->Receive(0, 0);
        EXPECT_EQ(State(c.slot), KEY_STATE_HELD);
        // Slots 1 to 25 also cover the triggers and the stick directions, so a button that leaked
        // into another slot would show here.
        for (std::uint8_t other = 1; other <= 25; ++other)
        {
            if (other != c.slot)
            {
                EXPECT_EQ(State(other), KEY_STATE_RELEASED) << int(other);
            }
        }
        // Let go before the next case, or this slot would still be down when that case checks the
        // others.
        pad.SetButton(c.button, false);
        _receiver->Receive(0, 0);
        EXPECT_EQ(State(c.slot), KEY_STATE_RELEASED);
    }
}

// The threshold lies between two neighbouring readings: 5 / 255 is about 0.0196 and counts as up,
// 6 / 255 is about 0.0235 and counts as down.
TEST_F(ControllerTest, TriggersHaveAThreshold)
{
    TestSupport::VirtualPad pad;
    CreateReceiver();
    struct Case
    {
        int byte;
        bool down;
    };
    const Case cases[] = {{0, false}, {5, false}, {6, true}, {255, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.byte);
        pad.SetTriggerByte(SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.byte);
        pad.SetTriggerByte(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.byte);
        Platform::XINPUT_STATE raw;
        // Checks first that the virtual pad delivers exactly this byte, so a wrong slot below
        // points at the receiver and not at the conversion of the axis value.
        ASSERT_EQ(Platform::XInputGetState(0, &raw), Platform::ERROR_SUCCESS);
        ASSERT_EQ(raw.Gamepad.bLeftTrigger, c.byte);
        _receiver->Receive(0, 0);
        for (std::uint8_t slot : {InputManager::LEFT_TRIGGER_SLOT, InputManager::RIGHT_TRIGGER_SLOT})
        {
            // Compared with released because down can be either pressed or held: byte 6 presses
            // the trigger, and byte 255 in the next case finds it already down.
            EXPECT_EQ(State(slot) != KEY_STATE_RELEASED, c.down) << int(slot);
            // The value is the trigger's reading whether or not it counts as down.
            EXPECT_FLOAT_EQ(_table.GetControllerValue(slot), c.byte / 255.0f) << int(slot);
        }
    }
}

// Outside the dead zone the rest of the travel is stretched back to 0..1, by (|v| - dead) / (1 -
// dead) with the sign kept. The dead zone is 0.05 for x and 0.02 for y. For example 1638 / 32767
// is 0.04999 and reads 0, while 1700 / 32767 is 0.0519 and gives about 0.002.
TEST_F(ControllerTest, SticksHaveDeadZonesAndDirections)
{
    TestSupport::VirtualPad pad;
    CreateReceiver();
    struct Case
    {
        const char* name;
        SDL_GameControllerAxis axis;
        int sdlValue;         // SDL's reading (y grows downwards)
        float expected;       // the slot value (y up positive)
        std::uint8_t slot;    // the direction slot that is down, 0 for none
        // The slot whose value is read. It equals the slot above when a direction is down, and
        // names one to look at when the stick is in its dead zone and that slot is 0.
        std::uint8_t valueSlot;
    };
    // A full push must end at exactly 1 or -1. Plain arithmetic on -32768 would give about
    // -1.00003, which the 1e-6 tolerance below rejects.
    const Case cases[] = {
        {"left x inside its dead zone", SDL_CONTROLLER_AXIS_LEFTX, 1638, 0.0f, 0, 18},
        {"left x full right", SDL_CONTROLLER_AXIS_LEFTX, 32767, 1.0f, 18, 18},
        {"left x at -32768", SDL_CONTROLLER_AXIS_LEFTX, -32768, -1.0f, 19, 19},
        {"left x half left", SDL_CONTROLLER_AXIS_LEFTX, -16384, -(16384 / 32767.0f - 0.05f) / 0.95f, 19, 19},
        {"left y half up", SDL_CONTROLLER_AXIS_LEFTY, -16384, (16384 / 32767.0f - 0.02f) / 0.98f, 20, 20},
        {"left y inside its dead zone", SDL_CONTROLLER_AXIS_LEFTY, 600, 0.0f, 0, 21},
        {"left y full down", SDL_CONTROLLER_AXIS_LEFTY, 32767, -1.0f, 21, 21},
        {"right x full left", SDL_CONTROLLER_AXIS_RIGHTX, -32768, -1.0f, 23, 23},
        {"right x just outside", SDL_CONTROLLER_AXIS_RIGHTX, 1700, (1700 / 32767.0f - 0.05f) / 0.95f, 22, 22},
        {"right y full up", SDL_CONTROLLER_AXIS_RIGHTY, -32768, 1.0f, 24, 24},
        {"right y full down", SDL_CONTROLLER_AXIS_RIGHTY, 32767, -1.0f, 25, 25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All four axes return to the centre first, so that a direction from the case before does
        // not stay down.
        for (SDL_GameControllerAxis axis : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                            SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY})
            pad.SetStick(axis, 0);
        pad.SetStick(c.axis, c.sdlValue);
        _receiver->Receive(0, 0);
        EXPECT_NEAR(_table.GetControllerValue(c.valueSlot), c.expected, 1e-6f);
        // Two cases in a row push the left stick to the left, so slot 19 is held in the second;
        // the test asks only whether a slot is down.
        for (std::uint8_t slot = 18; slot <= 25; ++slot)
            EXPECT_EQ(State(slot) != KEY_STATE_RELEASED, slot == c.slot) << int(slot);
    }
    // A check of the table's own formula: half a push up should come to about 0.49.
    EXPECT_NEAR((16384 / 32767.0f - 0.02f) / 0.98f, 0.4898f, 1e-4f);
}

// Pads keep their index when others leave, so the third is still at index 2. The receiver starts
// on pad 0, finds it gone and has to search past the empty index 1.
TEST_F(ControllerTest, ThePadInTheThirdSlotIsUsedWhenTheFirstTwoAreEmpty)
{
    auto first = std::make_unique<TestSupport::VirtualPad>();
    auto second = std::make_unique<TestSupport::VirtualPad>();
    TestSupport::VirtualPad third;
    CreateReceiver();
    EXPECT_EQ(_receiver->GetPadIndex(), 0u);
    first->Unplug();
    second->Unplug();
    third.SetButton(SDL_CONTROLLER_BUTTON_Y, true);
    // The call that switches to the new pad must also read it, since Y is expected as pressed
    // right after.
    _receiver->Receive(0, 0);
    EXPECT_EQ(_receiver->GetPadIndex(), 2u);
    EXPECT_EQ(State(14), KEY_STATE_PRESSED);
}
