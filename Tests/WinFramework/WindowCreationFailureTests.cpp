// A window that cannot be created shows its message (on standard error when nobody can
// answer a dialog) and ends the program cleanly, without a display.

#include "Platform/Window.h"
#include "WinFramework/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(WindowCreationFailureDeathTest, NoDisplayEndsTheProgramWithTheWindowMessage)
{
    // The threadsafe style starts the test program afresh for the child instead of continuing from
    // a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so the environment variables it sets never reach the
    // other tests. It passes if the child exits with EXIT_FAILURE and its standard error matches
    // the pattern.
    EXPECT_EXIT(
        {
            setenv("BREVITANE_HEADLESS", "1", 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("DISPLAY", ":4242", 1); // no X server there
            WindowDesc desc;
            WindowDesc::Init(desc, L"Main Window Class", L"Brevitane", 1280, 720);
            Platform::HWND window = nullptr;
            Platform::HDC dc = nullptr;
            Platform::HGLRC context = nullptr;
            CreateGameWindow(Platform::GetModuleHandleW(nullptr), window, dc, context, desc);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "Error: CreateWindowW\\(\\) failed: Cannot create window instance\\.\nWindow Class fail to register");
}

// The name is taken before CreateGameWindow starts, so its own registration is the step that
// fails. That comes before any window is made, which is why no display has to be disabled here.
TEST(WindowCreationFailureDeathTest, AClassRegisteredTwiceEndsTheProgramWithTheClassMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("BREVITANE_HEADLESS", "1", 1);
            Platform::WNDCLASSW existing;
            existing.lpfnWndProc = Platform::DefWindowProcW;
            existing.lpszClassName = L"Main Window Class";
            Platform::RegisterClassW(&existing);
            WindowDesc desc;
            WindowDesc::Init(desc, L"Main Window Class", L"Brevitane", 1280, 720);
            Platform::HWND window = nullptr;
            Platform::HDC dc = nullptr;
            Platform::HGLRC context = nullptr;
            CreateGameWindow(Platform::GetModuleHandleW(nullptr), window, dc, context, desc);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "Error: RegisterClass\\(\\) failed: Cannot register window class\\.\nWindow Class fail to register");
}
