// Window classes, windows, painting, device contexts, metrics, cursor, capture and clipping.

#include "Platform/PlatformInternal.h"
#include "Platform/Window.h"

#include <algorithm>

namespace Platform
{
    namespace
    {
        // Implements Win32-shaped window calls on top of SDL. An HWND is the address of a
        // WindowObject held in the shared State(), next to the window classes, device contexts,
        // brushes, capture, cursor count and clip rectangle. A class must be registered before
        // CreateWindowExW can copy its procedure and pair an SDL window with a device context.
        // Later calls look the handle up in the window list, then change the SDL window or its
        // stored flags. Painting runs on two flags that InvalidateRect sets, UpdateWindow reads,
        // and BeginPaint or ValidateRect clears. DestroyWindow takes the pieces apart in a fixed
        // order.
        ModuleObject g_programModule;
        CursorObject g_arrowCursor{32512};

        // Default size when the caller leaves it to the system.
        constexpr int DEFAULT_WINDOW_WIDTH = 640;
        // Width and height fall back separately: a request of 800 by 0 gives 800 by 480.
        constexpr int DEFAULT_WINDOW_HEIGHT = 480;

        // Returns a borrowed pointer to the record the class table owns. It stays valid while the
        // table grows, but not after UnregisterClassW erases the class.
        WindowClassRecord* FindClass(const wchar_t* name)
        {
            if (name == nullptr)
                return nullptr;
            for (auto& record : State().classes)
            {
                if (record->name == name)
                    return record.get();
            }
            return nullptr;
        }

        // The one pixel format windows are made with; the GL context inherits it.
        void SetWindowPixelFormatAttributes()
        {
            // SDL keeps these attributes as global state and reads them inside SDL_CreateWindow,
            // so setting them after the window exists would not change its format. The sizes are
            // minimums, so the driver may give more.
            SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        }

        // Brings the SDL frame in line with the stored style. A sizing border alone also counts as
        // a frame, the same rule CreateWindowExW uses for its borderless flag.
        void ApplyFrameStyle(WindowObject& window)
        {
            const bool bordered = (window.style & WS_CAPTION) != 0 || (window.style & WS_THICKFRAME) != 0;
            SDL_SetWindowBordered(window.sdl, bordered ? SDL_TRUE : SDL_FALSE);
            SDL_SetWindowResizable(window.sdl, (window.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
        }

        void ApplyClip()
        {
            // The clip rectangle is stored in screen pixels, but SDL wants it relative to each
            // window, so the result depends on where the window is now and must be worked out
            // again after a move.
            PlatformState& state = State();
            for (auto& window : state.windows)
            {
                if (!state.clipActive)
                {
                    // A null rectangle lifts the limit that an earlier call may have set on this
                    // window.
                    SDL_SetWindowMouseRect(window->sdl, nullptr);
                    continue;
                }
                int x = 0, y = 0;
                SDL_GetWindowPosition(window->sdl, &x, &y);
                // With a window at (100, 50), a clip from (300, 200) to (700, 500) becomes x 200,
                // y 150, width 400, height 300.
                const SDL_Rect rect{state.clipRect.left - x, state.clipRect.top - y,
                                    state.clipRect.right - state.clipRect.left,
                                    state.clipRect.bottom - state.clipRect.top};
                SDL_SetWindowMouseRect(window->sdl, &rect);
            }
        }
    }

    // Checks a handle by comparing addresses with the window list, without reading through the
    // handle itself. A window whose destruction has passed WM_DESTROY no longer counts, so calls
    // made during the teardown treat it as gone.
    WindowObject* FindLiveWindow(HWND window)
    {
        if (window == nullptr)
            return nullptr;
        for (auto& candidate : State().windows)
        {
            if (candidate.get() == window && !candidate->destroying)
                return candidate.get();
        }
        return nullptr;
    }

    // Maps the window id that SDL puts in its events back to a window, under the same liveness
    // rule as FindLiveWindow.
    WindowObject* FindWindowBySdlId(std::uint32_t id)
    {
        for (auto& candidate : State().windows)
        {
            if (candidate->sdlId == id && !candidate->destroying)
                return candidate.get();
        }
        return nullptr;
    }

    // New windows are appended to the list, so walking it backwards finds the most recently
    // created live one. Keyboard focus plays no part in the choice.
    WindowObject* ActiveWindow()
    {
        auto& windows = State().windows;
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        {
            if (!(*it)->destroying)
                return it->get();
        }
        return nullptr;
    }

    DeviceContextObject* FindLiveDeviceContext(HDC dc)
    {
        // The screen's context is a member of the state and is not in the live set, so it needs
        // its own test. Other pointers are looked up by address and not read through.
        PlatformState& state = State();
        if (dc == &state.screenDc)
            return dc;
        return state.liveDeviceContexts.count(dc) ? dc : nullptr;
    }

    void ApplyCursorVisibility()
    {
        // The count can change before video is started. It is then only remembered, and
        // CreateWindowExW calls this again once SDL is running.
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_ShowCursor(State().cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }

    void ApplyWindowIcon(WindowObject& window)
    {
        // SDL takes one image per window: the large icon, else the small one.
        const IconObject* icon = window.bigIcon != nullptr ? window.bigIcon : window.smallIcon;
        // Without pixels there is nothing to hand over, and the window keeps the icon it has.
        if (icon == nullptr || icon->pixels.empty())
            return;
        // The surface borrows the icon's pixels instead of copying them, so they must stay in
        // place until it is freed. Rows are packed: a 32 pixel wide icon has a pitch of 128 bytes.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(icon->pixels.data()), icon->width, icon->height, 32,
            icon->width * 4, SDL_PIXELFORMAT_RGBA32);
        if (surface == nullptr)
            return;
        SDL_SetWindowIcon(window.sdl, surface); // copies the pixels
        SDL_FreeSurface(surface);
    }

    HINSTANCE GetModuleHandleW(const wchar_t* moduleName)
    {
        // The handle is just the address of a static object. A named module is not looked up and
        // gives null.
        return moduleName == nullptr ? &g_programModule : nullptr;
    }

    // Copies the fields into a record owned by the state, so the caller's WNDCLASSW may go away
    // afterwards. Both failures leave the table unchanged and set the error text.
    ATOM RegisterClassW(const WNDCLASSW* windowClass)
    {
        if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
            windowClass->lpszClassName[0] == L'\0' || windowClass->lpfnWndProc == nullptr)
        {
            SetLastErrorText("RegisterClassW: a class needs a name and a window procedure");
            return 0;
        }
        // Names must be unique because FindClass stops at the first match, so a second record with
        // the same name could not be reached.
        if (FindClass(windowClass->lpszClassName) != nullptr)
        {
            SetLastErrorText("RegisterClassW: the class already exists");
            return 0;
        }
        auto record = std::make_unique<WindowClassRecord>();
        record->name = windowClass->lpszClassName;
        record->style = windowClass->style;
        record->proc = windowClass->lpfnWndProc;
        record->instance = windowClass->hInstance;
        record->icon = windowClass->hIcon;
        record->cursor = windowClass->hCursor;
        record->background = windowClass->hbrBackground;
        State().classes.push_back(std::move(record));
        // The size is read after the push, so the first class yields 0xC001 and the result differs
        // from the 0 that means failure. Lookups here go by name, not by this number.
        return static_cast<ATOM>(0xC000 + State().classes.size());
    }

    BOOL UnregisterClassW(const wchar_t* className, HINSTANCE instance)
    {
        (void)instance;
        auto& classes = State().classes;
        WindowClassRecord* record = FindClass(className);
        if (record == nullptr)
            return FALSE;
        // Windows refer to their class by name, so the class has to stay while one of them is in
        // the list. The error leaves both the class and its brush untouched.
        for (auto& window : State().windows)
        {
            if (window->className == record->name)
            {
                SetLastErrorText("UnregisterClassW: windows of the class still exist");
                return FALSE;
            }
        }
        // The class owns its background brush.
        DeleteObject(record->background);
        // The record is freed here, so its name and brush have to be used before this step.
        classes.erase(std::remove_if(classes.begin(), classes.end(),
                                     [record](const auto& item) { return item.get() == record; }),
                      classes.end());
        return TRUE;
    }

    // Builds the SDL window first and the bookkeeping after it, so the early failures return null
    // with no half-made window in the state.
    HWND CreateWindowExW(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                         int x, int y, int width, int height, HWND parent, HMENU menu,
                         HINSTANCE instance, void* param)
    {
        (void)parent;
        (void)menu;
        (void)instance;
        (void)param;
        WindowClassRecord* record = FindClass(className);
        if (record == nullptr)
        {
            SetLastErrorText("CreateWindowExW: the window class is not registered");
            return nullptr;
        }
        // Video is started on demand, after the class check, so a call with an unknown class does
        // not bring SDL up.
        if (!EnsureVideo())
            return nullptr;

        // Has to come before SDL_CreateWindow, which fixes the pixel format.
        SetWindowPixelFormatAttributes();
        Uint32 flags = SDL_WINDOW_OPENGL;
        flags |= (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
        if (style & WS_THICKFRAME)
            flags |= SDL_WINDOW_RESIZABLE;
        if ((style & (WS_CAPTION | WS_THICKFRAME)) == 0)
            flags |= SDL_WINDOW_BORDERLESS;
        // Each coordinate is decided separately, so a caller can fix x and leave y to the system.
        const int posX = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
        const int posY = y == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
        // Zero and negative sizes get the default too, since SDL needs a positive size.
        const int sizeX = width == CW_USEDEFAULT || width <= 0 ? DEFAULT_WINDOW_WIDTH : width;
        const int sizeY = height == CW_USEDEFAULT || height <= 0 ? DEFAULT_WINDOW_HEIGHT : height;
        const std::string utf8Title = WideToUtf8(title != nullptr ? title : L"");

        SDL_Window* sdl = SDL_CreateWindow(utf8Title.c_str(), posX, posY, sizeX, sizeY, flags);
        if (sdl == nullptr)
        {
            SetLastErrorText(std::string("CreateWindowExW: ") + SDL_GetError());
            return nullptr;
        }

        PlatformState& state = State();
        auto window = std::make_unique<WindowObject>();
        window->sdl = sdl;
        window->sdlId = SDL_GetWindowID(sdl);
        // The procedure is copied from the class, so SetWindowLongPtrW can later replace it for
        // this window alone.
        window->proc = record->proc;
        window->className = record->name;
        window->style = style;
        window->exStyle = exStyle;
        // A new window starts fully invalid, so the first UpdateWindow sends WM_PAINT and the
        // BeginPaint inside it asks for the background to be erased.
        window->needsPaint = true;
        window->eraseOnPaint = true;
        auto dc = std::make_unique<DeviceContextObject>();
        // Window and context point at each other with raw pointers while the state owns both, so
        // DestroyWindow has to remove them together.
        dc->window = window.get();
        window->dc = dc.get();
        state.liveDeviceContexts.insert(dc.get());
        state.deviceContexts.push_back(std::move(dc));
        // Taken before the move empties the unique_ptr. The object stays at the same address when
        // the list grows, which keeps the handle valid.
        HWND handle = window.get();
        state.windows.push_back(std::move(window));
        // EnsureVideo may only just have started SDL, so a cursor hidden earlier through
        // ShowCursor is hidden for real now.
        ApplyCursorVisibility();
        return handle;
    }

    // Runs in two stages: the window is still live while its procedure handles WM_DESTROY, then it
    // is marked as destroying and its parts are freed.
    BOOL DestroyWindow(HWND handle)
    {
        WindowObject* window = FindLiveWindow(handle);
        // The procedure may call DestroyWindow again while it handles WM_DESTROY. That inner call
        // stops here with FALSE, and the outer one finishes the work.
        if (window == nullptr || window->destroyStarted)
            return FALSE;
        window->destroyStarted = true;
        PlatformState& state = State();
        if (state.capture == handle)
            ReleaseCapture();
        // The procedure still sees a whole window while it answers WM_DESTROY.
        SendMessageW(handle, WM_DESTROY, 0, 0);
        // From here on FindLiveWindow fails for this handle. Messages that the procedure posted
        // during WM_DESTROY are still in the queue and are dropped next.
        window->destroying = true;
        RemoveQueuedMessages(handle);

        // GL contexts have to let go of the window before SDL destroys it.
        DetachGLContextsFromWindow(window);
        state.liveDeviceContexts.erase(window->dc);
        auto& dcs = state.deviceContexts;
        // The comparison reads window->dc, so the context is removed while the window object still
        // exists.
        dcs.erase(std::remove_if(dcs.begin(), dcs.end(),
                                 [window](const auto& dc) { return dc.get() == window->dc; }),
                  dcs.end());
        SDL_DestroyWindow(window->sdl);
        auto& windows = state.windows;
        // Erasing the list entry frees the WindowObject, so window and handle must not be read
        // through after this.
        windows.erase(std::remove_if(windows.begin(), windows.end(),
                                     [window](const auto& item) { return item.get() == window; }),
                      windows.end());
        // Once the last window is gone, GetClipCursor reports the whole screen again.
        if (windows.empty())
            state.clipActive = false;
        return TRUE;
    }

    BOOL IsWindow(HWND window)
    {
        return FindLiveWindow(window) != nullptr ? TRUE : FALSE;
    }

    BOOL ShowWindow(HWND handle, int showCommand)
    {
        WindowObject* window = FindLiveWindow(handle);
        if (window == nullptr)
            return FALSE;
        // Read before the switch, because the return value describes the window before this call.
        const BOOL wasVisible = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
        switch (showCommand)
        {
        case SW_HIDE:
            SDL_HideWindow(window->sdl);
            // The style bit follows the real state, so GetWindowLongPtrW reports it correctly.
            // Hiding returns at once and does not ask for a repaint.
            window->style &= ~WS_VISIBLE;
            return wasVisible;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            SDL_ShowWindow(window->sdl);
            SDL_MinimizeWindow(window->sdl);
            break;
        case SW_SHOWMAXIMIZED:
            SDL_ShowWindow(window->sdl);
            SDL_MaximizeWindow(window->sdl);
            break;
        default:
            SDL_ShowWindow(window->sdl);
            break;
        }
        window->style |= WS_VISIBLE;
        // Showing marks the window for painting even if it was already visible.
        window->needsPaint = true;
        return wasVisible;
    }

    BOOL UpdateWindow(HWND handle)
    {
        WindowObject* window = FindLiveWindow(handle);
        if (window == nullptr)
            return FALSE;
        // The flag is not cleared here. If the procedure calls neither BeginPaint nor
        // ValidateRect, the window stays invalid and the next call sends WM_PAINT again.
        if (window->needsPaint)
            SendMessageW(handle, WM_PAINT, 0, 0);
        return TRUE;
    }

    // A result of 0 can mean a dead handle, an unsupported index or a stored value that really is
    // 0.
    LONG_PTR GetWindowLongPtrW(HWND handle, int index)
    {
        WindowObject* window = FindLiveWindow(handle);
        if (window == nullptr)
            return 0;
        switch (index)
        {
        case GWL_STYLE:
            return static_cast<LONG_PTR>(window->style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(window->exStyle);
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(window->proc);
        default:
            return 0;
        }
    }

    LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value)
    {
        WindowObject* window = FindLiveWindow(handle);
        if (window == nullptr)
            return 0;
        // Read before the switch overwrites it. For the procedure index, the caller can keep the
        // old procedure and pass messages on to it with CallWindowProcW.
        const LONG_PTR previous = GetWindowLongPtrW(handle, index);
        switch (index)
        {
        case GWL_STYLE:
            window->style = static_cast<DWORD>(value);
            break;
        case GWL_EXSTYLE:
            window->exStyle = static_cast<DWORD>(value);
            break;
        case GWLP_WNDPROC:
            // A window must keep a procedure that can be called, the same rule RegisterClassW
            // applies to classes.
            if (value == 0)
                return 0;
            window->proc = reinterpret_cast<WNDPROC>(value);
            break;
        default:
            return 0;
        }
        return previous;
    }

    BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags)
    {
        (void)insertAfter;
        WindowObject* window = FindLiveWindow(handle);
        if (window == nullptr)
            return FALSE;
        // This is where a style stored earlier by SetWindowLongPtrW reaches the SDL window.
        if (flags & SWP_FRAMECHANGED)
            ApplyFrameStyle(*window);
        // SDL does not accept sizes below 1, so a request of 0 by 200 becomes 1 by 200.
        if (!(flags & SWP_NOSIZE))
            SDL_SetWindowSize(window->sdl, std::max(1, width), std::max(1, height));
        if (!(flags & SWP_NOMOVE))
            SDL_SetWindowPosition(window->sdl, x, y);
        if (flags & SWP_SHOWWINDOW)
            ShowWindow(handle, SW_SHOW);
        // Read after the show step, so a window that this very call made visible can also be
        // raised.
        const bool visible = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
        // Raising in SDL also takes the input focus, so either the no-order or the no-activate
        // flag is enough to prevent it.
        if (!(flags & SWP_NOZORDER) && !(flags & SWP_NOACTIVATE) && visible)
            SDL_RaiseWindow(window->sdl);
        // The stored clip is in screen pixels, so a move changes its place relative to the window.
        if (State().clipActive)
            ApplyClip();
        return TRUE;
    }

    BOOL GetClientRect(HWND handle, RECT* rect)
    {
        WindowObject* window = FindLiveWindow(handle);
        if (window == nullptr || rect == nullptr)
            return FALSE;
        int width = 0, height = 0;
        // SDL's size leaves out the frame, so with the origin at (0, 0) the right and bottom edges
        // equal the width and height.
        SDL_GetWindowSize(window->sdl, &width, &height);
        *rect = RECT{0, 0, width, height};
        return TRUE;
    }

    BOOL ClientToScreen(HWND handle, POINT* point)
    {
        WindowObject* window = FindLiveWindow(handle);
        if (window == nullptr || point == nullptr)
            return FALSE;
        int x = 0, y = 0;
        SDL_GetWindowPosition(window->sdl, &x, &y);
        // With the window at (100, 50), the client point (10, 20) becomes (110, 70).
        point->x += x;
        point->y += y;
        return TRUE;
    }

    BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase)
    {
        (void)rect; // the whole window is repainted
        WindowObject* window = FindLiveWindow(handle);
        if (window == nullptr)
            return FALSE;
        window->needsPaint = true;
        // An erase request sticks until the next paint: TRUE followed by FALSE still erases.
        window->eraseOnPaint = window->eraseOnPaint || erase != FALSE;
        return TRUE;
    }

    BOOL ValidateRect(HWND handle, const RECT* rect)
    {
        (void)rect;
        WindowObject* window = FindLiveWindow(handle);
        if (window == nullptr)
            return FALSE;
        window->needsPaint = false;
        window->eraseOnPaint = false;
        return TRUE;
    }

    HDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
    {
        WindowObject* window = FindLiveWindow(handle);
        if (window == nullptr || paint == nullptr)
            return nullptr;
        const bool erase = window->eraseOnPaint;
        // Both flags are cleared before WM_ERASEBKGND is sent, so an InvalidateRect made by its
        // handler survives and leads to another paint.
        window->needsPaint = false;
        window->eraseOnPaint = false;
        paint->hdc = window->dc;
        GetClientRect(handle, &paint->rcPaint);
        // fErase tells the caller that the background is still to be erased.
        paint->fErase = FALSE;
        // A handler that returns 0 has not erased the background, which leaves fErase TRUE.
        if (erase)
            paint->fErase = SendMessageW(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) == 0 ? TRUE : FALSE;
        return paint->hdc;
    }

    BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint)
    {
        (void)paint;
        // Nothing is left to undo, since BeginPaint already cleared the flags and the context
        // belongs to the window.
        return FindLiveWindow(handle) != nullptr ? TRUE : FALSE;
    }

    // Repeated calls for one window return the same context, and no use count is kept.
    HDC GetDC(HWND handle)
    {
        if (handle == nullptr)
            return &State().screenDc;
        WindowObject* window = FindLiveWindow(handle);
        return window != nullptr ? window->dc : nullptr;
    }

    int ReleaseDC(HWND handle, HDC dc)
    {
        // Window device contexts live as long as their window; the screen's forever.
        (void)handle;
        return FindLiveDeviceContext(dc) != nullptr ? 1 : 0;
    }

    int GetDeviceCaps(HDC dc, int index)
    {
        // The context is only checked for being live. The sizes are those of the screen, even for
        // a window's context.
        if (FindLiveDeviceContext(dc) == nullptr)
            return 0;
        switch (index)
        {
        case HORZRES:
            return GetSystemMetrics(SM_CXSCREEN);
        case VERTRES:
            return GetSystemMetrics(SM_CYSCREEN);
        default:
            return 0;
        }
    }

    int GetSystemMetrics(int index)
    {
        // Tested first, so an unsupported index does not start video.
        if (index != SM_CXSCREEN && index != SM_CYSCREEN)
            return 0;
        if (!EnsureVideo())
            return 0;
        SDL_DisplayMode mode;
        // Asks for the first display's desktop mode, which stays the same while a fullscreen
        // window runs in another mode.
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        {
            SetLastErrorText(SDL_GetError());
            return 0;
        }
        return index == SM_CXSCREEN ? mode.w : mode.h;
    }

    // The state owns the brush until DeleteObject removes it, or until a class that uses it as
    // background is unregistered.
    HBRUSH CreateSolidBrush(COLORREF color)
    {
        auto brush = std::make_unique<BrushObject>();
        brush->color = color;
        HBRUSH handle = brush.get();
        State().brushes.push_back(std::move(brush));
        return handle;
    }

    BOOL DeleteObject(HBRUSH brush)
    {
        auto& brushes = State().brushes;
        const auto before = brushes.size();
        // Matches by address, so a handle that is not in the list removes nothing and returns
        // FALSE.
        brushes.erase(std::remove_if(brushes.begin(), brushes.end(),
                                     [brush](const auto& item) { return item.get() == brush; }),
                      brushes.end());
        return brushes.size() != before ? TRUE : FALSE;
    }

    // The name is compared as text, so it has to point to a terminated string. The null test comes
    // first because a wstring cannot be built from null.
    HCURSOR LoadCursorW(HINSTANCE instance, const wchar_t* cursorName)
    {
        // Only the system's arrow exists here; it is shared and never freed.
        if (instance != nullptr || cursorName == nullptr || std::wstring(cursorName) != IDC_ARROW)
            return nullptr;
        return &g_arrowCursor;
    }

    int ShowCursor(BOOL show)
    {
        PlatformState& state = State();
        // Calls add up: from 0, two hides give -2, one show gives -1 and the cursor stays hidden,
        // and a second show brings it back at 0.
        state.cursorCount += show ? 1 : -1;
        ApplyCursorVisibility();
        return state.cursorCount;
    }

    HWND SetCapture(HWND handle)
    {
        PlatformState& state = State();
        HWND previous = state.capture;
        // A handle that is not a live window, null included, leaves the current capture in place.
        if (FindLiveWindow(handle) == nullptr)
            return previous;
        // SDL itself keeps the pointer's events coming to the window while a button is down,
        // so the capture is only recorded here.
        state.capture = handle;
        return previous;
    }

    // Succeeds even when no window holds the capture.
    BOOL ReleaseCapture()
    {
        State().capture = nullptr;
        return TRUE;
    }

    HWND GetCapture()
    {
        return State().capture;
    }

    BOOL ClipCursor(const RECT* rect)
    {
        PlatformState& state = State();
        if (rect == nullptr)
            state.clipActive = false;
        else
        {
            // The rectangle is copied and kept in screen pixels, so GetClipCursor can return
            // exactly what was set. The flag and rectangle must be stored before ApplyClip reads
            // them.
            state.clipActive = true;
            state.clipRect = *rect;
        }
        ApplyClip();
        return TRUE;
    }

    BOOL GetClipCursor(RECT* rect)
    {
        if (rect == nullptr)
            return FALSE;
        PlatformState& state = State();
        // With no clip and no reachable display the metrics are 0, so the result is an empty
        // rectangle and the call still returns TRUE.
        if (state.clipActive)
            *rect = state.clipRect;
        else
            *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }

    void DragAcceptFiles(HWND handle, BOOL accept)
    {
        // Only a flag on the window changes here. A dead handle is ignored.
        if (WindowObject* window = FindLiveWindow(handle))
            window->acceptsFiles = accept != FALSE;
    }
}
