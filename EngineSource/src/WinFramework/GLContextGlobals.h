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

// Holds GLContextMutex for a scope and records that the calling thread holds it, so that code
// running inside (a texture made during the render step) can tell it must not lock again.
// Every holder of GLContextMutex takes it through this class.
class GLContextLock
{
public:
    GLContextLock();
    ~GLContextLock();
    GLContextLock(const GLContextLock&) = delete;
    GLContextLock& operator=(const GLContextLock&) = delete;

private:
    // False when the thread already held the mutex (asserted): the scope then neither locks
    // nor unlocks, instead of deadlocking.
    bool _owns = false;
};

// True while the calling thread holds GLContextMutex through a GLContextLock.
bool GLContextHeldByThisThread();
