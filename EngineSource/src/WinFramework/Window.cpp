/*
 * Builds, configures and tears down the game's window together with its OpenGL context.
 * CreateGameWindow goes through class, window, device context, pixel format and rendering context
 * in that order, because each step needs the one before; a failure along the way ends the process
 * instead of returning. InitGlew relies on the context this leaves current. The window's icons and
 * the console flag are kept as file-level state, and the icon handles are released when they are
 * replaced or after the window is destroyed.
 */
#include "WinFramework/Window.h"

#include "Debug/Diagnostics.h"
#include "Platform/WGL.h"
#include "Platform/Window.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

using namespace Platform;

WindowSettings* g_WindowSettings = nullptr;

namespace
{
    constexpr int LARGE_ICON_SIZE = 32;
    constexpr int SMALL_ICON_SIZE = 16;

    // Icons set on the game window; it does not own them, so they live here until it is gone.
    HICON g_largeIcon = nullptr;
    HICON g_smallIcon = nullptr;

    bool g_consoleAttached = false;

    // Cuts the name to fit the fixed array and terminates it in every case. With a capacity of 32
    // the loop stops at length 31 at the latest, which leaves the last element for the terminator;
    // a null source skips the loop and gives an empty name.
    void CopyName(wchar_t (&target)[WindowDesc::NAME_CAPACITY], const wchar_t* source)
    {
        std::size_t length = 0;
        if (source != nullptr)
        {
            while (length < WindowDesc::NAME_CAPACITY - 1 && source[length] != L'\0')
            {
                target[length] = source[length];
                ++length;
            }
        }
        target[length] = L'\0';
    }

    // Shared exit for each failure after the class is registered. The caller passes null for
    // whatever does not exist yet, and the rest is undone in reverse order: the context before its
    // window, and the window before its class, since a class with a living window cannot be
    // unregistered.
    [[noreturn]] void FailWindowCreation(const char* messageText, const char* errorText, const WindowDesc& desc,
                                         HWND window, HGLRC context)
    {
        // Taken before anything else, because the message box and the cleanup calls can replace
        // the last error.
        const std::string reason = GetLastErrorText();
        MessageBoxA(nullptr, messageText, "Error", MB_OK | MB_ICONERROR);
        std::fprintf(stderr, "%s%s%s\n", errorText, reason.empty() ? "" : ": ", reason.c_str());
        std::fflush(stderr);
        if (context != nullptr)
        {
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(context);
        }
        if (window != nullptr)
            DestroyWindow(window);
        UnregisterClassW(desc.className, GetModuleHandleW(nullptr));
        ShutdownPlatform();
        std::exit(EXIT_FAILURE);
    }

    // Runs both when new icons replace old ones and at teardown. Clearing the handles afterwards
    // keeps a second call from destroying the same icon twice.
    void ReleaseWindowIcons()
    {
        if (g_largeIcon != nullptr)
            DestroyIcon(g_largeIcon);
        if (g_smallIcon != nullptr)
            DestroyIcon(g_smallIcon);
        g_largeIcon = nullptr;
        g_smallIcon = nullptr;
    }
}

void WindowDesc::Init(WindowDesc& desc, const wchar_t* className, const wchar_t* title, int width, int height)
{
    CopyName(desc.className, className);
    CopyName(desc.title, title);
    desc.width = width;
    desc.height = height;
}

void CreateGameWindow(HINSTANCE instance, HWND& window, HDC& deviceContext, HGLRC& renderingContext,
                      const WindowDesc& desc)
{
    WNDCLASSW windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = nullptr; // icons come from SetWindowIcon
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Once registration succeeds the class owns this brush, so it is deleted by hand only in the
    // failure branch below.
    windowClass.hbrBackground = CreateSolidBrush(RGB(0, 255, 0));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = desc.className;
    if (RegisterClassW(&windowClass) == 0)
    {
        // A class that was not registered does not own its brush.
        DeleteObject(windowClass.hbrBackground);
        const std::string reason = GetLastErrorText();
        MessageBoxA(nullptr, "RegisterClass() failed: Cannot register window class.", "Error", MB_OK | MB_ICONERROR);
        std::fprintf(stderr, "Window Class fail to register: %s\n", reason.c_str());
        std::fflush(stderr);
        ShutdownPlatform();
        std::exit(EXIT_FAILURE);
    }

    // Hidden once and never shown again: no cursor over the game.
    ShowCursor(FALSE);

    // The style has no WS_VISIBLE, so the window stays hidden until it is shown elsewhere. Width
    // and height are the outer size, frame included, so the client area starts out smaller than
    // desc says.
    window = CreateWindowExW(0, desc.className, desc.title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             desc.width, desc.height, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        FailWindowCreation("CreateWindowW() failed: Cannot create window instance.", "Window Class fail to register",
                           desc, nullptr, nullptr);

    // Held for the window's whole life, as the rendering context draws through it;
    // DestroyGameWindow gives it back.
    deviceContext = GetDC(window);

    PIXELFORMATDESCRIPTOR format;
    format.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 24;
    format.cStencilBits = 8;
    format.cAuxBuffers = 0;
    format.iLayerType = PFD_MAIN_PLANE;
    // Returns the index of the closest format the device offers, which need not match the request
    // exactly; 0 means that none was found.
    const int formatIndex = ChoosePixelFormat(deviceContext, &format);
    if (formatIndex == 0)
        FailWindowCreation("ChoosePixelFormat() failed", "ChoosePixelFormat fail", desc, window, nullptr);
    // Has to come before wglCreateContext, which takes its format from the device context. A
    // window's pixel format can be set only once.
    if (!SetPixelFormat(deviceContext, formatIndex, &format))
        FailWindowCreation("SetPixelFormat() failed", "SetPixelFormat fail", desc, window, nullptr);

    // A context that cannot be made is as fatal as a window that cannot: nothing can be drawn.
    renderingContext = wglCreateContext(deviceContext);
    if (renderingContext == nullptr)
        FailWindowCreation("wglCreateContext() failed: Cannot create the OpenGL context.", "wglCreateContext fail",
                           desc, window, nullptr);
    // From here the context exists, so this failure passes it along to be deleted too.
    if (!wglMakeCurrent(deviceContext, renderingContext))
        FailWindowCreation("wglMakeCurrent() failed: Cannot use the OpenGL context.", "wglMakeCurrent fail", desc,
                           window, renderingContext);
}

void SetBorderlessFullscreen(HWND window, int& width, int& height, bool enable)
{
    if (!enable)
        return;
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    // Clears just the frame, caption and button bits and keeps the other style bits, such as
    // visibility, as they were.
    style &= ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    SetWindowLongPtrW(window, GWL_STYLE, style);
    LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    exStyle &= ~static_cast<LONG_PTR>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE);
    SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle);
    // Windows caches frame data, so the new styles take effect only after a call with
    // SWP_FRAMECHANGED. The other flags hold position, size, order and activation still; the move
    // comes in the second call below.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);

    // A null window gives the device context of the whole screen, whose HORZRES and VERTRES are
    // its size in pixels. It must be released with the same null window.
    HDC screen = GetDC(nullptr);
    const int screenWidth = GetDeviceCaps(screen, HORZRES);
    const int screenHeight = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);

    // With the frame gone, the outer size equals the client size, so the values returned to the
    // caller also describe the drawing area.
    SetWindowPos(window, HWND_TOP, 0, 0, screenWidth, screenHeight, SWP_FRAMECHANGED);
    width = screenWidth;
    height = screenHeight;
}

bool InitGlew(std::string& version)
{
    // Makes GLEW load entry points even where the driver does not list them in the old extension
    // string, which a core context no longer offers. It must be set before glewInit.
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    if (result != GLEW_OK)
    {
        std::fprintf(stderr, "Unable to initialize GLEW - error: %s abort program\n",
                     reinterpret_cast<const char*>(glewGetErrorString(result)));
        std::fflush(stderr);
        return false;
    }
    // The loader asks a core context for its extension string the old way; drop that error
    // so that it is not blamed on the first caller that checks.
    while (glGetError() != GL_NO_ERROR)
    {
    }

    const std::string glewVersion = reinterpret_cast<const char*>(glewGetString(GLEW_VERSION));
    // Tells only which lines are logged; a driver below 4.5 is not treated as a failure.
    if (GLEW_VERSION_4_5)
    {
        Debug::WriteLine("Using glew version: " + glewVersion);
        Debug::WriteLine("Driver supports OpenGL 4.5\n");
    }
    else
    {
        Debug::WriteLine("Driver doesn't support OpenGL 4.5 - current version is " + glewVersion);
    }

    const GLubyte* driverVersion = glGetString(GL_VERSION);
    // glGetString returns null on an error, and a std::string must not be built from null.
    version = driverVersion != nullptr ? reinterpret_cast<const char*>(driverVersion) : "";
    Debug::WriteLine("GL Version: " + version);

    // The extension query is itself an extension, so its address can be null. The swap function is
    // looked up only when the list names it; without it the function still succeeds and leaves the
    // swap interval alone.
    auto getExtensions = reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGEXTPROC>(wglGetProcAddress("wglGetExtensionsStringEXT"));
    if (getExtensions != nullptr && std::strstr(getExtensions(), "WGL_EXT_swap_control") != nullptr)
    {
        // An interval of 1 makes each buffer swap wait for one vertical blank, which ties the
        // frame rate to the display.
        auto swapInterval = reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(wglGetProcAddress("wglSwapIntervalEXT"));
        if (swapInterval == nullptr || !swapInterval(1))
            Debug::Diagnostic("InitGlew", std::string("Vertical sync could not be turned on (") + GetLastErrorText() +
                                              "); frames are not synchronised.");
    }
    return true;
}

bool CreateDebugConsole(bool enable)
{
    if (!enable)
        return false;
    // Re-opening the streams on a console device would swallow the output here.
    g_consoleAttached = true;
    return true;
}

bool ReleaseDebugConsole()
{
    // Reads the flag before clearing it, so a second call in a row returns false.
    const bool released = g_consoleAttached;
    g_consoleAttached = false;
    return released;
}

// Replaces both icons or neither: the old pair is given up only after both new sizes have loaded.
void SetWindowIcon(HWND window, const char* path)
{
    const std::string utf8Path = path != nullptr ? path : "";
    const std::wstring widePath = Utf8ToWide(utf8Path);
    HICON large = static_cast<HICON>(
        LoadImageW(nullptr, widePath.c_str(), IMAGE_ICON, LARGE_ICON_SIZE, LARGE_ICON_SIZE, LR_LOADFROMFILE));
    // Saved now because the second load can overwrite the last error. If both loads fail, the
    // message gives the reason of the first.
    const std::string largeError = GetLastErrorText();
    HICON small = static_cast<HICON>(
        LoadImageW(nullptr, widePath.c_str(), IMAGE_ICON, SMALL_ICON_SIZE, SMALL_ICON_SIZE, LR_LOADFROMFILE));
    if (large == nullptr || small == nullptr)
    {
        const std::string reason = large == nullptr ? largeError : std::string(GetLastErrorText());
        Debug::Diagnostic("SetWindowIcon", "Cannot use the icon file \"" + utf8Path + "\": " + reason + ".");
        // One size may have loaded while the other failed; that one is freed here because nothing
        // else will hold its handle.
        if (large != nullptr)
            DestroyIcon(large);
        if (small != nullptr)
            DestroyIcon(small);
        return;
    }
    // The window receives the new handles first, so it no longer uses the old ones when they are
    // destroyed below. The new ones are stored only after that, since the release sets both
    // variables to null.
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    // This platform has no console window to give the icons to.
    ReleaseWindowIcons();
    g_largeIcon = large;
    g_smallIcon = small;
}

// The order matters: the context is detached before it is deleted, and the device context is
// released while its window still exists.
void DestroyGameWindow(HWND window, HDC deviceContext, HGLRC renderingContext)
{
    wglMakeCurrent(nullptr, nullptr);
    ReleaseDC(window, deviceContext);
    wglDeleteContext(renderingContext);
    DestroyWindow(window);
    // Comes last because the window refers to these icons until it is destroyed.
    ReleaseWindowIcons();
}
