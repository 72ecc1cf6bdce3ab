#include "Debug/Diagnostics.h"

#include <cstdio>
#include <mutex>

namespace Debug
{
    namespace
    {
        std::mutex g_outputMutex;
    }

    void WriteLine(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(g_outputMutex);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

    void Diagnostic(const std::string& source, const std::string& message)
    {
        WriteLine("[" + source + "]: " + message);
    }

    bool WarningLimiter::Tick(float frameSeconds)
    {
        _timer += frameSeconds;
        if (_timer < INTERVAL_SECONDS)
            return false;
        _timer = 0.0f;
        return true;
    }

    bool WarningLimiter::Warn(float frameSeconds, const std::string& source, const std::string& message)
    {
        if (!Tick(frameSeconds))
            return false;
        Diagnostic(source, message);
        return true;
    }
}
