// Synthetic keyboard and mouse input posted through SDL travels the message pump and the
// window procedure into the input table.

#include "Platform/Window.h"
#include "WinFramework/InputManager.h"
#include "WinFramework/Window.h"

#include "Support/GameWindowFixture.h"
#include "Support/SyntheticInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Platform;

namespace
{
    // Where the window sits for the input tests: smaller than the desktop, so a clip to the
    // client area differs from a free cursor.
    constexpr int WINDOW_X = 100, WINDOW_Y = 50, WINDOW_WIDTH = 800, WINDOW_HEIGHT = 600;

    // One action or check of a script. The op decides which of the other fields count; the rest
    // keep their defaults.
    struct Step
    {
        enum Op
        {
            KeyDown,
            KeyRepeat,
            KeyUp,
            Button,     // mouse button a (1 left, 2 middle, 3 right, 4/5 extra) down if b, at (x, y)
            Move,       // pointer to (x, y)
            Wheel,      // a notches at (x, y)
            Frame,      // the frame boundary: AdvanceFrame
            ExpectKey,  // slot a has state b (after pumping)
            ExpectClip, // the cursor is confined to the client area if b, free otherwise
            ExpectMouse // the table's mouse x, y and wheel are x, y, a
        } op;
        SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
        int a = 0;
        int b = 0;
        int x = 0;
        int y = 0;
    };

    // The small builders below fill a Step in field order (op, key, a, b, x, y) and leave the tail
    // to the defaults. Press(3), for example, becomes a Button step with a = 3, b = 1 at (10, 10).
    Step Down(SDL_Scancode key) { return {Step::KeyDown, key}; }
    Step Repeat(SDL_Scancode key) { return {Step::KeyRepeat, key}; }
    Step Up(SDL_Scancode key) { return {Step::KeyUp, key}; }
    Step Press(int button, int x = 10, int y = 10) { return {Step::Button, SDL_SCANCODE_UNKNOWN, button, 1, x, y}; }
    Step Release(int button, int x = 10, int y = 10) { return {Step::Button, SDL_SCANCODE_UNKNOWN, button, 0, x, y}; }
    Step MoveTo(int x, int y) { return {Step::Move, SDL_SCANCODE_UNKNOWN, 0, 0, x, y}; }
    Step Turn(int notches, int x, int y) { return {Step::Wheel, SDL_SCANCODE_UNKNOWN, notches, 0, x, y}; }
    Step NextFrame() { return {Step::Frame}; }
    Step Is(int slot, int state) { return {Step::ExpectKey, SDL_SCANCODE_UNKNOWN, slot, state}; }
    Step Clipped(bool clipped) { return {Step::ExpectClip, SDL_SCANCODE_UNKNOWN, 0, clipped ? 1 : 0}; }
    // The wheel value travels in a, which is why it comes before x and y in the Step although it
    // is the last parameter here.
    Step Mouse(int x, int y, int wheel) { return {Step::ExpectMouse, SDL_SCANCODE_UNKNOWN, wheel, 0, x, y}; }

    constexpr int NONE = KEY_STATE_NONE, RELEASED = KEY_STATE_RELEASED, PRESSED = KEY_STATE_PRESSED,
                  HELD = KEY_STATE_HELD;
    // Key slots are numbered by virtual-key code, so these serve directly as the slot given to Is.
    constexpr int ALT = 18, CTRL = 17, SHIFT = 16, F10 = 0x79;

    struct Script
    {
        const char* name;
        std::vector<Step> steps;
    };

    class WindowInputGlTest : public TestSupport::GameWindowFixture
    {
    protected:
        void SetUp() override
        {
            GameWindowFixture::SetUp();
            // A failed ASSERT in the base SetUp only returns from that function. Without this
            // check the steps below would go on with a window that may not exist.
            if (HasFatalFailure())
                return;
            ShowAndSettle();
            // The window has no border, so its client area is this same rectangle, and the clip
            // checks can use the constants as they are.
            SetWindowPos(_window, HWND_TOP, WINDOW_X, WINDOW_Y, WINDOW_WIDTH, WINDOW_HEIGHT, 0);
            TestSupport::SettleMessages();
            testing::internal::CaptureStdout(); // the controller receiver's pad report
            CreateInputDevices();
            testing::internal::GetCapturedStdout();
            // Created last, so that the messages of showing, moving and device creation are not in
            // the log.
            _log = std::make_unique<TestSupport::MessageLog>(_window);
        }

        void TearDown() override
        {
            // Taken down in the reverse order of SetUp: the log leaves the window first, then the
            // devices go, and the base fixture handles the window last.
            _log.reset();
            // The devices do not exist if SetUp returned early, so they are destroyed only when a
            // table is installed.
            if (InputManager::Get() != nullptr)
                DestroyInputDevices();
            GameWindowFixture::TearDown();
        }

        // Plays one script against the shared window. The posting steps only queue SDL events; the
        // table changes when a Frame step or a check pumps them, so everything posted between two
        // checks is handled in one pump.
        void Run(const Script& script)
        {
            SCOPED_TRACE(script.name);
            *InputManager::Get() = InputManager();
            // The table and the log start empty for each script, but the window and the receivers
            // are shared. A script therefore has to release what it pressed.
            _log->Clear();
            InputManager& table = *InputManager::Get();
            int index = 0;
            for (const Step& step : script.steps)
            {
                // The step number appears in a failure, because the line number alone would be the
                // same for every step of one kind.
                SCOPED_TRACE("step " + std::to_string(index++));
                switch (step.op)
                {
                case Step::KeyDown: TestSupport::PostKeyDown(step.key); break;
                case Step::KeyRepeat: TestSupport::PostKeyRepeat(step.key); break;
                case Step::KeyUp: TestSupport::PostKeyUp(step.key); break;
                case Step::Button: TestSupport::PostMouseButton(step.a, step.b != 0, step.x, step.y); break;
                case Step::Move: TestSupport::PostMouseMove(step.x, step.y); break;
                case Step::Wheel: TestSupport::PostMouseWheel(step.a, step.x, step.y); break;
                case Step::Frame:
                    // Pumped before the advance, so events already queued count for the frame that
                    // is ending.
                    TestSupport::PumpMessages();
                    table.AdvanceFrame();
                    break;
                case Step::ExpectKey:
                    TestSupport::PumpMessages();
                    EXPECT_EQ(table.GetKeyState(static_cast<std::uint8_t>(step.a)).state, step.b) << "slot " << step.a;
                    break;
                case Step::ExpectClip:
                {
                    TestSupport::PumpMessages();
                    RECT clip;
                    GetClipCursor(&clip);
                    // The clip is in screen coordinates: (100, 50) to (900, 650) when confined,
                    // and the whole desktop when free.
                    const RECT expected = step.b ? RECT{WINDOW_X, WINDOW_Y, WINDOW_X + WINDOW_WIDTH, WINDOW_Y + WINDOW_HEIGHT}
                                                 : RECT{0, 0, 1920, 1080};
                    EXPECT_EQ(clip.left, expected.left);
                    EXPECT_EQ(clip.top, expected.top);
                    EXPECT_EQ(clip.right, expected.right);
                    EXPECT_EQ(clip.bottom, expected.bottom);
                    // Clip and capture must change together, so one step checks both.
                    EXPECT_EQ(GetCapture(), step.b ? _window : nullptr);
                    break;
                }
                case Step::ExpectMouse:
                    TestSupport::PumpMessages();
                    EXPECT_FLOAT_EQ(table.GetMouseX(), static_cast<float>(step.x));
                    EXPECT_FLOAT_EQ(table.GetMouseY(), static_cast<float>(step.y));
                    EXPECT_FLOAT_EQ(table.GetMouseWheel(), static_cast<float>(step.a));
                    break;
                }
            }
            // Handles what was posted after the last check, so it cannot spill into the next
            // script.
            TestSupport::PumpMessages();
            // Nothing here ever opens the system menu.
            EXPECT_FALSE(_log->Saw(WM_ENTERMENULOOP));
        }

        std::unique_ptr<TestSupport::MessageLog> _log;
    };
}

// A press stays pressed over the first frame boundary and turns to held at the second, so the
// frame after the pump still sees it as new. The Alt script shows that key-down messages with Alt
// held write nothing, while the release of X writes both X as released and Alt as held.
TEST_F(WindowInputGlTest, KeyboardScripts)
{
    // With Ctrl down as well, Alt no longer turns the keys into system keys, so E in the AltGr
    // script is pressed at once, unlike X in the Alt script.
    const Script scripts[] = {
        {"press, held from the next frame, auto-repeat, release",
         {Down(SDL_SCANCODE_A), Is('A', PRESSED), NextFrame(), Is('A', PRESSED), NextFrame(), Is('A', HELD),
          Repeat(SDL_SCANCODE_A), Is('A', HELD), Up(SDL_SCANCODE_A), Is('A', RELEASED), NextFrame(),
          Is('A', RELEASED)}},
        {"pressed and released in one pump reads released",
         {Down(SDL_SCANCODE_S), Up(SDL_SCANCODE_S), Is('S', RELEASED), NextFrame(), Is('S', RELEASED)}},
        {"the player's keys arrive as their virtual-key codes",
         {Down(SDL_SCANCODE_LEFT), Down(SDL_SCANCODE_RIGHT), Down(SDL_SCANCODE_SPACE), Down(SDL_SCANCODE_DOWN),
          Down(SDL_SCANCODE_X), Down(SDL_SCANCODE_ESCAPE), Down(SDL_SCANCODE_RETURN), Down(SDL_SCANCODE_RSHIFT),
          Is(37, PRESSED), Is(39, PRESSED), Is(32, PRESSED), Is(40, PRESSED), Is(88, PRESSED), Is(27, PRESSED),
          Is(13, PRESSED), Is(SHIFT, PRESSED), Up(SDL_SCANCODE_LEFT), Up(SDL_SCANCODE_RIGHT), Up(SDL_SCANCODE_SPACE),
          Up(SDL_SCANCODE_DOWN), Up(SDL_SCANCODE_X), Up(SDL_SCANCODE_ESCAPE), Up(SDL_SCANCODE_RETURN),
          Up(SDL_SCANCODE_RSHIFT), Is(37, RELEASED), Is(SHIFT, RELEASED)}},
        {"an Alt combination reaches the table only on its release",
         {Down(SDL_SCANCODE_LALT), Is(ALT, NONE), Down(SDL_SCANCODE_X), Repeat(SDL_SCANCODE_X), Is('X', NONE),
          Up(SDL_SCANCODE_X), Is('X', RELEASED), Is(ALT, HELD), Up(SDL_SCANCODE_LALT), Is(ALT, RELEASED)}},
        {"Alt alone opens no menu", {Down(SDL_SCANCODE_RALT), Up(SDL_SCANCODE_RALT), Is(ALT, RELEASED)}},
        {"F10 alone opens no menu", {Down(SDL_SCANCODE_F10), Is(F10, NONE), Up(SDL_SCANCODE_F10), Is(F10, RELEASED)}},
        {"Ctrl and Alt together (AltGr) press keys normally",
         {Down(SDL_SCANCODE_LCTRL), Down(SDL_SCANCODE_RALT), Down(SDL_SCANCODE_E), Is('E', PRESSED), Is(CTRL, PRESSED),
          Up(SDL_SCANCODE_E), Up(SDL_SCANCODE_RALT), Up(SDL_SCANCODE_LCTRL), Is('E', RELEASED), Is(CTRL, RELEASED)}},
    };
    for (const Script& script : scripts)
        Run(script);
}

// Checks the raw messages before any receiver decodes them: W goes down, repeats and goes up
// alone, then D does so under Alt.
TEST_F(WindowInputGlTest, KeyMessagesCarryRepeatPreviousStateAndTransitionBits)
{
    TestSupport::PostKeyDown(SDL_SCANCODE_W);
    TestSupport::PostKeyRepeat(SDL_SCANCODE_W);
    TestSupport::PostKeyUp(SDL_SCANCODE_W);
    TestSupport::PostKeyDown(SDL_SCANCODE_LALT);
    TestSupport::PostKeyDown(SDL_SCANCODE_D);
    TestSupport::PostKeyUp(SDL_SCANCODE_D);
    TestSupport::PostKeyUp(SDL_SCANCODE_LALT);
    TestSupport::PumpMessages();
    struct Expected
    {
        UINT message;
        WPARAM key;
        LPARAM bits; // bits 29 to 31
    };
    const LPARAM context = LPARAM(1) << 29, previous = LPARAM(1) << 30, transition = LPARAM(1) << 31;
    // The last entry lacks the context bit because Alt itself has just gone up, whereas D was
    // released while Alt was still down.
    const Expected expected[] = {
        {WM_KEYDOWN, 'W', 0},
        {WM_KEYDOWN, 'W', previous},
        {WM_KEYUP, 'W', previous | transition},
        {WM_SYSKEYDOWN, 18, context},
        {WM_SYSKEYDOWN, 'D', context},
        {WM_SYSKEYUP, 'D', context | previous | transition},
        {WM_SYSKEYUP, 18, previous | transition},
    };
    std::vector<TestSupport::MessageLog::Entry> keys;
    for (const auto& entry : _log->Entries())
    {
        // The range from WM_KEYDOWN to WM_SYSKEYUP also takes in the character messages between
        // them, so a stray WM_CHAR would upset the count below.
        if (entry.message >= WM_KEYDOWN && entry.message <= WM_SYSKEYUP)
            keys.push_back(entry);
    }
    // ASSERT, because the loop indexes both lists with the same i.
    ASSERT_EQ(keys.size(), std::size(expected));
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].message, expected[i].message);
        EXPECT_EQ(keys[i].wParam, expected[i].key);
        // The other bits of lParam, such as the scan code, are masked off and not compared.
        EXPECT_EQ(keys[i].lParam & (context | previous | transition), expected[i].bits);
        EXPECT_EQ(keys[i].lParam & 0xFFFF, 1); // repeat count
    }
    // Alt's menu request is answered by the game window, so no menu loop starts.
    const auto* menu = _log->Find(WM_SYSCOMMAND);
    ASSERT_NE(menu, nullptr);
    // Windows keeps the low four bits of this wParam for itself, so they are cleared before the
    // command is compared.
    EXPECT_EQ(menu->wParam & 0xFFF0, SC_KEYMENU);
    EXPECT_FALSE(_log->Saw(WM_ENTERMENULOOP));
}

// The scripts follow a button from the SDL event through capture and clip to the table. An extra
// button's own message never reaches the receiver; its flag is noticed in the next move, so slot 5
// lags behind both the press and the release.
TEST_F(WindowInputGlTest, MouseScripts)
{
    // SDL's button numbers differ from the table's slots: left is 1 in both, but middle 2 lands in
    // slot 4, right 3 in slot 2 and the first extra button 4 in slot 5.
    const int L = 1, M = 2, R = 3, X1 = 4;
    // Wheel positions are in screen coordinates, so (10, 20) in the window reads as (110, 70),
    // whereas a move to (5, 6) reads as (5, 6). In the last script Ctrl is already held, and a
    // mouse move sets it back to pressed; after its release the next move clears it to none.
    const Script scripts[] = {
        {"a left press captures and clips to the client area; its release frees both",
         {Clipped(false), Press(L, 100, 200), Is(1, PRESSED), Mouse(100, 200, 0), Clipped(true), Release(L, 101, 201),
          Is(1, RELEASED), Clipped(false)}},
        {"two buttons: the clip stays until the last one is released",
         {Press(R), Is(2, PRESSED), Clipped(true), Press(L), Is(1, PRESSED), Clipped(true), Release(L),
          Is(1, RELEASED), Clipped(true), Release(R), Is(2, RELEASED), Clipped(false)}},
        {"middle button", {Press(M), Is(4, PRESSED), Clipped(true), Release(M), Is(4, RELEASED), Clipped(false)}},
        {"a press promoted at the frame boundary",
         {Press(L), NextFrame(), Is(1, PRESSED), NextFrame(), Is(1, HELD), Release(L), Is(1, RELEASED)}},
        {"the wheel carries 120 a notch and screen coordinates; other messages carry 0",
         {Turn(1, 10, 20), Mouse(WINDOW_X + 10, WINDOW_Y + 20, 120), Turn(-2, 30, 40),
          Mouse(WINDOW_X + 30, WINDOW_Y + 40, -240), MoveTo(5, 6), Mouse(5, 6, 0)}},
        {"an extra button is reported by the next message that reaches the receiver",
         {Press(X1), Is(5, NONE), Clipped(false), MoveTo(7, 8), Is(5, PRESSED), Release(X1), Is(5, PRESSED),
          MoveTo(9, 9), Is(5, RELEASED)}},
        {"every mouse message rewrites Ctrl and Shift",
         {Down(SDL_SCANCODE_LCTRL), NextFrame(), NextFrame(), Is(CTRL, HELD), MoveTo(1, 1), Is(CTRL, PRESSED),
          Up(SDL_SCANCODE_LCTRL), Is(CTRL, RELEASED), MoveTo(2, 2), Is(CTRL, NONE), Is(SHIFT, NONE)}},
    };
    for (const Script& script : scripts)
        Run(script);
}

TEST_F(WindowInputGlTest, FocusAndDropsReachTheProcedureAndChangeNoInput)
{
    EnableWindowFocusPause();
    // Focus is lost and then regained, so the window must see WM_KILLFOCUS before WM_SETFOCUS.
    TestSupport::PostFocus(false);
    TestSupport::PostFocus(true);
    TestSupport::PostFileDrop("/tmp/ignored.scene"); // not accepted yet: no message
    // This pump has to come before DragAcceptFiles, or the first drop would still be queued when
    // drops become accepted.
    TestSupport::PumpMessages();
    DragAcceptFiles(_window, TRUE);
    TestSupport::PostFileDrop("/tmp/accepted.scene");
    TestSupport::PumpMessages();
    // Drops and the focus pause are switched off again before the fixture tears the window down.
    DragAcceptFiles(_window, FALSE);
    DisableWindowFocusPause();
    std::vector<UINT> seen;
    for (UINT message : _log->Messages())
    {
        // Other messages may come along with a focus change, so only the three kinds of interest
        // are kept, in their order of arrival. A single WM_DROPFILES shows that the first drop was
        // ignored.
        if (message == WM_KILLFOCUS || message == WM_SETFOCUS || message == WM_DROPFILES)
            seen.push_back(message);
    }
    EXPECT_EQ(seen, (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS, WM_DROPFILES}));
    EXPECT_TRUE(IsWindow(_window));
}
