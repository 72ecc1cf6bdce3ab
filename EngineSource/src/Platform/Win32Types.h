/*
 * Declares the vocabulary that window, input and OpenGL code shares, so that such code compiles
 * without the Windows headers. Most handles are pointers to structs left incomplete here, so code
 * can store, compare and pass them but not look inside, and an HWND cannot be passed as an HDC.
 * Input travels as a MSG whose two parameters often pack two 16-bit halves, built and split by the
 * small functions after the records. The constants are of two kinds that must not be mixed: bits
 * to combine and mask, and plain numbers to compare.
 */
#pragma once
// Handle types, records and constants in the shape the window, input and OpenGL code expects.
// Numeric values match the Windows ones so that key codes, message ids and flag bits read the
// same in game code, saved bindings and recordings on every platform.

#include <cstdint>

namespace Platform
{
    using BOOL = int;
    using BYTE = std::uint8_t;
    using WORD = std::uint16_t;
    using DWORD = std::uint32_t;
    using UINT = unsigned int;
    using SHORT = std::int16_t;
    using LONG = std::int32_t;
    using ATOM = std::uint16_t;
    using WPARAM = std::uintptr_t;
    using LPARAM = std::intptr_t;
    using LRESULT = std::intptr_t;
    using LONG_PTR = std::intptr_t;
    using COLORREF = DWORD;

    // Windows has macros of these names, and of RGB and LOWORD, so its headers must not come
    // before this one in a source file: the macros would rewrite these declarations.
    constexpr BOOL TRUE = 1;
    constexpr BOOL FALSE = 0;

    // Opaque handles: the layer owns the objects behind them.
    struct WindowObject;
    struct DeviceContextObject;
    struct GLContextObject;
    struct ModuleObject;
    struct BrushObject;
    struct CursorObject;
    struct IconObject;
    using HWND = WindowObject*;
    using HDC = DeviceContextObject*;
    using HGLRC = GLContextObject*;
    using HINSTANCE = ModuleObject*;
    using HBRUSH = BrushObject*;
    using HCURSOR = CursorObject*;
    using HICON = IconObject*;
    using HANDLE = void*;
    using HMENU = void*;
    using HDROP = void*;

    using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
    using PROC = void (*)();

    struct POINT
    {
        LONG x = 0;
        LONG y = 0;
    };

    // By the Windows convention right and bottom lie just outside the area, so width is right -
    // left: 10 to 110 is 100 pixels wide.
    struct RECT
    {
        LONG left = 0;
        LONG top = 0;
        LONG right = 0;
        LONG bottom = 0;
    };

    // message decides how wParam and lParam are read; for WM_SIZE they hold a SIZE_ kind and the
    // packed width and height.
    struct MSG
    {
        HWND hwnd = nullptr;
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        // 32 bits of milliseconds wrap after about 49.7 days, so compare times by unsigned
        // subtraction rather than by which is larger.
        DWORD time = 0; // milliseconds since the layer started
        POINT pt;       // cursor position in screen pixels when the message was queued
    };

    // Owns nothing: the names are bare pointers that must stay valid while the record is in use.
    // lpfnWndProc starts null and has to be filled in.
    struct WNDCLASSW
    {
        UINT style = 0;
        WNDPROC lpfnWndProc = nullptr;
        int cbClsExtra = 0;
        int cbWndExtra = 0;
        HINSTANCE hInstance = nullptr;
        HICON hIcon = nullptr;
        HCURSOR hCursor = nullptr;
        HBRUSH hbrBackground = nullptr;
        const wchar_t* lpszMenuName = nullptr;
        const wchar_t* lpszClassName = nullptr;
    };

    struct PAINTSTRUCT
    {
        HDC hdc = nullptr;
        BOOL fErase = FALSE;
        RECT rcPaint;
    };

    // A default one is refused by ChoosePixelFormat, because nVersion 0 is not PFD_VERSION and the
    // required flags are missing. Of these fields it reads only nVersion, dwFlags and iPixelType.
    struct PIXELFORMATDESCRIPTOR
    {
        WORD nSize = 0;
        WORD nVersion = 0;
        DWORD dwFlags = 0;
        BYTE iPixelType = 0;
        BYTE cColorBits = 0;
        BYTE cRedBits = 0, cRedShift = 0, cGreenBits = 0, cGreenShift = 0, cBlueBits = 0, cBlueShift = 0;
        BYTE cAlphaBits = 0, cAlphaShift = 0;
        BYTE cAccumBits = 0, cAccumRedBits = 0, cAccumGreenBits = 0, cAccumBlueBits = 0, cAccumAlphaBits = 0;
        BYTE cDepthBits = 0;
        BYTE cStencilBits = 0;
        BYTE cAuxBuffers = 0;
        BYTE iLayerType = 0;
        BYTE bReserved = 0;
        DWORD dwLayerMask = 0, dwVisibleMask = 0, dwDamageMask = 0;
    };

    struct XINPUT_GAMEPAD
    {
        // A combination of the XINPUT_GAMEPAD_ button bits: up on the pad together with A is
        // 0x1001.
        WORD wButtons = 0;
        BYTE bLeftTrigger = 0;  // 0 to 255
        BYTE bRightTrigger = 0; // 0 to 255
        // The range has one more step below zero than above, so -32768 negated does not fit a
        // SHORT, and divided by 32767 it falls slightly below -1.
        SHORT sThumbLX = 0;     // -32768 to 32767, right positive
        SHORT sThumbLY = 0;     // -32768 to 32767, up positive
        SHORT sThumbRX = 0;
        SHORT sThumbRY = 0;
    };

    struct XINPUT_STATE
    {
        DWORD dwPacketNumber = 0; // changes whenever the pad's state changes
        XINPUT_GAMEPAD Gamepad;
    };

    constexpr WORD LOWORD(std::uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
    // The result is unsigned, so signed halves need a cast to SHORT. A wheel turn of -120 arrives
    // as 0xFF88, which reads as 65416 until the cast makes it -120 again.
    constexpr WORD HIWORD(std::uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
    // Each half keeps its low 16 bits, so negative coordinates survive: (-5, 10) gives 0x000AFFFB,
    // and LOWORD cast to SHORT returns -5. The casts to DWORD come before the shift so that a high
    // half of 0x8000 or more does not run into an int's sign bit.
    constexpr LPARAM MAKELPARAM(int low, int high)
    {
        return static_cast<LPARAM>(static_cast<DWORD>((static_cast<DWORD>(low) & 0xFFFF) |
                                                      ((static_cast<DWORD>(high) & 0xFFFF) << 16)));
    }
    // The step through DWORD keeps the upper half of a 64-bit WPARAM zero. MAKEWPARAM(1, 120) is
    // 0x00780001.
    constexpr WPARAM MAKEWPARAM(int low, int high) { return static_cast<WPARAM>(static_cast<DWORD>(MAKELPARAM(low, high))); }
    // Red is in the lowest byte, so RGB(255, 128, 0) is 0x000080FF. Values out of range wrap
    // instead of clamping: 256 becomes 0.
    constexpr COLORREF RGB(int r, int g, int b)
    {
        return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
    }

    // Window messages.
    constexpr UINT WM_NULL = 0x0000;
    constexpr UINT WM_DESTROY = 0x0002;
    constexpr UINT WM_SIZE = 0x0005;
    constexpr UINT WM_SETFOCUS = 0x0007;
    constexpr UINT WM_KILLFOCUS = 0x0008;
    constexpr UINT WM_PAINT = 0x000F;
    constexpr UINT WM_CLOSE = 0x0010;
    constexpr UINT WM_QUIT = 0x0012;
    constexpr UINT WM_ERASEBKGND = 0x0014;
    constexpr UINT WM_GETICON = 0x007F;
    constexpr UINT WM_SETICON = 0x0080;
    constexpr UINT WM_KEYDOWN = 0x0100;
    constexpr UINT WM_KEYUP = 0x0101;
    constexpr UINT WM_CHAR = 0x0102;
    // In Windows, keys pressed with Alt, and F10, come as this message instead of WM_KEYDOWN, so a
    // handler for all keys has to treat both.
    constexpr UINT WM_SYSKEYDOWN = 0x0104;
    constexpr UINT WM_SYSKEYUP = 0x0105;
    constexpr UINT WM_SYSCOMMAND = 0x0112;
    constexpr UINT WM_MOUSEMOVE = 0x0200;
    constexpr UINT WM_LBUTTONDOWN = 0x0201;
    constexpr UINT WM_LBUTTONUP = 0x0202;
    constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
    constexpr UINT WM_RBUTTONDOWN = 0x0204;
    constexpr UINT WM_RBUTTONUP = 0x0205;
    constexpr UINT WM_MBUTTONDOWN = 0x0207;
    constexpr UINT WM_MBUTTONUP = 0x0208;
    constexpr UINT WM_MOUSEWHEEL = 0x020A;
    // One message serves both side buttons; by the Windows convention the high word of wParam
    // holds XBUTTON1 or XBUTTON2.
    constexpr UINT WM_XBUTTONDOWN = 0x020B;
    constexpr UINT WM_XBUTTONUP = 0x020C;
    constexpr UINT WM_ENTERMENULOOP = 0x0211;
    constexpr UINT WM_EXITMENULOOP = 0x0212;
    constexpr UINT WM_DROPFILES = 0x0233;
    // Ids from here up are free for an application's own messages; the ones above all lie below
    // it.
    constexpr UINT WM_USER = 0x0400;

    // WM_SYSCOMMAND requests (the low four bits are the system's own).
    constexpr WPARAM SC_CLOSE = 0xF060;
    // Mask wParam with 0xFFF0 before comparing: 0xF102 then matches as 0xF100.
    constexpr WPARAM SC_KEYMENU = 0xF100;

    // WM_SIZE kinds.
    constexpr WPARAM SIZE_RESTORED = 0;
    constexpr WPARAM SIZE_MINIMIZED = 1;
    constexpr WPARAM SIZE_MAXIMIZED = 2;

    // WM_SETICON / WM_GETICON.
    constexpr WPARAM ICON_SMALL = 0;
    constexpr WPARAM ICON_BIG = 1;

    // Mouse-key flags in the wParam of mouse messages.
    constexpr WPARAM MK_LBUTTON = 0x0001;
    constexpr WPARAM MK_RBUTTON = 0x0002;
    constexpr WPARAM MK_SHIFT = 0x0004;
    constexpr WPARAM MK_CONTROL = 0x0008;
    constexpr WPARAM MK_MBUTTON = 0x0010;
    constexpr WPARAM MK_XBUTTON1 = 0x0020;
    constexpr WPARAM MK_XBUTTON2 = 0x0040;
    // Numbers the button that changed, unlike MK_XBUTTON1 (0x0020), which is a bit for a button
    // held down.
    constexpr WORD XBUTTON1 = 0x0001;
    constexpr WORD XBUTTON2 = 0x0002;
    // The wheel distance of one notch: 360 is three notches. Finer wheels may send less at a time,
    // so add the parts up before dividing.
    constexpr int WHEEL_DELTA = 120;

    // Keyboard message lParam bits.
    constexpr LPARAM KF_REPEAT_COUNT_MASK = 0xFFFF;
    constexpr LPARAM KF_EXTENDED_BIT = LPARAM(1) << 24;
    constexpr LPARAM KF_CONTEXT_BIT = LPARAM(1) << 29;    // Alt was down
    // Set on a WM_KEYDOWN that comes from auto-repeat, so test it to act on the first press only.
    constexpr LPARAM KF_PREVIOUS_BIT = LPARAM(1) << 30;   // the key was down before this message
    // The 1 is widened to LPARAM before the shift; as a plain int it would be shifted into the
    // sign bit.
    constexpr LPARAM KF_TRANSITION_BIT = LPARAM(1) << 31; // the key is being released

    // Virtual-key codes (letters and digits are their upper-case ASCII codes).
    constexpr BYTE VK_LBUTTON = 0x01;
    constexpr BYTE VK_RBUTTON = 0x02;
    // These codes are numbers to compare, not bits: the middle button is 0x04 here but MK_MBUTTON
    // (0x0010) in a mouse message's flags.
    constexpr BYTE VK_MBUTTON = 0x04;
    constexpr BYTE VK_XBUTTON1 = 0x05;
    constexpr BYTE VK_XBUTTON2 = 0x06;
    constexpr BYTE VK_BACK = 0x08;
    constexpr BYTE VK_TAB = 0x09;
    constexpr BYTE VK_RETURN = 0x0D;
    constexpr BYTE VK_SHIFT = 0x10;
    constexpr BYTE VK_CONTROL = 0x11;
    constexpr BYTE VK_MENU = 0x12; // Alt
    constexpr BYTE VK_PAUSE = 0x13;
    constexpr BYTE VK_CAPITAL = 0x14;
    constexpr BYTE VK_ESCAPE = 0x1B;
    constexpr BYTE VK_SPACE = 0x20;
    // Page Up, with VK_NEXT as Page Down. The numeric pad sends the same navigation codes when Num
    // Lock is off; KF_EXTENDED_BIT is set for the separate keys.
    constexpr BYTE VK_PRIOR = 0x21;
    constexpr BYTE VK_NEXT = 0x22;
    constexpr BYTE VK_END = 0x23;
    constexpr BYTE VK_HOME = 0x24;
    constexpr BYTE VK_LEFT = 0x25;
    constexpr BYTE VK_UP = 0x26;
    constexpr BYTE VK_RIGHT = 0x27;
    constexpr BYTE VK_DOWN = 0x28;
    constexpr BYTE VK_SNAPSHOT = 0x2C;
    constexpr BYTE VK_INSERT = 0x2D;
    constexpr BYTE VK_DELETE = 0x2E;
    constexpr BYTE VK_LWIN = 0x5B;
    constexpr BYTE VK_RWIN = 0x5C;
    constexpr BYTE VK_APPS = 0x5D;
    // The pad's digits follow in order up to 0x69, so digit 5 is VK_NUMPAD0 + 5, or 0x65.
    constexpr BYTE VK_NUMPAD0 = 0x60;
    constexpr BYTE VK_MULTIPLY = 0x6A;
    constexpr BYTE VK_ADD = 0x6B;
    constexpr BYTE VK_SUBTRACT = 0x6D;
    constexpr BYTE VK_DECIMAL = 0x6E;
    constexpr BYTE VK_DIVIDE = 0x6F;
    // Function keys are consecutive: key n is VK_F1 + n - 1, so F10 is 0x70 + 9 = 0x79.
    constexpr BYTE VK_F1 = 0x70;
    constexpr BYTE VK_F4 = 0x73;
    constexpr BYTE VK_F10 = 0x79;
    constexpr BYTE VK_F24 = 0x87;
    constexpr BYTE VK_NUMLOCK = 0x90;
    constexpr BYTE VK_SCROLL = 0x91;
    // The characters noted here and below are those of a US keyboard; other layouts put other
    // characters on these codes.
    constexpr BYTE VK_OEM_1 = 0xBA;      // ;:
    constexpr BYTE VK_OEM_PLUS = 0xBB;   // =+
    constexpr BYTE VK_OEM_COMMA = 0xBC;  // ,<
    constexpr BYTE VK_OEM_MINUS = 0xBD;  // -_
    constexpr BYTE VK_OEM_PERIOD = 0xBE; // .>
    constexpr BYTE VK_OEM_2 = 0xBF;      // /?
    constexpr BYTE VK_OEM_3 = 0xC0;      // `~
    constexpr BYTE VK_OEM_4 = 0xDB;      // [{
    constexpr BYTE VK_OEM_5 = 0xDC;      // \|
    constexpr BYTE VK_OEM_6 = 0xDD;      // ]}
    constexpr BYTE VK_OEM_7 = 0xDE;      // '"

    // Class styles.
    constexpr UINT CS_VREDRAW = 0x0001;
    constexpr UINT CS_HREDRAW = 0x0002;
    // In Windows a window gets WM_LBUTTONDBLCLK only if its class has this style; otherwise the
    // second click is another WM_LBUTTONDOWN.
    constexpr UINT CS_DBLCLKS = 0x0008;

    // Window styles.
    constexpr DWORD WS_OVERLAPPED = 0x00000000;
    constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
    constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
    constexpr DWORD WS_THICKFRAME = 0x00040000;
    constexpr DWORD WS_SYSMENU = 0x00080000;
    // Two bits, so test it with (style & WS_CAPTION) == WS_CAPTION; a nonzero result alone may
    // come from just one of them.
    constexpr DWORD WS_CAPTION = 0x00C00000;
    constexpr DWORD WS_VISIBLE = 0x10000000;
    constexpr DWORD WS_POPUP = 0x80000000;
    // Adds up to 0x00CF0000. WS_VISIBLE is not part of it.
    constexpr DWORD WS_OVERLAPPEDWINDOW =
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

    // Extended window styles.
    constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
    constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
    constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
    constexpr DWORD WS_EX_STATICEDGE = 0x00020000;

    // A marker, not a position: the cast makes it the lowest int, -2147483648, so test for it
    // before doing arithmetic on coordinates.
    constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

    // GetWindowLongPtrW / SetWindowLongPtrW indices.
    constexpr int GWL_STYLE = -16;
    // Negative because in Windows indices from zero up are byte offsets into the cbWndExtra
    // storage.
    constexpr int GWL_EXSTYLE = -20;
    constexpr int GWLP_WNDPROC = -4;

    // SetWindowPos.
    inline const HWND HWND_TOP = nullptr;
    // The SWP_NO flags switch parts of the call off. 0x0027 keeps size, place and stacking order
    // and only has the frame worked out again after a style change.
    constexpr UINT SWP_NOSIZE = 0x0001;
    constexpr UINT SWP_NOMOVE = 0x0002;
    constexpr UINT SWP_NOZORDER = 0x0004;
    constexpr UINT SWP_NOACTIVATE = 0x0010;
    constexpr UINT SWP_FRAMECHANGED = 0x0020;
    constexpr UINT SWP_SHOWWINDOW = 0x0040;
    constexpr UINT SWP_NOOWNERZORDER = 0x0200;

    // ShowWindow commands.
    constexpr int SW_HIDE = 0;
    constexpr int SW_SHOWNORMAL = 1;
    // Commands are whole values, not bits: 3 is maximized, not 1 and 2 combined.
    constexpr int SW_SHOWMINIMIZED = 2;
    constexpr int SW_SHOWMAXIMIZED = 3;
    constexpr int SW_SHOW = 5;
    constexpr int SW_MINIMIZE = 6;
    constexpr int SW_SHOWDEFAULT = 10;

    // PeekMessageW.
    constexpr UINT PM_NOREMOVE = 0x0000;
    constexpr UINT PM_REMOVE = 0x0001;

    // GetSystemMetrics and GetDeviceCaps.
    constexpr int SM_CXSCREEN = 0;
    constexpr int SM_CYSCREEN = 1;
    constexpr int HORZRES = 8;
    constexpr int VERTRES = 10;

    // MessageBoxA.
    constexpr UINT MB_OK = 0x00000000;
    constexpr UINT MB_ICONERROR = 0x00000010;
    constexpr int IDOK = 1;

    // LoadImageW.
    constexpr UINT IMAGE_ICON = 1;
    constexpr UINT LR_LOADFROMFILE = 0x00000010;

    // Standard cursors.
    inline const wchar_t* const IDC_ARROW = L"#32512";

    // Pixel formats.
    constexpr WORD PFD_VERSION = 1;
    // ChoosePixelFormat does not ask for this bit; its one format is double buffered either way.
    constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
    constexpr DWORD PFD_STEREO = 0x00000002;
    constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
    constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
    constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
    constexpr BYTE PFD_TYPE_RGBA = 0;
    // Refused by ChoosePixelFormat, which accepts PFD_TYPE_RGBA alone.
    constexpr BYTE PFD_TYPE_COLORINDEX = 1;
    constexpr BYTE PFD_MAIN_PLANE = 0;

    // XInput.
    constexpr DWORD XUSER_MAX_COUNT = 4;
    // The four directions are separate bits, so a diagonal sets two: up and right is 0x0009.
    constexpr WORD XINPUT_GAMEPAD_DPAD_UP = 0x0001;
    constexpr WORD XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
    constexpr WORD XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
    constexpr WORD XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
    constexpr WORD XINPUT_GAMEPAD_START = 0x0010;
    constexpr WORD XINPUT_GAMEPAD_BACK = 0x0020;
    constexpr WORD XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
    constexpr WORD XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
    constexpr WORD XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
    constexpr WORD XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
    constexpr WORD XINPUT_GAMEPAD_A = 0x1000;
    constexpr WORD XINPUT_GAMEPAD_B = 0x2000;
    constexpr WORD XINPUT_GAMEPAD_X = 0x4000;
    constexpr WORD XINPUT_GAMEPAD_Y = 0x8000;

    // Result codes.
    constexpr DWORD ERROR_SUCCESS = 0;
    constexpr DWORD ERROR_BAD_ARGUMENTS = 160;
    // In XInput this is the usual answer for a pad slot with nothing plugged in, so polling code
    // treats it as an absent pad rather than an error.
    constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;
}
