#pragma once
// Shared state of the platform sources. Only files in this folder include it (it pulls in SDL).

#include "Platform/Win32Types.h"

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace Platform
{
    struct ModuleObject
    {
        int unused = 0;
    };

    struct BrushObject
    {
        COLORREF color = 0;
    };

    struct CursorObject
    {
        int id = 0;
    };

    struct IconObject
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels; // RGBA, 4 bytes a pixel, rows top to bottom
    };

    struct DeviceContextObject
    {
        WindowObject* window = nullptr; // null for the screen's device context
    };

    struct WindowClassRecord
    {
        std::wstring name;
        UINT style = 0;
        WNDPROC proc = nullptr;
        HINSTANCE instance = nullptr;
        HICON icon = nullptr;
        HCURSOR cursor = nullptr;
        HBRUSH background = nullptr; // owned by the class from registration on
    };

    struct WindowObject
    {
        SDL_Window* sdl = nullptr;
        std::uint32_t sdlId = 0;
        WNDPROC proc = nullptr;
        std::wstring className;
        DWORD style = 0;
        DWORD exStyle = 0;
        DeviceContextObject* dc = nullptr;
        int pixelFormat = 0;
        bool needsPaint = false;
        bool eraseOnPaint = false;
        bool acceptsFiles = false;
        bool destroyStarted = false; // WM_DESTROY is on its way; the window still answers
        bool destroying = false;     // gone for every caller
        HICON bigIcon = nullptr;   // not owned
        HICON smallIcon = nullptr; // not owned
    };

    // Keyboard and mouse state as the message translation has seen it (main thread only).
    struct InputTracking
    {
        bool keyDown[256] = {};
        WPARAM mouseButtons = 0; // MK_* button flags
        POINT lastClient;        // last pointer position in client pixels
    };

    struct PlatformState
    {
        std::vector<std::unique_ptr<WindowClassRecord>> classes;
        std::vector<std::unique_ptr<WindowObject>> windows; // creation order
        std::unordered_set<const void*> liveDeviceContexts;
        std::vector<std::unique_ptr<DeviceContextObject>> deviceContexts;
        std::vector<std::unique_ptr<BrushObject>> brushes;
        std::vector<std::unique_ptr<IconObject>> icons;
        DeviceContextObject screenDc;

        std::mutex queueMutex; // PostMessageW may come from any thread
        std::deque<MSG> queue;
        bool quitPosted = false;
        int quitCode = 0;

        InputTracking input;
        HWND capture = nullptr;
        bool clipActive = false;
        RECT clipRect;
        int cursorCount = 0; // shown while at least 0
        std::thread::id eventThread;
        bool atExitRegistered = false;
    };

    PlatformState& State();

    // Starts the SDL subsystems on first use; false (with the error text set) when they cannot start.
    bool EnsureVideo();
    bool EnsureEvents();
    bool EnsureGameControllers();
    bool IsEventThread();

    void SetLastErrorText(const std::string& text);

    WindowObject* FindLiveWindow(HWND window);
    WindowObject* FindWindowBySdlId(std::uint32_t id);
    // The window that receives input without a window id: the newest live window.
    WindowObject* ActiveWindow();
    DeviceContextObject* FindLiveDeviceContext(HDC dc);

    // Turns every pending SDL event into queued messages (event thread only).
    void TranslatePendingEvents();
    // Virtual-key code of an SDL key, 0 when the key has none.
    BYTE VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);
    void ApplyCursorVisibility();
    void ApplyWindowIcon(WindowObject& window);
    void RemoveQueuedMessages(HWND window);

    // Teardown of the parts kept in their own sources.
    void ShutdownGLContexts();
    // Contexts made for a window that is being destroyed can no longer be made current.
    void DetachGLContextsFromWindow(WindowObject* window);
    void ShutdownControllers();
}
