/*
 * Makes GL calls possible for the lifetime of a scope by pairing the context mutex with a context
 * switch. The constructor records what it locked and borrowed, and the destructor undoes just
 * that, so a nested scope leaves both to the outer one.
 */
#include "Renderer/GLContextScope.h"

#include "Debug/Assert.h"
#include "Debug/Diagnostics.h"
#include "Platform/WGL.h"
#include "WinFramework/GLContextGlobals.h"

GLContextScope::GLContextScope(const char* source)
{
    if (GLContextHeldByThisThread())
    {
        // Re-entry from inside a locked block: only the thread that also has the context may
        // go on; locking again would deadlock the non-recursive mutex.
        _hasContext = ENGINE_ASSERT(Platform::wglGetCurrentContext() != nullptr &&
                                    "GLContextMutex is held by this thread without the OpenGL context.");
        return;
    }

    const bool loading = AssetLoadingActive.load();
    // Given up before waiting for the mutex, because a context can be current on only one thread
    // and the mutex holder may need it.
    if (loading && Platform::wglGetCurrentContext() != nullptr)
        Platform::wglMakeCurrent(nullptr, nullptr);
    GLContextMutex.lock();
    _locked = true;
    if (loading && MainDeviceContext != nullptr && MainGLContext != nullptr)
        _borrowed = Platform::wglMakeCurrent(*MainDeviceContext, *MainGLContext) != Platform::FALSE;
    _hasContext = Platform::wglGetCurrentContext() != nullptr;
    if (!_hasContext)
        Debug::Diagnostic(source, "No OpenGL context is current on this thread; nothing is uploaded.");
}

GLContextScope::~GLContextScope()
{
    // Released before unlocking, so the next holder can make the context current.
    if (_borrowed)
        Platform::wglMakeCurrent(nullptr, nullptr);
    if (_locked)
        GLContextMutex.unlock();
}
