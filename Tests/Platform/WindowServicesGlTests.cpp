// Window services of the platform layer seen without the game's window procedure.

#include "Platform/WGL.h"
#include "Platform/Window.h"

#include "Support/GameWindowFixture.h"
#include "Support/SyntheticInput.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace
{
    // Gives each test a window whose class uses DefWindowProcW directly, so what the tests see is
    // the platform's default behaviour. SetUp creates it without showing it; a test that needs it
    // visible calls ShowWindow itself.
    class WindowServicesGlTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(TestSupport::RequireDisplay());
            WNDCLASSW plain;
            plain.lpfnWndProc = DefWindowProcW;
            plain.lpszClassName = L"Plain";
            ASSERT_NE(RegisterClassW(&plain), 0);
            _window = CreateWindowExW(0, L"Plain", L"Plain", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320,
                                      240, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            ASSERT_NE(_window, nullptr) << GetLastErrorText();
        }
        void TearDown() override { ShutdownPlatform(); }

        HWND _window = nullptr;
    };
}

TEST_F(WindowServicesGlTest, TheDefaultProcedureOpensTheKeyboardMenuAndClosesOnAltF4)
{
    ShowWindow(_window, SW_SHOW);
    TestSupport::SettleMessages();
    // Attached after the messages of showing the window have been pumped, so the log starts with
    // the keys.
    TestSupport::MessageLog log(_window);
    // Without a procedure that answers it, F10 enters the (empty) menu loop.
    TestSupport::PostKeyDown(SDL_SCANCODE_F10);
    TestSupport::PostKeyUp(SDL_SCANCODE_F10);
    TestSupport::PumpMessages();
    EXPECT_TRUE(log.Saw(WM_ENTERMENULOOP));
    EXPECT_TRUE(log.Saw(WM_EXITMENULOOP));

    log.Clear();
    // Alt has to be down already when F4 arrives. Neither key is released, as the window is gone
    // by the end of this pump.
    TestSupport::PostKeyDown(SDL_SCANCODE_LALT);
    TestSupport::PostKeyDown(SDL_SCANCODE_F4);
    const auto result = TestSupport::PumpMessages();
    EXPECT_TRUE(log.Saw(WM_CLOSE));
    EXPECT_TRUE(log.Saw(WM_DESTROY));
    EXPECT_FALSE(IsWindow(_window));
    EXPECT_FALSE(result.quit); // only a procedure that posts it ends the program
}

TEST_F(WindowServicesGlTest, PixelFormatsAndContextsFollowTheirRules)
{
    HDC dc = GetDC(_window);
    // The order of the steps is the subject here: pixel format, context, current context, swap.
    // Each call made too early must fail without spoiling the later attempt.
    EXPECT_EQ(wglCreateContext(dc), nullptr); // no pixel format yet
    PIXELFORMATDESCRIPTOR format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_COLORINDEX;
    // Only the pixel type differs from the request that succeeds below, so the refusal is down to
    // the colour-index type.
    EXPECT_EQ(ChoosePixelFormat(dc, &format), 0);
    format.iPixelType = PFD_TYPE_RGBA;
    const int index = ChoosePixelFormat(dc, &format);
    ASSERT_NE(index, 0);
    EXPECT_EQ(ChoosePixelFormat(GetDC(nullptr), &format), 0); // the screen is no window
    EXPECT_TRUE(SetPixelFormat(dc, index, &format));
    EXPECT_FALSE(SetPixelFormat(dc, index, &format)); // once per window

    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr) << GetLastErrorText();
    EXPECT_EQ(wglGetCurrentContext(), nullptr); // made, but current nowhere
    // Creating a context does not make it current, so the swap fails here and succeeds with the
    // same device context after wglMakeCurrent.
    EXPECT_FALSE(SwapBuffers(dc));
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    EXPECT_TRUE(SwapBuffers(dc));
    EXPECT_NE(wglGetProcAddress("glGenTextures"), nullptr);
    EXPECT_TRUE(wglDeleteContext(context)); // current here: released first
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    // The handle is stale after the deletion and has to be refused.
    EXPECT_FALSE(wglMakeCurrent(dc, context));
}

TEST_F(WindowServicesGlTest, PaintingAndTheDesktopSize)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    HDC screen = GetDC(nullptr);
    // The screen's device context and the system metrics have to report the same desktop.
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1920);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 1080);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);

    // A new window is invalid until painted; the default procedure validates it.
    TestSupport::MessageLog log(_window);
    // UpdateWindow delivers the paint directly, without a pump. WM_PAINT is logged first because
    // the background erase is sent while the paint is being handled.
    EXPECT_TRUE(UpdateWindow(_window));
    EXPECT_EQ(log.Messages(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    log.Clear();
    EXPECT_EQ(TestSupport::PumpMessages().dispatched, 0);
    // FALSE asks for no background erase, so this paint comes without WM_ERASEBKGND.
    InvalidateRect(_window, nullptr, FALSE);
    TestSupport::PumpMessages();
    EXPECT_EQ(log.Messages(), (std::vector<UINT>{WM_PAINT}));
}

namespace
{
    // Kept outside the fixture because a window procedure is a plain function without access to
    // it.
    int g_destroyMessages = 0;

    // Calls DestroyWindow again from within the destruction. If the nested call were accepted,
    // WM_DESTROY would be sent once more and the count would go past 1.
    LRESULT DestroyAgainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_DESTROY)
        {
            ++g_destroyMessages;
            EXPECT_FALSE(DestroyWindow(window)); // already on its way
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

TEST_F(WindowServicesGlTest, ADestroyFromInsideWmDestroyIsRefused)
{
    WNDCLASSW again;
    again.lpfnWndProc = DestroyAgainProcedure;
    again.lpszClassName = L"Again";
    ASSERT_NE(RegisterClassW(&again), 0);
    HWND window = CreateWindowExW(0, L"Again", L"Again", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    // Left unpumped on purpose, so it is still queued when its window is destroyed.
    PostMessageW(window, WM_USER, 0, 0);
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(g_destroyMessages, 1);
    EXPECT_FALSE(IsWindow(window));
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_REMOVE)); // its queued message went with it
    // The fixture's own window keeps the class Plain in use, while the one window of the class
    // Again has just been destroyed.
    EXPECT_FALSE(UnregisterClassW(L"Plain", nullptr)); // a window of the class still exists
    EXPECT_TRUE(UnregisterClassW(L"Again", nullptr));
}
