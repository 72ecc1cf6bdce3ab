#pragma once
// Window services, the message queue and the default window procedure, in the shape the
// window code expects. One window-class table, one message queue and one input state per
// process; windows and the pump belong to the thread that created the first window.

#include "Platform/Win32Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
    // --- the layer itself ---

    // True when windows can be created (a display is reachable); otherwise false with the reason.
    bool IsDisplayAvailable(std::string* reason = nullptr);
    // Destroys every window, context, controller and class still alive and stops SDL, so that the
    // next use starts fresh. Runs by itself at exit; the program and tests may call it earlier.
    void ShutdownPlatform();
    // Text of the last failure of a call on this thread ("" when none).
    const char* GetLastErrorText();

    std::wstring Utf8ToWide(const std::string& text);
    std::string WideToUtf8(const std::wstring& text);

    // --- classes and windows ---

    HINSTANCE GetModuleHandleW(const wchar_t* moduleName); // null: the program itself
    // 0 when the class name is empty or already registered.
    ATOM RegisterClassW(const WNDCLASSW* windowClass);
    BOOL UnregisterClassW(const wchar_t* className, HINSTANCE instance);
    // Size and position in pixels; CW_USEDEFAULT lets the system choose. Null on failure.
    HWND CreateWindowExW(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                         int x, int y, int width, int height, HWND parent, HMENU menu,
                         HINSTANCE instance, void* param);
    // Sends WM_DESTROY, drops the window's queued messages and frees it.
    BOOL DestroyWindow(HWND window);
    BOOL IsWindow(HWND window);
    // Returns whether the window was visible before.
    BOOL ShowWindow(HWND window, int showCommand);
    // Sends WM_PAINT at once when part of the window is invalid.
    BOOL UpdateWindow(HWND window);
    LONG_PTR GetWindowLongPtrW(HWND window, int index);
    // Returns the previous value. Style changes take effect at the next SWP_FRAMECHANGED.
    LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
    BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
    BOOL GetClientRect(HWND window, RECT* rect);
    BOOL ClientToScreen(HWND window, POINT* point);
    BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
    BOOL ValidateRect(HWND window, const RECT* rect);
    HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
    BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
    // The window's own device context; null window: the screen's.
    HDC GetDC(HWND window);
    int ReleaseDC(HWND window, HDC dc);
    int GetDeviceCaps(HDC dc, int index);
    int GetSystemMetrics(int index);

    HBRUSH CreateSolidBrush(COLORREF color);
    BOOL DeleteObject(HBRUSH brush);
    HCURSOR LoadCursorW(HINSTANCE instance, const wchar_t* cursorName);
    // Adds 1 (show) or -1 (hide) to the display count; the cursor shows while it is 0 or more.
    int ShowCursor(BOOL show);
    HWND SetCapture(HWND window);
    BOOL ReleaseCapture();
    HWND GetCapture();
    // Confines the cursor to a rectangle in screen pixels; null frees it.
    BOOL ClipCursor(const RECT* rect);
    // The confining rectangle, or the whole screen when the cursor is free.
    BOOL GetClipCursor(RECT* rect);
    // Accepted drops arrive as WM_DROPFILES with no file list (nothing here reads them).
    void DragAcceptFiles(HWND window, BOOL accept);

    // Loads an icon file (.ico, entries stored as PNG or bitmap) scaled to width x height pixels.
    // Only IMAGE_ICON with LR_LOADFROMFILE; null when the file cannot be read or is malformed.
    HANDLE LoadImageW(HINSTANCE instance, const wchar_t* name, UINT type, int width, int height, UINT flags);
    BOOL DestroyIcon(HICON icon);
    // Size in pixels and RGBA pixels (rows top to bottom) of a loaded icon.
    BOOL GetIconImage(HICON icon, int* width, int* height, std::vector<std::uint8_t>* rgba = nullptr);

    // Shows a dialog where someone can answer it; writes "caption: text" to standard error
    // instead when no display is reachable or BREVITANE_HEADLESS=1 is set, so it never blocks a
    // run that nobody watches.
    int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

    // --- messages ---

    // Takes the next message of the thread's queue without waiting; false when there is none.
    // WM_QUIT comes once the other messages are gone, WM_PAINT only when nothing else is queued.
    BOOL PeekMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
    // Character messages are not produced: nothing reads them.
    BOOL TranslateMessage(const MSG* message);
    LRESULT DispatchMessageW(const MSG* message);
    BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void PostQuitMessage(int exitCode);
    // Alt+F4 closes the window; Alt or F10 asks for the keyboard menu (WM_SYSCOMMAND SC_KEYMENU),
    // whose default handling is an empty menu loop (WM_ENTERMENULOOP, WM_EXITMENULOOP).
    LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}
