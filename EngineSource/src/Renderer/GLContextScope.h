#pragma once
// Borrows the one OpenGL context for a block of GL calls made by code that may run on a loader
// thread (texture creation). Follows the hand-over of GLContextGlobals.h: release, lock, take
// the context while loading is flagged, and the reverse at the end of the scope. A thread that
// already holds GLContextMutex with the context current (the render step) makes its calls
// without locking again.

class GLContextScope
{
public:
    // source names the caller in diagnostics ("Texture").
    explicit GLContextScope(const char* source);
    ~GLContextScope();
    GLContextScope(const GLContextScope&) = delete;
    GLContextScope& operator=(const GLContextScope&) = delete;

    // False when no context could be made current on this thread: make no GL call.
    bool HasContext() const { return _hasContext; }

private:
    bool _locked = false;
    bool _borrowed = false;
    bool _hasContext = false;
};
