// The game window on a 1920 x 1080 display: borderless at the desktop size, its OpenGL
// context, icons and the ways it closes.

#include "Platform/WGL.h"
#include "Platform/Window.h"
#include "WinFramework/Window.h"

#include "Support/GameWindowFixture.h"
#include "Support/IconFileBuilder.h"
#include "Support/SyntheticInput.h"
#include "Support/TempDir.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace Platform;

namespace
{
    // Adds nothing to the shared fixture; it gives these tests a suite name of their own.
    class WindowGlTest : public TestSupport::GameWindowFixture
    {
    };

    // The desktop size the tests expect of the display they run on.
    constexpr int DESKTOP_WIDTH = 1920;
    constexpr int DESKTOP_HEIGHT = 1080;
}

TEST_F(WindowGlTest, BorderlessAtTheDesktopSize)
{
    // The fixture configured a 1280 x 720 window; going borderless reports the desktop size.
    EXPECT_EQ(_settings.screenWidth, DESKTOP_WIDTH);
    EXPECT_EQ(_settings.screenHeight, DESKTOP_HEIGHT);

    const LONG_PTR style = GetWindowLongPtrW(_window, GWL_STYLE);
    // One mask covers all the frame styles, so a single one left on makes the result non-zero.
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    EXPECT_EQ(GetWindowLongPtrW(_window, GWL_EXSTYLE) &
                  (WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE),
              0);
    // A client rectangle starts at (0, 0), so right and bottom are its width and height.
    RECT client;
    ASSERT_TRUE(GetClientRect(_window, &client));
    EXPECT_EQ(client.right, DESKTOP_WIDTH);
    EXPECT_EQ(client.bottom, DESKTOP_HEIGHT);
    POINT origin;
    ClientToScreen(_window, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);

    // Disabled: nothing changes and the outputs stay as they were.
    int width = -1, height = -1;
    // -1 cannot be a real size, so any write to the outputs would show.
    SetBorderlessFullscreen(_window, width, height, false);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
}

TEST_F(WindowGlTest, ASizeChangeIsRepaintedAtOnce)
{
    ShowAndSettle();
    // Attached after the window has settled, so the log starts with the messages of the size
    // change.
    TestSupport::MessageLog log(_window);
    SetWindowPos(_window, HWND_TOP, 0, 0, 1024, 768, 0);
    TestSupport::SettleMessages();
    const std::vector<UINT> messages = log.Messages();
    const auto size = std::find(messages.begin(), messages.end(), WM_SIZE);
    ASSERT_NE(size, messages.end());
    // Both iterators are checked with ASSERT before size + 1 is read, since reading past the end
    // would be undefined.
    ASSERT_NE(size + 1, messages.end());
    EXPECT_EQ(*(size + 1), WM_PAINT); // sent from inside WM_SIZE, before any other message
    const auto* entry = log.Find(WM_SIZE);
    // WM_SIZE packs the width into the low word and the height into the high word: 1024 x 768
    // arrives as 0x03000400.
    EXPECT_EQ(LOWORD(entry->lParam), 1024);
    EXPECT_EQ(HIWORD(entry->lParam), 768);
}

TEST_F(WindowGlTest, CoreContextWithGlewDrawsAClearColourThatReadsBack)
{
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Puts the version into one number, so 3.3 becomes 33 and 4.5 becomes 45 and one comparison is
    // enough.
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_FALSE(_glVersion.empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); // the loader left no error behind
    EXPECT_EQ(wglGetCurrentContext(), _context);
    EXPECT_EQ(wglGetCurrentDC(), _dc);

    ShowAndSettle();
    PresentFrame(); // the frame buffer follows the window to the desktop size
    glViewport(0, 0, _settings.screenWidth, _settings.screenHeight);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear colour in bytes: 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153. The checks
    // allow a difference of 1 for the driver's rounding.
    const TestSupport::Rgba expected{51, 102, 153, 255};
    const int w = _settings.screenWidth, h = _settings.screenHeight;
    // Two opposite corners and the middle show that the frame buffer really spans the whole
    // desktop size. They are read before SwapBuffers, because the back buffer's content is
    // undefined after a swap.
    EXPECT_TRUE(TestSupport::PixelNear(0, 0, expected, 1, w, h));
    EXPECT_TRUE(TestSupport::PixelNear(w / 2, h / 2, expected, 1, w, h));
    EXPECT_TRUE(TestSupport::PixelNear(w - 1, h - 1, expected, 1, w, h));
    EXPECT_TRUE(SwapBuffers(_dc));
}

// The fixture's context is already current, so InitGlew can simply be run again here with its
// output captured. It must find the same version that the fixture holds.
TEST_F(WindowGlTest, InitGlewReportsTheVersionsAndGoesOnWithoutVerticalSync)
{
    testing::internal::CaptureStdout();
    std::string version;
    const bool loaded = InitGlew(version);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(version, _glVersion);
    EXPECT_NE(output.find("GL Version: " + version + "\n"), std::string::npos) << output;
    const bool has45 = output.find("Using glew version: ") != std::string::npos &&
                       output.find("Driver supports OpenGL 4.5\n\n") != std::string::npos;
    const bool lacks45 = output.find("Driver doesn't support OpenGL 4.5 - current version is ") != std::string::npos;
    // Exactly one of the two version reports must appear; both or neither would make the flags
    // equal.
    EXPECT_TRUE(has45 != lacks45) << output;
    // Where the driver refuses vertical sync the reason is reported; either way the program goes on.
    auto getInterval = reinterpret_cast<PFNWGLGETSWAPINTERVALEXTPROC>(wglGetProcAddress("wglGetSwapIntervalEXT"));
    ASSERT_NE(getInterval, nullptr);
    const bool reported = output.find("[InitGlew]: Vertical sync could not be turned on (") != std::string::npos;
    // The driver itself is asked for the interval in force. The failure line must be there when
    // that is not 1 and must be absent when it is.
    EXPECT_EQ(reported, getInterval() != 1) << output;
    EXPECT_TRUE(SwapBuffers(_dc));
}

TEST_F(WindowGlTest, IconsComeFromTheIconFileOrNotAtAll)
{
    TestSupport::TempDir dir;
    TestSupport::IconImageDesc large, small;
    large.width = large.height = 32;
    small.width = small.height = 16;
    // One image is stored as a bitmap and the other as PNG, so both kinds of icon entry are
    // decoded.
    small.png = true;
    const auto good = dir.WriteFile("Sprites/UI_GameIcon_1.ico",
                                    TestSupport::ToString(TestSupport::BuildIconFile({large, small})));
    const auto bad = dir.WriteFile("broken.ico", "not an icon at all");

    // An unreadable file leaves the window without icons and says which file it was.
    for (const std::string& path : {bad.string(), (dir.Path() / "missing.ico").string()})
    {
        testing::internal::CaptureStdout();
        SetWindowIcon(_window, path.c_str());
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(SendMessageW(_window, WM_GETICON, ICON_BIG, 0), 0);
        EXPECT_EQ(SendMessageW(_window, WM_GETICON, ICON_SMALL, 0), 0);
        // rfind with position 0 can match only at the start, so this asks whether the output
        // begins with the message.
        EXPECT_EQ(output.rfind("[SetWindowIcon]: Cannot use the icon file \"" + path + "\": ", 0), 0u) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }

    // The doubled slashes are deliberate: the path must open just as it would with single ones.
    const std::string path = dir.Path().string() + "//Sprites//UI_GameIcon_1.ico";
    SetWindowIcon(_window, path.c_str());
    auto big = reinterpret_cast<HICON>(SendMessageW(_window, WM_GETICON, ICON_BIG, 0));
    auto little = reinterpret_cast<HICON>(SendMessageW(_window, WM_GETICON, ICON_SMALL, 0));
    int width = 0, height = 0;
    // The file holds two sizes, and each icon slot must get its own: 32 pixels for the big one, 16
    // for the small one.
    ASSERT_TRUE(GetIconImage(big, &width, &height));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    ASSERT_TRUE(GetIconImage(little, &width, &height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
}

TEST_F(WindowGlTest, AltF4AndTheWindowsCloseEndWithQuitZero)
{
    ShowAndSettle();
    // Alt+F4 reaches the default procedure, which closes the window.
    TestSupport::MessageLog log(_window);
    // Alt is still down when F4 arrives, which is what turns the pair into a close request.
    TestSupport::PostKeyDown(SDL_SCANCODE_LALT);
    TestSupport::PostKeyDown(SDL_SCANCODE_F4);
    const TestSupport::PumpResult result = TestSupport::PumpMessages();
    const std::vector<UINT> messages = log.Messages();
    const auto close = std::find(messages.begin(), messages.end(), WM_CLOSE);
    ASSERT_NE(close, messages.end());
    // The search starts at WM_CLOSE, so a WM_DESTROY found here is known to come after it.
    EXPECT_NE(std::find(close, messages.end(), WM_DESTROY), messages.end());
    EXPECT_TRUE(result.quit);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(IsWindow(_window));
    // The window is gone but its OpenGL context is a separate object, so the test deletes it
    // itself.
    wglDeleteContext(_context);
}

TEST_F(WindowGlTest, TheWindowManagersCloseEndsWithQuitZero)
{
    ShowAndSettle();
    TestSupport::MessageLog log(_window);
    TestSupport::PostWindowClose();
    const TestSupport::PumpResult result = TestSupport::PumpMessages();
    // No keys are involved this time, so the whole log can be compared: the close, then the
    // destruction, and nothing else.
    EXPECT_EQ(log.Messages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_TRUE(result.quit);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(IsWindow(_window));
    wglDeleteContext(_context);
}

TEST(WindowContextFailureDeathTest, AContextThatCannotBeMadeEndsTheProgramWithItsMessage)
{
    // Without a display the window would fail before the context is tried, and the wrong message
    // would appear.
    ASSERT_TRUE(TestSupport::RequireDisplay());
    // The display check may have started the platform, so it is shut down again. The child also
    // runs these lines first, so its window and context are made after the override is set.
    Platform::ShutdownPlatform();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1); // the driver then offers no 3.3 core context
            WindowDesc desc;
            WindowDesc::Init(desc, L"Main Window Class", L"Brevitane", 1280, 720);
            HWND window = nullptr;
            HDC dc = nullptr;
            HGLRC context = nullptr;
            CreateGameWindow(GetModuleHandleW(nullptr), window, dc, context, desc);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "Error: wglCreateContext\\(\\) failed: Cannot create the OpenGL context\\.\nwglCreateContext fail");
}
