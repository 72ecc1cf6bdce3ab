#pragma once
// Posts keyboard, mouse, focus, close and drop events through SDL, as the display would, so
// that they travel the platform's message pump to the window procedure. Events carry no
// window id: the platform gives them to the newest window. The display must be up
// (Platform::IsDisplayAvailable).

#include "Platform/Window.h"

#include <SDL_scancode.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace TestSupport
{
    // Keys by position; the platform reports them as virtual-key codes.
    void PostKey(SDL_Scancode key, bool down, bool repeat = false);
    void PostKeyDown(SDL_Scancode key);
    void PostKeyRepeat(SDL_Scancode key);
    void PostKeyUp(SDL_Scancode key);

    // Client pixels. button: 1 left, 2 middle, 3 right, 4 and 5 the extra buttons.
    void PostMouseMove(int x, int y);
    void PostMouseButton(int button, bool down, int x, int y);
    // Whole notches, positive away from the user, with the pointer at (x, y) client pixels.
    void PostMouseWheel(int notches, int x, int y);

    void PostFocus(bool gained);
    // The window manager's close request.
    void PostWindowClose();
    void PostFileDrop(const char* path);

    struct PumpResult
    {
        bool quit = false;     // a WM_QUIT came out of the queue
        int exitCode = 0;      // its wParam
        int dispatched = 0;    // messages dispatched
    };

    // The frame loop's pump: takes every queued message, translates and dispatches it.
    PumpResult PumpMessages();
    // Pumps for a while so that the display's own events (showing, focus, pointer) are gone.
    void SettleMessages(int milliseconds = 200);

    // Records every message sent to a window by putting itself in front of its procedure.
    // One at a time.
    class MessageLog
    {
    public:
        struct Entry
        {
            Platform::UINT message;
            Platform::WPARAM wParam;
            Platform::LPARAM lParam;
        };

        explicit MessageLog(Platform::HWND window);
        ~MessageLog();
        MessageLog(const MessageLog&) = delete;
        MessageLog& operator=(const MessageLog&) = delete;

        const std::vector<Entry>& Entries() const { return _entries; }
        std::vector<Platform::UINT> Messages() const;
        bool Saw(Platform::UINT message) const;
        // The first entry of that message, or null.
        const Entry* Find(Platform::UINT message) const;
        void Clear() { _entries.clear(); }

    private:
        static Platform::LRESULT Procedure(Platform::HWND, Platform::UINT, Platform::WPARAM, Platform::LPARAM);

        Platform::HWND _window;
        Platform::WNDPROC _previous;
        std::vector<Entry> _entries;
    };
}
