#pragma once
// A game window made the way the entry makes it, for tests that need a display: window
// settings from a 1280 x 720 configuration, the window and its OpenGL context, borderless
// full-screen sizing, GLEW. Without a display the test fails at once with the reason.
// Message boxes go to standard error (BREVITANE_HEADLESS=1). Tear-down destroys the window
// and shuts the platform down, so nothing of SDL outlives the test.

#include "Platform/Win32Types.h"
#include "WinFramework/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace TestSupport
{
    struct Rgba
    {
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
        bool operator==(const Rgba& other) const
        {
            return r == other.r && g == other.g && b == other.b && a == other.a;
        }
    };

    // Reads one pixel of the current read buffer (x, y from the bottom left, in pixels).
    Rgba ReadPixel(int x, int y);
    // Checks a pixel within tolerance per channel; on a mismatch the whole viewport-sized
    // region (width x height from the origin) is saved as a PNG named after the test. Meant for
    // EXPECT_TRUE / ASSERT_TRUE, so a frame is saved only for a failing test.
    ::testing::AssertionResult PixelNear(int x, int y, Rgba expected, int tolerance, int width, int height);
    // The opposite check: succeeds when some channel is further than tolerance from unexpected,
    // saving the frame when none is.
    ::testing::AssertionResult PixelFar(int x, int y, Rgba unexpected, int tolerance, int width, int height);
    // Writes the region of the read buffer as a PNG into the build's test folder; returns the
    // path ("" when it failed).
    std::string SaveReadBuffer(const std::string& name, int width, int height);

    // Sets BREVITANE_HEADLESS=1 and tells whether a display is there, with the reason if not:
    // ASSERT_TRUE(RequireDisplay()) ends the test at once without one.
    ::testing::AssertionResult RequireDisplay();

    class GameWindowFixture : public ::testing::Test
    {
    protected:
        static constexpr int CONFIG_WIDTH = 1280;
        static constexpr int CONFIG_HEIGHT = 720;

        void SetUp() override;
        void TearDown() override;

        // Shows the window and lets the display's own events pass.
        void ShowAndSettle();
        // Presents one frame so that the default frame buffer follows the window's size.
        void PresentFrame();

        WindowSettings _settings;
        WindowDesc _desc;
        Platform::HWND _window = nullptr;
        Platform::HDC _dc = nullptr;
        Platform::HGLRC _context = nullptr;
        std::string _glVersion;
        bool _glewReady = false;
    };
}
