#pragma once
// OpenGL pixel formats and contexts in the shape the window code expects. Contexts are
// OpenGL 3.3 core. A context may move between threads: the layer knows which thread holds
// each one and refuses (with an assertion) a thread that takes a context still current on
// another, instead of letting the driver fail later.

#include "Platform/Win32Types.h"

namespace Platform
{
    // 1 (the one format windows are made with) when the descriptor asks for an RGBA OpenGL
    // window format; 0 otherwise.
    int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
    // Once per window, as on other platforms.
    BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);

    // Creates a context for the device context's window; it is current nowhere yet.
    HGLRC wglCreateContext(HDC dc);
    // A context still current on another thread cannot be deleted.
    BOOL wglDeleteContext(HGLRC context);
    // Makes the context current on the calling thread; a null context releases the current one.
    // Fails with an assertion when the context is still current on another thread.
    BOOL wglMakeCurrent(HDC dc, HGLRC context);
    HGLRC wglGetCurrentContext();
    HDC wglGetCurrentDC();
    // Entry points of the extensions below and of OpenGL itself; null when unknown.
    PROC wglGetProcAddress(const char* name);

    BOOL SwapBuffers(HDC dc);

    // Extension functions reached through wglGetProcAddress.
    using PFNWGLGETEXTENSIONSSTRINGEXTPROC = const char* (*)();
    using PFNWGLSWAPINTERVALEXTPROC = BOOL (*)(int interval);
    using PFNWGLGETSWAPINTERVALEXTPROC = int (*)();
}
