// The keyboard and mouse receivers decode raw message parameters into the input table.

#include "Platform/Window.h"
#include "WinFramework/InputManager.h"
#include "WinFramework/WindowController.h"
#include "WinFramework/WindowKeyboard.h"
#include "WinFramework/WindowMouse.h"

#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>

namespace
{
    using Platform::LPARAM;
    using Platform::WPARAM;

    // Bits 29 to 31 of a key message's lParam. The shift is made in LPARAM because 1 << 31 would
    // not fit a plain int.
    constexpr LPARAM ALT = LPARAM(1) << 29;
    constexpr LPARAM PREVIOUS = LPARAM(1) << 30;
    constexpr LPARAM TRANSITION = LPARAM(1) << 31;

    // Receive is given no table, so the receivers find theirs through the installed instance.
    // SetUp therefore points the instance at the fixture's own table, and TearDown clears it
    // before that table is destroyed with the fixture.
    class RecieverTest : public ::testing::Test
    {
    protected:
        void SetUp() override { InputManager::SetInstance(&_table); }
        void TearDown() override { InputManager::SetInstance(nullptr); }

        InputManager _table;
    };

    // x goes into the low 16 bits and y into the high 16 bits, the layout of a mouse message's
    // lParam, so -5 is stored as 0xFFFB.
    LPARAM Pack(int x, int y)
    {
        return Platform::MAKELPARAM(x, y);
    }
}

// In the Alt case, bits 29, 30 and 31 are all set for 'X', so one message has to write two slots:
// 'X' becomes released and slot 18 becomes held.
TEST_F(RecieverTest, KeyboardBitsGiveTheStates)
{
    struct Case
    {
        const char* name;
        WPARAM key;
        LPARAM lParam;
        std::uint8_t keyState;
        std::uint8_t altState; // state of slot 18 after the message
    };
    const Case cases[] = {
        {"new press", 'A', 1, KEY_STATE_PRESSED, KEY_STATE_NONE},
        {"auto-repeat", 'A', 1 | PREVIOUS, KEY_STATE_HELD, KEY_STATE_NONE},
        {"release", 'A', 1 | PREVIOUS | TRANSITION, KEY_STATE_RELEASED, KEY_STATE_NONE},
        {"release while Alt is down", 'X', 1 | ALT | PREVIOUS | TRANSITION, KEY_STATE_RELEASED, KEY_STATE_HELD},
        {"only the low byte is the key", 0x141, 1, KEY_STATE_PRESSED, KEY_STATE_NONE},
    };
    // One receiver serves all cases, because a second living instance trips the assertion checked
    // further down.
    GameInput::WinKeyboardInputReciever keyboard;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh table for each case keeps a state written by the case before from passing as
        // this one's result.
        _table = InputManager();
        keyboard.Receive(c.key, c.lParam);
        // The mask picks the slot the receiver should have used: 0x141 & 0xFF is 0x41, the code of
        // 'A'.
        EXPECT_EQ(_table.GetKeyState(static_cast<std::uint8_t>(c.key & 0xFF)).state, c.keyState);
        EXPECT_EQ(_table.GetKeyState(18).state, c.altState);
    }
    // The receiver forgets its keys after each message: applying again writes nothing.
    _table = InputManager();
    keyboard.ApplyTo(&_table);
    EXPECT_EQ(_table.GetKeyState('A').state, KEY_STATE_NONE);
}

// The receiver compares a message's button flags with those of the message before. Going from 0x10
// to 0x20 changes two bits, yet only slot 4 is written, as released; slot 5 stays untouched.
TEST_F(RecieverTest, MouseReportsTheFirstChangedButtonOnly)
{
    struct Case
    {
        const char* name;
        WPARAM before; // flags of the previous message
        WPARAM after;
        std::uint8_t code; // the reported button, 0 for none
        std::uint8_t state;
    };
    const Case cases[] = {
        {"left down", 0x00, 0x01, 1, KEY_STATE_PRESSED},
        {"right down", 0x00, 0x02, 2, KEY_STATE_PRESSED},
        {"middle down", 0x00, 0x10, 4, KEY_STATE_PRESSED},
        {"extra 1 down", 0x00, 0x20, 5, KEY_STATE_PRESSED},
        {"extra 2 up", 0x40, 0x00, 6, KEY_STATE_RELEASED},
        {"left and right at once: only left", 0x00, 0x03, 1, KEY_STATE_PRESSED},
        {"middle up and extra 1 down: only middle", 0x10, 0x20, 4, KEY_STATE_RELEASED},
        {"modifiers alone change no button", 0x00, 0x0C, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so each case starts with no remembered flags and the receiver is
        // gone before the next one is constructed.
        GameInput::WinMouseInputReciever mouse;
        // This message only sets the flags to compare with. The table is then wiped, so what is
        // read below was written by the second message alone.
        mouse.Receive(c.before, Pack(1, 2));
        _table = InputManager();
        mouse.Receive(c.after, Pack(3, 4));
        for (std::uint8_t code : {1, 2, 4, 5, 6})
        {
            // With c.code 0 no slot matches, so all five must still be untouched.
            const std::uint8_t expected = code == c.code ? c.state : KEY_STATE_NONE;
            EXPECT_EQ(_table.GetKeyState(code).state, expected) << int(code);
        }
    }
}

TEST_F(RecieverTest, MousePositionWheelModifiersAndCapture)
{
    // The wheel delta sits in the high word of wParam and the flags in the low word. -240 is
    // stored as 0xFF10 and has to be read back as signed; read as unsigned it would give 65296.
    GameInput::WinMouseInputReciever mouse;
    // Signed 16-bit coordinates and wheel delta.
    mouse.Receive(Platform::MAKEWPARAM(0x08, -240), Pack(-5, 700));
    EXPECT_FLOAT_EQ(_table.GetMouseX(), -5.0f);
    EXPECT_FLOAT_EQ(_table.GetMouseY(), 700.0f);
    EXPECT_FLOAT_EQ(_table.GetMouseWheel(), -240.0f);
    EXPECT_EQ(_table.GetKeyState(InputManager::CTRL_SLOT).state, KEY_STATE_PRESSED);
    EXPECT_EQ(_table.GetKeyState(InputManager::SHIFT_SLOT).state, 0);
    // Ctrl was pressed a moment ago, yet a message without flag 0x08 sets its slot straight to 0
    // and not to released.
    mouse.Receive(0x04, Pack(0, 0));
    EXPECT_EQ(_table.GetKeyState(InputManager::CTRL_SLOT).state, 0);
    EXPECT_EQ(_table.GetKeyState(InputManager::SHIFT_SLOT).state, KEY_STATE_PRESSED);

    // The capture is taken once while a button holds it and freed by a message with none down.
    EXPECT_TRUE(mouse.IsCaptureReleased());
    EXPECT_TRUE(mouse.TryCapture());
    mouse.Receive(0x02, Pack(0, 0));
    EXPECT_FALSE(mouse.TryCapture());
    // Left goes down and up again while right stays down. The flags never reach 0 in between, so
    // the capture must survive the release of one button.
    mouse.Receive(0x03, Pack(0, 0));
    mouse.Receive(0x02, Pack(0, 0));
    EXPECT_FALSE(mouse.IsCaptureReleased());
    mouse.Receive(0x00, Pack(0, 0));
    EXPECT_TRUE(mouse.IsCaptureReleased());
}

// The first keyboard and the first mouse receiver are legal; the second of each fires, which makes
// 2. The mouse pair comes last, so the last recorded file is the mouse one.
TEST_F(RecieverTest, ASecondInstanceIsCaught)
{
    GameInput::WinKeyboardInputReciever first;
    TestSupport::AssertionWatch watch;
    {
        GameInput::WinKeyboardInputReciever second;
    }
    GameInput::WinMouseInputReciever mouse;
    GameInput::WinMouseInputReciever secondMouse;
    EXPECT_EQ(watch.Fired(), 2u);
    EXPECT_EQ(watch.LastCondition(), "_singleInstance == 0 && \"Should not create another Input Reciever!\"");
    EXPECT_EQ(watch.LastFile(), "EngineSource/src/WinFramework/WindowMouse.cpp");
}

// This test stands outside the fixture because CreateInputDevices installs a table of its own.
TEST(InputDevicesTests, CreateAndDestroyInstallEveryInstance)
{
    testing::internal::CaptureStdout();
    CreateInputDevices();
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_NE(InputManager::Get(), nullptr);
    EXPECT_NE(GameInput::WinKeyboardInputReciever::Get(), nullptr);
    EXPECT_NE(GameInput::WinMouseInputReciever::Get(), nullptr);
    ASSERT_NE(GameInput::g_ControllerInputReciever, nullptr);
    EXPECT_EQ(output, "Console Controller Unplugged!\n"); // no pad on this machine

    // A fresh table: every slot untouched; the first poll releases the controller slots.
    EXPECT_EQ(InputManager::Get()->GetKeyState('A').state, KEY_STATE_NONE);
    PollController(InputManager::Get());
    EXPECT_EQ(InputManager::Get()->GetControllerState(11).state, KEY_STATE_RELEASED);

    DestroyInputDevices();
    EXPECT_EQ(InputManager::Get(), nullptr);
    EXPECT_EQ(GameInput::WinKeyboardInputReciever::Get(), nullptr);
    EXPECT_EQ(GameInput::WinMouseInputReciever::Get(), nullptr);
    EXPECT_EQ(GameInput::g_ControllerInputReciever, nullptr);
    // The instances are free to be made again.
    TestSupport::AssertionWatch watch;
    // Creating the devices again would fire the one-instance assertion if DestroyInputDevices had
    // left a receiver behind; the watch counts 0.
    testing::internal::CaptureStdout();
    CreateInputDevices();
    testing::internal::GetCapturedStdout();
    DestroyInputDevices();
    EXPECT_EQ(watch.Fired(), 0u);
    // There is no fixture here to shut the platform down, so the test does it last, after the
    // devices are gone.
    Platform::ShutdownPlatform();
}
