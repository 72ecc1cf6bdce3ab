#pragma once
// The one OpenGL context shared by the main thread and loader threads.
//
// Protocol: whoever uses the context holds GLContextMutex, makes the context current on
// itself through *MainDeviceContext and *MainGLContext, does its OpenGL work and, while
// AssetLoadingActive is set, makes no context current before unlocking.

#include "Platform/Win32Types.h"

#include <atomic>
#include <mutex>

// Serialises every use of the OpenGL context between threads.
extern std::mutex GLContextMutex;
// Set while a loader thread may use the OpenGL context.
extern std::atomic<bool> AssetLoadingActive;
// Point at the entry's device-context and rendering-context handles (null until published).
extern Platform::HDC* MainDeviceContext;
extern Platform::HGLRC* MainGLContext;
