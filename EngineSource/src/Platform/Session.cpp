// Lifetime of the SDL subsystems behind the platform layer, its shared state and error texts.

#include "Platform/PlatformInternal.h"
#include "Platform/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <link.h>

namespace Platform
{
    namespace
    {
        // One text per thread: GetLastErrorText reports only failures recorded on the calling
        // thread, and its pointer holds until that thread sets another text.
        thread_local std::string t_lastError;

        void ShutdownAtExit()
        {
            ShutdownPlatform();
        }

        // Hints that must be in place before the first subsystem starts.
        void PrepareSdl()
        {
            // Calling State() before std::atexit matters: the static is then built before the
            // handler is registered, so it is destroyed after the handler has run and
            // ShutdownPlatform still finds it alive.
            PlatformState& state = State();
            if (!state.atExitRegistered)
            {
                // ShutdownPlatform leaves this flag set, so starting SDL again after a shutdown
                // does not register a second handler.
                state.atExitRegistered = true;
                std::atexit(ShutdownAtExit);
            }
            // The program's path is X11 (GLEW here is built for GLX); SDL_VIDEODRIVER still wins.
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
            // Closing the window is answered by the window procedure, not by a quit event.
            SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        }

        int PinIfGraphicsDriver(dl_phdr_info* info, std::size_t, void*)
        {
            // RTLD_NOLOAD makes dlopen touch only a library that is already mapped, and
            // RTLD_NODELETE marks that one as never to be unloaded. The returned handle is not
            // needed for the mark to last.
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "/dri/") != nullptr)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero tells dl_iterate_phdr to carry on, so several matching libraries are all
            // pinned.
            return 0;
        }

        // The OpenGL driver stays loaded until the process ends: it keeps process-wide data
        // that closing the display would otherwise strand, and the next window reuses it.
        void PinGraphicsDrivers()
        {
            dl_iterate_phdr(&PinIfGraphicsDriver, nullptr);
        }

        bool EnsureSubsystem(Uint32 flags)
        {
            // The comparison is with the full mask: when flags holds several subsystems, one that
            // is still down is enough to go on to the start.
            if (SDL_WasInit(flags) == flags)
                return true;
            PrepareSdl();
            if (SDL_InitSubSystem(flags) != 0)
            {
                SetLastErrorText(SDL_GetError());
                return false;
            }
            return true;
        }
    }

    PlatformState& State()
    {
        static PlatformState state;
        return state;
    }

    void SetLastErrorText(const std::string& text)
    {
        t_lastError = text;
    }

    const char* GetLastErrorText()
    {
        return t_lastError.c_str();
    }

    bool EnsureEvents()
    {
        if (!EnsureSubsystem(SDL_INIT_EVENTS))
            return false;
        // A default-constructed id stands for "no thread yet". The first thread to get here
        // becomes the event thread and stays so until ShutdownPlatform resets the id.
        if (State().eventThread == std::thread::id())
            State().eventThread = std::this_thread::get_id();
        return true;
    }

    bool EnsureVideo()
    {
        // Sampled before the start, because afterwards the subsystem is up either way and the
        // first start could not be told from a later call.
        const bool wasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
        // SDL starts events along with video, but EnsureEvents is still needed here since it
        // records the event thread.
        if (!EnsureSubsystem(SDL_INIT_VIDEO) || !EnsureEvents())
            return false;
        if (!wasUp)
            ApplyCursorVisibility();
        return true;
    }

    bool EnsureGameControllers()
    {
        const bool wasUp = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
        if (!EnsureSubsystem(SDL_INIT_GAMECONTROLLER) || !EnsureEvents())
            return false;
        if (!wasUp)
        {
            // The pads are read on demand; their events would only fill the queue.
            SDL_GameControllerEventState(SDL_IGNORE);
            SDL_JoystickEventState(SDL_IGNORE);
        }
        return true;
    }

    bool IsEventThread()
    {
        // False on every thread until EnsureEvents has succeeded, as the default id equals that of
        // no running thread.
        return State().eventThread == std::this_thread::get_id();
    }

    bool IsDisplayAvailable(std::string* reason)
    {
        if (EnsureVideo())
            return true;
        if (reason != nullptr)
            *reason = std::string("no display: ") + GetLastErrorText();
        return false;
    }

    void ShutdownPlatform()
    {
        PlatformState& state = State();
        // Controllers and GL contexts go first, while SDL and the windows they were made with
        // still exist. The windows follow, newest first, and SDL itself is quit last.
        ShutdownControllers();
        ShutdownGLContexts();
        for (auto it = state.windows.rbegin(); it != state.windows.rend(); ++it)
        {
            if ((*it)->sdl != nullptr)
                SDL_DestroyWindow((*it)->sdl);
        }
        state.windows.clear();
        state.deviceContexts.clear();
        state.liveDeviceContexts.clear();
        state.classes.clear();
        state.brushes.clear();
        state.icons.clear();
        {
            // Only the queue part takes the lock, since messages may be posted from other threads;
            // the rest belongs to the main thread.
            std::lock_guard<std::mutex> lock(state.queueMutex);
            state.queue.clear();
            state.quitPosted = false;
            state.quitCode = 0;
        }
        state.input = InputTracking{};
        state.capture = nullptr;
        state.clipActive = false;
        state.clipRect = RECT{};
        state.cursorCount = 0;
        state.eventThread = std::thread::id();
        // With 0 SDL_WasInit returns the mask of everything running. A second shutdown, such as
        // the one at exit after an explicit call, finds 0 and skips the quit.
        if (SDL_WasInit(0) != 0)
        {
            // Has to precede SDL_Quit, which may unload the driver; afterwards the RTLD_NOLOAD
            // lookup would find nothing to pin.
            PinGraphicsDrivers();
            SDL_Quit();
        }
    }

    // The lead byte gives the length and the top bits, and each following byte adds six more. E2
    // 82 AC starts with 2, becomes 0x82 after the second byte and 0x20AC after the third. Each
    // result is stored as one wchar_t.
    std::wstring Utf8ToWide(const std::string& text)
    {
        std::wstring result;
        result.reserve(text.size());
        for (std::size_t i = 0; i < text.size();)
        {
            const unsigned char lead = static_cast<unsigned char>(text[i]);
            std::uint32_t code = 0xFFFD;
            std::size_t length = 1;
            if (lead < 0x80)
                code = lead;
            else if ((lead & 0xE0) == 0xC0)
                length = 2, code = lead & 0x1F;
            else if ((lead & 0xF0) == 0xE0)
                length = 3, code = lead & 0x0F;
            else if ((lead & 0xF8) == 0xF0)
                length = 4, code = lead & 0x07;
            // A length of 1 with a lead of 0x80 or more means no pattern matched: a stray
            // continuation byte, or 0xF8 and above.
            bool valid = lead < 0x80 || length > 1;
            if (length > 1)
            {
                if (i + length > text.size())
                    valid = false;
                for (std::size_t k = 1; valid && k < length; ++k)
                {
                    const unsigned char next = static_cast<unsigned char>(text[i + k]);
                    if ((next & 0xC0) != 0x80)
                        valid = false;
                    else
                        code = (code << 6) | (next & 0x3F);
                }
            }
            if (!valid)
            {
                // A broken sequence becomes one replacement character and the scan goes on.
                code = 0xFFFD;
                // Stepping over just the lead lets the bytes behind it be read afresh: E2 41 gives
                // the replacement character and then "A".
                length = 1;
            }
            result.push_back(static_cast<wchar_t>(code));
            i += length;
        }
        return result;
    }

    std::string WideToUtf8(const std::wstring& text)
    {
        std::string result;
        result.reserve(text.size());
        for (wchar_t wide : text)
        {
            std::uint32_t code = static_cast<std::uint32_t>(wide);
            // Surrogates and values past 0x10FFFF have no UTF-8 form, so they are written as the
            // replacement character, EF BF BD.
            if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                code = 0xFFFD;
            if (code < 0x80)
                result.push_back(static_cast<char>(code));
            else if (code < 0x800)
            {
                result.push_back(static_cast<char>(0xC0 | (code >> 6)));
                result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            }
            else if (code < 0x10000)
            {
                result.push_back(static_cast<char>(0xE0 | (code >> 12)));
                result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
                result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            }
            else
            {
                // Four bytes carry 3, 6, 6 and 6 bits: 0x1F600 becomes F0 9F 98 80.
                result.push_back(static_cast<char>(0xF0 | (code >> 18)));
                result.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
                result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
                result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            }
        }
        return result;
    }

    // Reports the text in a box or on standard error and returns IDOK in both cases, so the result
    // never tells whether a box was seen. Null text or caption counts as empty.
    int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
    {
        (void)type;
        const char* body = text != nullptr ? text : "";
        const char* title = caption != nullptr ? caption : "";
        const char* headless = std::getenv("BREVITANE_HEADLESS");
        bool shown = false;
        // Only the exact value "1" suppresses the box; any other value behaves as if the variable
        // were unset.
        if (headless == nullptr || std::strcmp(headless, "1") != 0)
        {
            // Before video is up the driver is null and the box is still tried, so errors during
            // startup can be shown. The offscreen and dummy drivers have no screen, hence the
            // direct route to standard error.
            const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
            const bool drawable = driver == nullptr || (std::strcmp(driver, "offscreen") != 0 &&
                                                        std::strcmp(driver, "dummy") != 0);
            WindowObject* window = FindLiveWindow(owner);
            // Without a display SDL fails at once, and the text goes to standard error below.
            if (drawable)
                shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, body,
                                                 window != nullptr ? window->sdl : nullptr) == 0;
        }
        if (!shown)
        {
            std::fprintf(stderr, "%s: %s\n", title, body);
            std::fflush(stderr);
        }
        return IDOK;
    }
}
