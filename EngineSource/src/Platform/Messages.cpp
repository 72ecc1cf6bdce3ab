// The message queue: SDL events become window messages, posted messages wait in order,
// and the default window procedure answers what the window's own leaves alone.

#include "Platform/PlatformInternal.h"
#include "Platform/Window.h"

#include <algorithm>

namespace Platform
{
    namespace
    {
        // Adds the window's origin to the last client position an event reported, so it follows
        // the events already translated, not the live pointer. With no active window the client
        // position is returned as it is.
        POINT CursorScreenPosition()
        {
            PlatformState& state = State();
            POINT point = state.input.lastClient;
            if (WindowObject* window = ActiveWindow())
            {
                int x = 0, y = 0;
                SDL_GetWindowPosition(window->sdl, &x, &y);
                point.x += x;
                point.y += y;
            }
            return point;
        }

        // The single way into the queue, for translated events and for PostMessageW alike. It may
        // run on any thread, so the entry is completed first and the lock is held only for the
        // append.
        void Enqueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
        {
            MSG entry;
            entry.hwnd = window;
            entry.message = message;
            entry.wParam = wParam;
            entry.lParam = lParam;
            // SDL_WasInit(0) reports whichever subsystems are running; with none the time stamp is
            // 0.
            entry.time = SDL_WasInit(0) ? SDL_GetTicks() : 0;
            // The pointer is known to the thread that pumps the display's events.
            if (IsEventThread())
                entry.pt = CursorScreenPosition();
            PlatformState& state = State();
            std::lock_guard<std::mutex> lock(state.queueMutex);
            state.queue.push_back(entry);
        }

        // The result can be null, for instance for an event whose window is already gone, and each
        // caller then drops the event.
        WindowObject* EventWindow(std::uint32_t windowId)
        {
            // Events pushed without a window id go to the newest window, as keyboard input
            // goes to the window that has the focus.
            return windowId == 0 ? ActiveWindow() : FindWindowBySdlId(windowId);
        }

        // Builds the button and modifier flags from tracked state, so a handler must record its
        // own press or release before calling this.
        WPARAM MouseKeyFlags()
        {
            const InputTracking& input = State().input;
            WPARAM flags = input.mouseButtons;
            if (input.keyDown[VK_SHIFT])
                flags |= MK_SHIFT;
            if (input.keyDown[VK_CONTROL])
                flags |= MK_CONTROL;
            return flags;
        }

        // Turns one SDL key event into a key message. The tracked key table is read for the
        // previous state, then updated, then read again for the modifiers; that order decides the
        // flags.
        void TranslateKey(const SDL_KeyboardEvent& event)
        {
            WindowObject* window = EventWindow(event.windowID);
            if (window == nullptr)
                return;
            // Zero means the key has no virtual key code; it is dropped without touching the key
            // table.
            const BYTE key = VirtualKeyFromSdl(event.keysym.sym, event.keysym.scancode);
            if (key == 0)
                return;
            InputTracking& input = State().input;
            const bool down = event.type == SDL_KEYDOWN;
            // Taken before the table is overwritten. SDL's repeat flag also counts, so a key
            // already held when tracking began is still reported as a repeat.
            const bool wasDown = input.keyDown[key] || (down && event.repeat != 0);
            // Updating before the modifiers are read makes Alt's own press count as Alt down, so
            // it is sent as WM_SYSKEYDOWN.
            input.keyDown[key] = down;

            const bool alt = input.keyDown[VK_MENU];
            const bool ctrl = input.keyDown[VK_CONTROL];
            // Alt combinations and F10 are system keys; with Ctrl also down (AltGr) they are not.
            // Alt's own release is a system key too, but Alt is no longer down in it.
            const bool system = !ctrl && (alt || key == VK_F10 || (key == VK_MENU && !down));

            // Built up from here: a first press without Alt stays 1, a held key adds the
            // previous-state bit, and a release has both the previous-state and the transition
            // bit.
            LPARAM lParam = 1; // repeat count
            if (alt)
                lParam |= KF_CONTEXT_BIT;
            if (wasDown || !down)
                lParam |= KF_PREVIOUS_BIT;
            if (!down)
                lParam |= KF_TRANSITION_BIT;
            // Alt+F4 shows the path: Alt is in the table, so F4 is posted as WM_SYSKEYDOWN with
            // the context bit, and DefWindowProcW turns that into a close.
            UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
            Enqueue(window, message, key, lParam);
        }

        void TranslateMouseButton(const SDL_MouseButtonEvent& event)
        {
            // SDL also makes mouse events out of touches under this id; they are ignored, here and
            // in the motion and wheel handlers.
            if (event.which == SDL_TOUCH_MOUSEID)
                return;
            WindowObject* window = EventWindow(event.windowID);
            if (window == nullptr)
                return;
            InputTracking& input = State().input;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            WPARAM flag = 0;
            UINT message = 0;
            WORD extraButton = 0;
            switch (event.button)
            {
            case SDL_BUTTON_LEFT:
                flag = MK_LBUTTON, message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
                break;
            case SDL_BUTTON_RIGHT:
                flag = MK_RBUTTON, message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
                break;
            case SDL_BUTTON_MIDDLE:
                flag = MK_MBUTTON, message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
                break;
            // Both side buttons share one pair of messages; extraButton, placed in the high word
            // of wParam, tells them apart.
            case SDL_BUTTON_X1:
                flag = MK_XBUTTON1, message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP, extraButton = XBUTTON1;
                break;
            case SDL_BUTTON_X2:
                flag = MK_XBUTTON2, message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP, extraButton = XBUTTON2;
                break;
            default:
                // Leaves before any state changes, so an unknown button affects neither
                // mouseButtons nor lastClient.
                return;
            }
            // Done before MouseKeyFlags is called below, so a press includes its own button and a
            // release no longer does. Pressing right while left is held gives MK_LBUTTON and
            // MK_RBUTTON together.
            if (down)
                input.mouseButtons |= flag;
            else
                input.mouseButtons &= ~flag;
            // Set before Enqueue, which derives the message's screen position from it.
            input.lastClient = POINT{event.x, event.y};
            // The class asks for no double-clicks, so every press is a plain button-down.
            Enqueue(window, message, MAKEWPARAM(static_cast<int>(MouseKeyFlags()), extraButton),
                    MAKELPARAM(event.x, event.y));
        }

        void TranslateMouseMotion(const SDL_MouseMotionEvent& event)
        {
            if (event.which == SDL_TOUCH_MOUSEID)
                return;
            WindowObject* window = EventWindow(event.windowID);
            if (window == nullptr)
                return;
            // Recorded before the message is queued, so its screen position matches this event and
            // not the previous one.
            State().input.lastClient = POINT{event.x, event.y};
            Enqueue(window, WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(event.x, event.y));
        }

        void TranslateMouseWheel(const SDL_MouseWheelEvent& event)
        {
            if (event.which == SDL_TOUCH_MOUSEID)
                return;
            WindowObject* window = EventWindow(event.windowID);
            if (window == nullptr)
                return;
            int notches = event.y;
            // A flipped wheel reports the opposite sign; negating it gives the same direction for
            // the same meaning on each setting.
            if (event.direction == SDL_MOUSEWHEEL_FLIPPED)
                notches = -notches;
            if (notches == 0)
                return; // sideways scrolling has no message here
            State().input.lastClient = POINT{event.mouseX, event.mouseY};
            // The wheel message carries screen coordinates.
            int x = 0, y = 0;
            // Unlike the button and motion messages, which keep client coordinates, this one needs
            // the window's origin added: client x 10 in a window at 200 becomes 210.
            SDL_GetWindowPosition(window->sdl, &x, &y);
            Enqueue(window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeyFlags()), notches * WHEEL_DELTA),
                    MAKELPARAM(event.mouseX + x, event.mouseY + y));
        }

        // Only records or queues what happened. The window's procedure runs later, when the
        // message is fetched and dispatched.
        void TranslateWindowEvent(const SDL_WindowEvent& event)
        {
            WindowObject* window = EventWindow(event.windowID);
            if (window == nullptr)
                return;
            switch (event.event)
            {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                Enqueue(window, WM_SETFOCUS, 0, 0);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                Enqueue(window, WM_KILLFOCUS, 0, 0);
                break;
            // SDL sends this for changes made by the program as well as by the user. The separate
            // resized event falls to the default case, so one change does not yield two WM_SIZE
            // messages.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                Enqueue(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(event.data1, event.data2));
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                Enqueue(window, WM_SIZE, SIZE_MINIMIZED, 0);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                // Only a flag, so several exposures before the next paint merge into a single
                // WM_PAINT, which PeekMessageW makes from it.
                window->needsPaint = true;
                break;
            // Closing is a request: the window's procedure sees WM_CLOSE first, and the window is
            // destroyed only if that message reaches DefWindowProcW or the procedure does it
            // itself.
            case SDL_WINDOWEVENT_CLOSE:
                Enqueue(window, WM_CLOSE, 0, 0);
                break;
            default:
                break;
            }
        }

        void TranslateEvent(SDL_Event& event)
        {
            switch (event.type)
            {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                TranslateKey(event.key);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                TranslateMouseButton(event.button);
                break;
            case SDL_MOUSEMOTION:
                TranslateMouseMotion(event.motion);
                break;
            case SDL_MOUSEWHEEL:
                TranslateMouseWheel(event.wheel);
                break;
            case SDL_WINDOWEVENT:
                TranslateWindowEvent(event.window);
                break;
            case SDL_QUIT:
                // A termination request (a signal, the session ending) closes the window.
                if (WindowObject* window = ActiveWindow())
                    Enqueue(window, WM_CLOSE, 0, 0);
                break;
            // Dropped text produces no message but still comes through here, because its string
            // has to be released like a file name.
            case SDL_DROPFILE:
            case SDL_DROPTEXT:
            {
                WindowObject* window = EventWindow(event.drop.windowID);
                if (event.type == SDL_DROPFILE && window != nullptr && window->acceptsFiles)
                    Enqueue(window, WM_DROPFILES, 0, 0);
                // SDL hands the string over to the receiver of the event, so it is freed whether
                // or not a message was queued.
                SDL_free(event.drop.file);
                break;
            }
            default:
                break;
            }
        }

        // A null window accepts any target, and two zero filters accept any message. Otherwise the
        // range includes both ends, so equal bounds select exactly one message.
        bool Matches(HWND target, UINT id, HWND window, UINT filterMin, UINT filterMax)
        {
            if (window != nullptr && target != window)
                return false;
            if (filterMin == 0 && filterMax == 0)
                return true;
            return id >= filterMin && id <= filterMax;
        }
    }

    // Empties SDL's event queue into the message queue. Off the event thread it does nothing,
    // which also keeps the tracked input state in use by that one thread without a lock.
    void TranslatePendingEvents()
    {
        if (SDL_WasInit(SDL_INIT_EVENTS) == 0 || !IsEventThread())
            return;
        SDL_Event event;
        // Each translated event takes queueMutex inside Enqueue, so this must not be called with
        // that mutex held: std::mutex cannot be locked twice by one thread.
        while (SDL_PollEvent(&event))
            TranslateEvent(event);
    }

    // Drops what is queued for one handle, so no later fetch returns a message for it. Messages
    // for other windows keep their order.
    void RemoveQueuedMessages(HWND window)
    {
        PlatformState& state = State();
        std::lock_guard<std::mutex> lock(state.queueMutex);
        state.queue.erase(std::remove_if(state.queue.begin(), state.queue.end(),
                                         [window](const MSG& message) { return message.hwnd == window; }),
                          state.queue.end());
    }

    // Looks in three places in turn: the queue, the pending quit, and windows that need painting.
    // Input and posted messages therefore come before WM_PAINT. It never waits, and returns FALSE
    // if nothing matches.
    BOOL PeekMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
    {
        if (message == nullptr)
            return FALSE;
        // Runs before the lock is taken, since translating events locks the same mutex.
        TranslatePendingEvents();
        PlatformState& state = State();
        {
            std::lock_guard<std::mutex> lock(state.queueMutex);
            for (auto it = state.queue.begin(); it != state.queue.end(); ++it)
            {
                // A message that does not match is passed over and keeps its place for a later
                // call with a wider filter.
                if (!Matches(it->hwnd, it->message, window, filterMin, filterMax))
                    continue;
                *message = *it;
                // Erasing invalidates the iterator, which is harmless only because the function
                // returns at once. Without PM_REMOVE the next call finds the same message again.
                if (removeFlags & PM_REMOVE)
                    state.queue.erase(it);
                return TRUE;
            }
            // The quit message belongs to no window and waits until the queue is empty.
            if (state.quitPosted && window == nullptr && Matches(nullptr, WM_QUIT, nullptr, filterMin, filterMax))
            {
                *message = MSG{};
                message->message = WM_QUIT;
                message->wParam = static_cast<WPARAM>(state.quitCode);
                // A peek without PM_REMOVE leaves the quit pending, so it can be seen again;
                // removing it delivers it once.
                if (removeFlags & PM_REMOVE)
                    state.quitPosted = false;
                return TRUE;
            }
        }
        // WM_PAINT is made on demand and stays until the window is validated.
        for (auto& candidate : state.windows)
        {
            // The flag is not cleared here, even with PM_REMOVE, so the same window is offered
            // again until something else clears it. A window being destroyed gets no more paints.
            if (candidate->needsPaint && !candidate->destroying &&
                Matches(candidate.get(), WM_PAINT, window, filterMin, filterMax))
            {
                *message = MSG{};
                message->hwnd = candidate.get();
                message->message = WM_PAINT;
                return TRUE;
            }
        }
        return FALSE;
    }

    // Makes no character messages from key messages; FALSE tells the caller that nothing was
    // translated.
    BOOL TranslateMessage(const MSG* message)
    {
        (void)message;
        return FALSE;
    }

    // A message without a window, such as WM_QUIT, has no procedure to go to and yields 0.
    LRESULT DispatchMessageW(const MSG* message)
    {
        if (message == nullptr || message->hwnd == nullptr)
            return 0;
        return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
    }

    // A null window is allowed and queues a message that belongs to no window. Any other handle
    // must be live at this moment, or the post is refused.
    BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (window != nullptr && FindLiveWindow(window) == nullptr)
            return FALSE;
        Enqueue(window, message, wParam, lParam);
        return TRUE;
    }

    // Calls the procedure directly on the calling thread, ahead of anything queued. No lock is
    // held here, so the procedure is free to post, send or peek in turn.
    LRESULT SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
    {
        WindowObject* window = FindLiveWindow(handle);
        if (window == nullptr)
            return 0;
        // The procedure may destroy the window: nothing of it is touched after the call.
        return window->proc(handle, message, wParam, lParam);
    }

    // Sets a flag instead of adding to the queue, which lets messages already waiting go first. A
    // second call before delivery replaces the exit code.
    void PostQuitMessage(int exitCode)
    {
        PlatformState& state = State();
        std::lock_guard<std::mutex> lock(state.queueMutex);
        state.quitPosted = true;
        state.quitCode = exitCode;
    }

    // Calls the given procedure instead of the window's own, as code that replaced a procedure
    // does to reach the earlier one. The handle is passed on without a check that it is live.
    LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (procedure == nullptr)
            return 0;
        return procedure(window, message, wParam, lParam);
    }

    // Several cases send a further message instead of acting themselves, so the window's own
    // procedure can step in at each stage. Alt+F4 runs from WM_SYSKEYDOWN through WM_SYSCOMMAND
    // and WM_CLOSE to DestroyWindow.
    LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
    {
        WindowObject* window = FindLiveWindow(handle);
        if (window == nullptr)
            return 0;
        switch (message)
        {
        case WM_CLOSE:
            // The window object may be gone after this call, so the case returns without using it
            // again.
            DestroyWindow(handle);
            return 0;
        case WM_PAINT:
        {
            PAINTSTRUCT paint;
            // As on Windows, an empty begin and end pair stands for a paint with nothing to draw.
            // Simply returning would leave needsPaint set, and PeekMessageW would offer WM_PAINT
            // again.
            BeginPaint(handle, &paint);
            EndPaint(handle, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1; // nothing is drawn behind the OpenGL frame
        case WM_SYSKEYDOWN:
        {
            // The previous-state bit is clear only on the first press, so auto-repeat of a held
            // key can be told apart.
            const bool firstPress = (lParam & KF_PREVIOUS_BIT) == 0;
            if (wParam == VK_F4 && (lParam & KF_CONTEXT_BIT))
                return SendMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            // Limited to the first press so that holding Alt or F10 does not run the menu loop
            // again on every repeat.
            if (firstPress && (wParam == VK_MENU || wParam == VK_F10))
                return SendMessageW(handle, WM_SYSCOMMAND, SC_KEYMENU, 0);
            return 0;
        }
        case WM_SYSCOMMAND:
            // Windows reserves the low four bits of the command for itself, so they are masked
            // off: 0xF061 is treated as 0xF060, which is SC_CLOSE.
            switch (wParam & 0xFFF0)
            {
            case SC_CLOSE:
                return SendMessageW(handle, WM_CLOSE, 0, 0);
            case SC_KEYMENU:
                // There is no system menu here: the loop opens and closes at once.
                SendMessageW(handle, WM_ENTERMENULOOP, FALSE, 0);
                // Always follows the enter message, so a procedure that pauses on entering can
                // resume. If the window was destroyed in between, SendMessageW finds no live
                // window and returns 0.
                SendMessageW(handle, WM_EXITMENULOOP, FALSE, 0);
                return 0;
            default:
                return 0;
            }
        case WM_SETICON:
        {
            HICON icon = reinterpret_cast<HICON>(lParam);
            // A reference, so the assignment below changes the window's own field. Any wParam
            // other than ICON_BIG selects the small icon.
            HICON& slot = wParam == ICON_BIG ? window->bigIcon : window->smallIcon;
            HICON previous = slot;
            slot = icon;
            // Called after the slot is stored, so the window it receives already holds the new
            // icon.
            ApplyWindowIcon(*window);
            // The replaced icon is handed back, not destroyed: it stays in the icon list until
            // someone calls DestroyIcon.
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_GETICON:
            return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? window->bigIcon : window->smallIcon);
        default:
            return 0;
        }
    }
}
