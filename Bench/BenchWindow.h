#pragma once
// What the rendering benchmarks share: the submitting thread's CPU clock, and an engine window
// opened as the game opens it, with its OpenGL context current and GLEW loaded.

#include "Platform/WGL.h"
#include "Platform/Window.h"
#include "WinFramework/Window.h"

#include <cstdlib>
#include <ctime>
#include <string>

namespace BenchSupport
{
    // CPU time of the calling thread, seconds (other threads, such as the rasteriser's, not counted).
    inline double ThreadSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    // Lives for the whole benchmark run; the window is never closed.
    struct EngineWindow
    {
        WindowSettings settings;
        WindowDesc desc;
        Platform::HWND window = nullptr;
        Platform::HDC dc = nullptr;
        Platform::HGLRC context = nullptr;

        // A width x height window whose view and screen sizes are both that size, published as the
        // window settings; false with error set when there is no display or GLEW does not load.
        bool OpenEngineWindow(const wchar_t* className, const wchar_t* title, int width, int height,
                              std::string& error)
        {
            setenv("BREVITANE_HEADLESS", "1", 1);
            if (!Platform::IsDisplayAvailable(&error))
                return false;
            settings.viewWidth = static_cast<float>(width);
            settings.viewHeight = static_cast<float>(height);
            settings.screenWidth = width;
            settings.screenHeight = height;
            g_WindowSettings = &settings;
            WindowDesc::Init(desc, className, title, width, height);
            CreateGameWindow(Platform::GetModuleHandleW(nullptr), window, dc, context, desc);
            std::string version;
            if (!InitGlew(version))
            {
                error = "GLEW did not load";
                return false;
            }
            return true;
        }
    };
}
