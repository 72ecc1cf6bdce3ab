#pragma once
// Publishes window settings with a given design view size while it lives; the settings published
// before come back when it ends.

#include "WinFramework/Window.h"

namespace TestSupport
{
    class ScopedViewSize
    {
    public:
        ScopedViewSize(float width, float height) : _saved(g_WindowSettings)
        {
            _settings.viewWidth = width;
            _settings.viewHeight = height;
            g_WindowSettings = &_settings;
        }
        ~ScopedViewSize() { g_WindowSettings = _saved; }
        ScopedViewSize(const ScopedViewSize&) = delete;
        ScopedViewSize& operator=(const ScopedViewSize&) = delete;

    private:
        WindowSettings _settings;
        WindowSettings* _saved;
    };
}
