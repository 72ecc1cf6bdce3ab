/*
 * Gives tests a real OpenGL window and checks on the pixels drawn in it. SetUp makes the window,
 * the context and GLEW, then hands them to the game through global pointers into the fixture,
 * which TearDown clears again. Both pixel checks go through one comparison that reads from the
 * current context, and a failed check saves the frame and puts the image path in its message.
 */
#include "Support/GameWindowFixture.h"

#include "Platform/WGL.h"
#include "Platform/Window.h"
#include "Support/SyntheticInput.h"
#include "WinFramework/GLContextGlobals.h"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace TestSupport
{
    Rgba ReadPixel(int x, int y)
    {
        Rgba pixel;
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The pixel is written straight into Rgba, so its fields must stay four bytes in the order
        // r, g, b, a.
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        return pixel;
    }

    std::string SaveReadBuffer(const std::string& name, int width, int height)
    {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
        // Rows are packed without padding, as the stride of width * 4 given to the PNG writer
        // expects; with an alignment of 8, a row of 3 pixels would take 16 bytes instead of 12.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Names of parameterised tests hold slashes, which would read as folders:
        // "Suite/Case.Draws/0" becomes "Suite_Case.Draws_0".
        std::string file = name;
        std::replace(file.begin(), file.end(), '/', '_');
        // Into the build's test folder, whatever the working folder of the run.
        const std::string path = (std::filesystem::path(BREVITANE_TEST_OUTPUT_DIR) / (file + ".png")).string();
        // OpenGL rows start at the bottom.
        stbi_flip_vertically_on_write(1);
        const int written = stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4);
        // The flip setting is global to stb, so it is put back for other writers.
        stbi_flip_vertically_on_write(0);
        return written ? path : std::string();
    }

    namespace
    {
        // Succeeds when the pixel's nearness to expected is wanted; a failure saves the frame.
        ::testing::AssertionResult CheckPixel(int x, int y, Rgba expected, int tolerance, int width, int height,
                                              bool wantNear)
        {
            const Rgba actual = ReadPixel(x, y);
            // Channels widen to int, so 3 - 5 gives -2 and not a wrapped byte; a difference equal
            // to tolerance still counts as near.
            auto close = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
            const bool near = close(actual.r, expected.r) && close(actual.g, expected.g) &&
                              close(actual.b, expected.b) && close(actual.a, expected.a);
            if (near == wantNear)
                return ::testing::AssertionSuccess();
            // Null when no test is running, in which case the image gets a plain name.
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            const std::string name =
                info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "pixel";
            const std::string saved = SaveReadBuffer(name, width, height);
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is " << int(actual.r) << "," << int(actual.g) << ","
                   << int(actual.b) << "," << int(actual.a) << (wantNear ? " instead of " : ", too near ")
                   << int(expected.r) << "," << int(expected.g) << "," << int(expected.b) << ","
                   << int(expected.a) << " (image: " << saved << ")";
        }
    }

    ::testing::AssertionResult PixelNear(int x, int y, Rgba expected, int tolerance, int width, int height)
    {
        return CheckPixel(x, y, expected, tolerance, width, height, true);
    }

    ::testing::AssertionResult PixelFar(int x, int y, Rgba unexpected, int tolerance, int width, int height)
    {
        return CheckPixel(x, y, unexpected, tolerance, width, height, false);
    }

    ::testing::AssertionResult RequireDisplay()
    {
        setenv("BREVITANE_HEADLESS", "1", 1);
        std::string reason;
        if (Platform::IsDisplayAvailable(&reason))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "This test needs a display (" << reason
               << "). Run it under Xvfb: xvfb-run -a -s \"-screen 0 1920x1080x24\" ctest -L gl";
    }

    void GameWindowFixture::SetUp()
    {
        // A failure here leaves SetUp at once, but GoogleTest still calls TearDown, which
        // therefore has to cope with a window that was never made.
        ASSERT_TRUE(RequireDisplay());
        _settings.viewWidth = static_cast<float>(CONFIG_WIDTH);
        _settings.viewHeight = static_cast<float>(CONFIG_HEIGHT);
        _settings.screenWidth = CONFIG_WIDTH;
        _settings.screenHeight = CONFIG_HEIGHT;
        _settings.pixelsPerUnit = 256.0f;
        g_WindowSettings = &_settings;

        WindowDesc::Init(_desc, L"Main Window Class", L"Brevitane", CONFIG_WIDTH, CONFIG_HEIGHT);
        CreateGameWindow(Platform::GetModuleHandleW(nullptr), _window, _dc, _context, _desc);
        SetBorderlessFullscreen(_window, _settings.screenWidth, _settings.screenHeight, true);
        // GLEW loads its functions from the current context, so the window and context come first.
        _glewReady = InitGlew(_glVersion);
        ASSERT_TRUE(_glewReady);
        MainDeviceContext = &_dc;
        MainGLContext = &_context;
    }

    void GameWindowFixture::TearDown()
    {
        MainDeviceContext = nullptr;
        MainGLContext = nullptr;
        AssetLoadingActive = false;
        // Skips a window that SetUp never made or that the test has already destroyed.
        if (_window != nullptr && Platform::IsWindow(_window))
            DestroyGameWindow(_window, _dc, _context);
        g_WindowSettings = nullptr;
        Platform::ShutdownPlatform();
    }

    void GameWindowFixture::ShowAndSettle()
    {
        Platform::ShowWindow(_window, Platform::SW_SHOWDEFAULT);
        Platform::UpdateWindow(_window);
        SettleMessages();
    }

    void GameWindowFixture::PresentFrame()
    {
        glClear(GL_COLOR_BUFFER_BIT);
        Platform::SwapBuffers(_dc);
    }
}
