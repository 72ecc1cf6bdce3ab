// OpenGL contexts over SDL, with the owning thread of each context tracked here: the driver
// does not report a context taken by a second thread while still current on the first.

#include "Platform/PlatformInternal.h"
#include "Platform/WGL.h"
#include "Platform/Window.h"

#include "Debug/Assert.h"

#include <algorithm>
#include <cstring>

namespace Platform
{
    // A record for each context created here; its address is the HGLRC that callers hold.
    // wglCreateContext adds it, wglMakeCurrent and ReleaseCurrentLocked move its ownership, and
    // wglDeleteContext or ShutdownGLContexts destroys it. A record can outlive its window: dc and
    // window then turn null together, and the context can be released or deleted but not made
    // current again.
    struct GLContextObject
    {
        SDL_GLContext sdl = nullptr;
        DeviceContextObject* dc = nullptr; // the device context it was made for
        SDL_Window* window = nullptr;      // null once that window is gone
        // owner has a meaning only while this is true; releasing a context clears the flag and
        // leaves the old thread id in place.
        bool hasOwner = false;
        std::thread::id owner;
    };

    namespace
    {
        constexpr int CONTEXT_MAJOR_VERSION = 3;
        constexpr int CONTEXT_MINOR_VERSION = 3;
        // Nonzero because 0 is both ChoosePixelFormat's failure result and the mark of a window
        // whose format is not set yet.
        constexpr int THE_PIXEL_FORMAT = 1;

        // Guards the context list and every owner field; contexts move between threads.
        std::mutex g_contextMutex;
        // Held by pointer so that a record keeps its address when the vector grows or closes a
        // gap; that address is the caller's handle.
        std::vector<std::unique_ptr<GLContextObject>> g_contexts;
        // Each thread's own view of what it has current, which lets the two getters below answer
        // without the lock. It has to change together with the owner fields, under g_contextMutex.
        thread_local GLContextObject* t_current = nullptr;
        thread_local HDC t_currentDc = nullptr;

        // SDL keeps the current context in thread storage that it frees only for its own
        // threads; a loader thread's is freed when the thread ends.
        struct SdlThreadStorageRelease
        {
            // Set by wglMakeCurrent, so a thread that never calls it ends without a call into SDL.
            bool used = false;
            ~SdlThreadStorageRelease()
            {
                if (used)
                    SDL_TLSCleanup();
            }
        };
        thread_local SdlThreadStorageRelease t_sdlStorage;

        // The caller holds g_contextMutex. The handle is only compared, never dereferenced, so a
        // deleted or foreign one gives null, and so does a null one.
        GLContextObject* FindContext(HGLRC context)
        {
            for (auto& item : g_contexts)
            {
                if (item.get() == context)
                    return item.get();
            }
            return nullptr;
        }

        // Forgets this thread's current context (the caller holds g_contextMutex).
        void ReleaseCurrentLocked()
        {
            // The lookup comes before the write because ShutdownGLContexts, run on another thread,
            // may have destroyed the record while this thread still pointed to it.
            if (t_current != nullptr && FindContext(t_current) != nullptr)
                t_current->hasOwner = false;
            t_current = nullptr;
            t_currentDc = nullptr;
        }

        // Names the extensions whose functions wglGetProcAddress answers from this file; a name
        // added here needs its functions added there.
        const char* GetExtensionsString()
        {
            return "WGL_EXT_extensions_string WGL_EXT_swap_control";
        }

        // SDL applies the interval to the calling thread's current context, so make one current
        // first. SDL reports success as 0, which is turned round here into TRUE.
        BOOL SwapInterval(int interval)
        {
            if (SDL_GL_SetSwapInterval(interval) != 0)
            {
                SetLastErrorText(SDL_GetError());
                return FALSE;
            }
            return TRUE;
        }

        int GetSwapInterval()
        {
            return SDL_GL_GetSwapInterval();
        }
    }

    // Call this while the window's device context object still exists, since its window field is
    // read to find the matches. The owner fields stay as they are, so the thread holding such a
    // context can still release it.
    void DetachGLContextsFromWindow(WindowObject* window)
    {
        std::lock_guard<std::mutex> lock(g_contextMutex);
        for (auto& context : g_contexts)
        {
            if (context->dc != nullptr && context->dc->window == window)
            {
                context->window = nullptr;
                context->dc = nullptr;
            }
        }
    }

    // Other threads must have let go of their contexts before this runs: only the calling thread's
    // current context is released, and only its thread-local record is cleared. With no contexts
    // left, SDL is not called at all.
    void ShutdownGLContexts()
    {
        std::lock_guard<std::mutex> lock(g_contextMutex);
        if (!g_contexts.empty())
            SDL_GL_MakeCurrent(nullptr, nullptr);
        for (auto& context : g_contexts)
            SDL_GL_DeleteContext(context->sdl);
        g_contexts.clear();
        t_current = nullptr;
        t_currentDc = nullptr;
    }

    int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor)
    {
        DeviceContextObject* target = FindLiveDeviceContext(dc);
        if (target == nullptr || target->window == nullptr || descriptor == nullptr)
        {
            SetLastErrorText("ChoosePixelFormat: not a window's device context");
            return 0;
        }
        const DWORD required = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
        const DWORD unsupported = PFD_STEREO | PFD_DRAW_TO_BITMAP;
        // required is 0x24 and unsupported is 0x0A. Flags of 0x25 (window, OpenGL, double buffer)
        // pass, as 0x25 & 0x24 is 0x24 and 0x25 & 0x0A is 0; adding PFD_STEREO makes 0x27, which
        // leaves 0x02 in the second test and is refused. Colour, depth and stencil sizes are not
        // compared.
        if (descriptor->nVersion != PFD_VERSION || (descriptor->dwFlags & required) != required ||
            (descriptor->dwFlags & unsupported) != 0 || descriptor->iPixelType != PFD_TYPE_RGBA)
        {
            SetLastErrorText("ChoosePixelFormat: no RGBA OpenGL window format matches");
            return 0;
        }
        // The window's format: RGBA 8 bits a channel, 24 depth bits, 8 stencil bits, double buffered.
        return THE_PIXEL_FORMAT;
    }

    BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor)
    {
        (void)descriptor;
        DeviceContextObject* target = FindLiveDeviceContext(dc);
        if (target == nullptr || target->window == nullptr || format != THE_PIXEL_FORMAT)
        {
            SetLastErrorText("SetPixelFormat: bad device context or format");
            return FALSE;
        }
        // A second call fails even with the same format number, so callers set the format once,
        // before wglCreateContext, which refuses a window without one.
        if (target->window->pixelFormat != 0)
        {
            SetLastErrorText("SetPixelFormat: the window already has a pixel format");
            return FALSE;
        }
        target->window->pixelFormat = format;
        return TRUE;
    }

    HGLRC wglCreateContext(HDC dc)
    {
        DeviceContextObject* target = FindLiveDeviceContext(dc);
        if (target == nullptr || target->window == nullptr || target->window->pixelFormat == 0)
        {
            SetLastErrorText("wglCreateContext: the window has no pixel format");
            return nullptr;
        }
        // SDL reads these attributes when it creates a context, so they have to be set before
        // SDL_GL_CreateContext.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, CONTEXT_MAJOR_VERSION);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, CONTEXT_MINOR_VERSION);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);

        std::lock_guard<std::mutex> lock(g_contextMutex);
        // SDL makes a new context current; the caller expects it current nowhere.
        SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
        SDL_GLContext created = SDL_GL_CreateContext(target->window->sdl);
        if (created == nullptr)
        {
            SetLastErrorText(std::string("wglCreateContext: ") + SDL_GetError());
            return nullptr;
        }
        // Puts back what this thread had current. With no earlier context both arguments are null,
        // which releases the new one, and t_current stays true to SDL's state without being
        // touched.
        SDL_GL_MakeCurrent(previousContext != nullptr ? previousWindow : nullptr, previousContext);

        auto context = std::make_unique<GLContextObject>();
        context->sdl = created;
        context->dc = target;
        context->window = target->window->sdl;
        // Taken before the move, which leaves context null.
        HGLRC handle = context.get();
        g_contexts.push_back(std::move(context));
        return handle;
    }

    // An unknown or null handle returns FALSE without setting an error text. After success the
    // handle is dead, and a later call with it fails in FindContext.
    BOOL wglDeleteContext(HGLRC handle)
    {
        std::lock_guard<std::mutex> lock(g_contextMutex);
        GLContextObject* context = FindContext(handle);
        if (context == nullptr)
            return FALSE;
        if (context->hasOwner && context->owner != std::this_thread::get_id())
        {
            SetLastErrorText("wglDeleteContext: the context is current on another thread");
            return FALSE;
        }
        // The release comes before the erase: otherwise t_current would point to a destroyed
        // record.
        if (t_current == context)
        {
            SDL_GL_MakeCurrent(nullptr, nullptr);
            ReleaseCurrentLocked();
        }
        SDL_GL_DeleteContext(context->sdl);
        g_contexts.erase(std::remove_if(g_contexts.begin(), g_contexts.end(),
                                        [context](const auto& item) { return item.get() == context; }),
                         g_contexts.end());
        return TRUE;
    }

    BOOL wglMakeCurrent(HDC dc, HGLRC handle)
    {
        // Set before any check, so that SDL's storage for this thread is freed at thread end even
        // if this call fails.
        t_sdlStorage.used = true;
        std::lock_guard<std::mutex> lock(g_contextMutex);
        if (handle == nullptr)
        {
            SDL_GL_MakeCurrent(nullptr, nullptr);
            ReleaseCurrentLocked();
            return TRUE;
        }
        GLContextObject* context = FindContext(handle);
        if (context == nullptr || context->window == nullptr || dc != context->dc)
        {
            SetLastErrorText("wglMakeCurrent: unknown context, or not its window's device context");
            return FALSE;
        }
        // Making a context current again on the thread that already owns it is allowed; only
        // another thread's ownership counts.
        const bool currentElsewhere = context->hasOwner && context->owner != std::this_thread::get_id();
        if (!ENGINE_ASSERT(!currentElsewhere && "The OpenGL context is still current on another thread."))
        {
            SetLastErrorText("wglMakeCurrent: the context is current on another thread");
            return FALSE;
        }
        // On failure the function returns before any record changes, so this thread's earlier
        // context keeps its owner.
        if (SDL_GL_MakeCurrent(context->window, context->sdl) != 0)
        {
            SetLastErrorText(std::string("wglMakeCurrent: ") + SDL_GetError());
            return FALSE;
        }
        // The earlier context gives up its owner only now that SDL has switched. Without this it
        // would still look held by this thread, and no other thread could take it.
        if (t_current != context)
            ReleaseCurrentLocked();
        context->hasOwner = true;
        context->owner = std::this_thread::get_id();
        t_current = context;
        t_currentDc = dc;
        return TRUE;
    }

    HGLRC wglGetCurrentContext()
    {
        return t_current;
    }

    HDC wglGetCurrentDC()
    {
        return t_currentDc;
    }

    // The three functions of this layer are found even before SDL's video part is started; any
    // other name needs it running. The caller casts the result back to the function's real type
    // before calling it.
    PROC wglGetProcAddress(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        if (std::strcmp(name, "wglGetExtensionsStringEXT") == 0)
            return reinterpret_cast<PROC>(&GetExtensionsString);
        if (std::strcmp(name, "wglSwapIntervalEXT") == 0)
            return reinterpret_cast<PROC>(&SwapInterval);
        if (std::strcmp(name, "wglGetSwapIntervalEXT") == 0)
            return reinterpret_cast<PROC>(&GetSwapInterval);
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
            return nullptr;
        return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(name));
    }

    BOOL SwapBuffers(HDC dc)
    {
        // The lock covers only the checks and the read of the window. The swap may wait for the
        // display's refresh, and holding the mutex that long would stall context calls on other
        // threads.
        SDL_Window* window = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_contextMutex);
            if (t_current == nullptr || t_currentDc != dc || t_current->window == nullptr)
            {
                SetLastErrorText("SwapBuffers: no context of this device context is current on this thread");
                return FALSE;
            }
            window = t_current->window;
        }
        SDL_GL_SwapWindow(window);
        return TRUE;
    }
}
