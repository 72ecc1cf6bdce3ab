/*
 * Feeds made-up input through SDL's event queue, so that it reaches the window by the same message
 * path as real input. The Post functions only queue an event; nothing is delivered until
 * PumpMessages or SettleMessages runs. A MessageLog placed over the window procedure records each
 * message and passes it on. Events start zeroed, so fields not set here, such as the window id,
 * stay 0.
 */
#include "Support/SyntheticInput.h"

#include <SDL.h>

#include <algorithm>

namespace TestSupport
{
    namespace
    {
        // The window procedure is a static function without an object, so it finds the log through
        // this pointer. There is room for one log, so two must not be alive together.
        MessageLog* g_log = nullptr;

        void Push(SDL_Event& event)
        {
            event.common.timestamp = SDL_GetTicks();
            // SDL copies the event into its queue, so the callers' local events may end at once.
            SDL_PushEvent(&event);
        }
    }

    void PostKey(SDL_Scancode key, bool down, bool repeat)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = key;
        // The key symbol follows the current keyboard layout, while the scancode names the
        // physical key.
        event.key.keysym.sym = SDL_GetKeyFromScancode(key);
        Push(event);
    }

    void PostKeyDown(SDL_Scancode key) { PostKey(key, true, false); }
    void PostKeyRepeat(SDL_Scancode key) { PostKey(key, true, true); }
    void PostKeyUp(SDL_Scancode key) { PostKey(key, false, false); }

    void PostMouseMove(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        // Only the absolute position is set; the relative motion stays zero.
        event.motion.x = x;
        event.motion.y = y;
        Push(event);
    }

    void PostMouseButton(int button, bool down, int x, int y)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = static_cast<Uint8>(button);
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        // Two quick presses are still each posted as a single click.
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        Push(event);
    }

    void PostMouseWheel(int notches, int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = notches;
        // Both wheel fields carry the same amount, so readers of either one agree.
        event.wheel.preciseY = static_cast<float>(notches);
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        event.wheel.mouseX = x;
        event.wheel.mouseY = y;
        Push(event);
    }

    void PostFocus(bool gained)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        Push(event);
    }

    void PostWindowClose()
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        Push(event);
    }

    void PostFileDrop(const char* path)
    {
        SDL_Event event{};
        event.type = SDL_DROPFILE;
        // The string must come from SDL's allocator because it is released with SDL_free. The copy
        // also lets the caller's path end before the pump runs.
        event.drop.file = SDL_strdup(path); // the pump frees it
        Push(event);
    }

    PumpResult PumpMessages()
    {
        PumpResult result;
        Platform::MSG message;
        // Runs until the queue is empty, so messages posted by handlers during dispatch are
        // handled in the same call.
        while (Platform::PeekMessageW(&message, nullptr, 0, 0, Platform::PM_REMOVE))
        {
            if (message.message == Platform::WM_QUIT)
            {
                // A quit message does not stop the loop: it is dispatched and counted too, and if
                // several arrive the last exit code stays.
                result.quit = true;
                result.exitCode = static_cast<int>(message.wParam);
            }
            Platform::TranslateMessage(&message);
            Platform::DispatchMessageW(&message);
            ++result.dispatched;
        }
        return result;
    }

    void SettleMessages(int milliseconds)
    {
        const Uint32 start = SDL_GetTicks();
        // Unsigned subtraction stays right when the tick counter wraps: a start of 0xFFFFFFFE and
        // a current value of 3 give 5.
        while (SDL_GetTicks() - start < static_cast<Uint32>(milliseconds))
        {
            PumpMessages();
            SDL_Delay(5);
        }
        // Picks up what arrived during the last delay, and gives one pump even for 0 milliseconds.
        PumpMessages();
    }

    MessageLog::MessageLog(Platform::HWND window) : _window(window)
    {
        // Set before the procedure is installed, since the procedure returns 0 without recording
        // or forwarding while this is null.
        g_log = this;
        _previous = reinterpret_cast<Platform::WNDPROC>(Platform::SetWindowLongPtrW(
            window, Platform::GWLP_WNDPROC, reinterpret_cast<Platform::LONG_PTR>(&MessageLog::Procedure)));
    }

    MessageLog::~MessageLog()
    {
        // A test may have destroyed the window already, and then there is no procedure to put
        // back.
        if (Platform::IsWindow(_window))
            Platform::SetWindowLongPtrW(_window, Platform::GWLP_WNDPROC, reinterpret_cast<Platform::LONG_PTR>(_previous));
        g_log = nullptr;
    }

    Platform::LRESULT MessageLog::Procedure(Platform::HWND window, Platform::UINT message, Platform::WPARAM wParam,
                                            Platform::LPARAM lParam)
    {
        if (g_log == nullptr)
            return 0;
        // Recorded before forwarding, so a message sent from inside a handler comes after the one
        // that caused it.
        g_log->_entries.push_back(Entry{message, wParam, lParam});
        return Platform::CallWindowProcW(g_log->_previous, window, message, wParam, lParam);
    }

    std::vector<Platform::UINT> MessageLog::Messages() const
    {
        std::vector<Platform::UINT> ids;
        for (const Entry& entry : _entries)
            ids.push_back(entry.message);
        return ids;
    }

    bool MessageLog::Saw(Platform::UINT message) const
    {
        return Find(message) != nullptr;
    }

    // Gives the first match, or null. The pointer leads into the growing entry vector, so it must
    // not be kept across further messages.
    const MessageLog::Entry* MessageLog::Find(Platform::UINT message) const
    {
        auto found = std::find_if(_entries.begin(), _entries.end(),
                                  [message](const Entry& entry) { return entry.message == message; });
        return found != _entries.end() ? &*found : nullptr;
    }
}
