/*
 * Defines the shared OpenGL context state and a scoped lock that pairs the mutex with a per-thread
 * flag, so a thread can ask whether it is the holder without touching the mutex.
 */
#include "WinFramework/GLContextGlobals.h"

#include "Debug/Assert.h"

std::mutex GLContextMutex;
std::atomic<bool> AssetLoadingActive{false};
Platform::HDC* MainDeviceContext = nullptr;
Platform::HGLRC* MainGLContext = nullptr;

namespace
{
    thread_local bool t_holdsGLContextMutex = false;
}

GLContextLock::GLContextLock()
{
    // Relocking a std::mutex on its owning thread is undefined behaviour, so the flag is tested
    // first.
    if (!ENGINE_ASSERT(!t_holdsGLContextMutex && "GLContextMutex is already held by this thread."))
        return;
    GLContextMutex.lock();
    t_holdsGLContextMutex = true;
    _owns = true;
}

GLContextLock::~GLContextLock()
{
    if (!_owns)
        return;
    t_holdsGLContextMutex = false;
    GLContextMutex.unlock();
}

bool GLContextHeldByThisThread()
{
    return t_holdsGLContextMutex;
}
