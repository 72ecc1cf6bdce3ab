/*
 * Writes whole lines to stdout under one lock, so that threads do not mix their text, and flushes
 * after each. Also escapes control characters and limits how often a repeated warning appears.
 */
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

    std::string Printable(const std::string& text)
    {
        static const char HEX[] = "0123456789ABCDEF";
        std::string printable;
        printable.reserve(text.size());
        for (const char c : text)
        {
            const auto byte = static_cast<unsigned char>(c);
            // Bytes from 0x80 up pass unchanged, so UTF-8 text survives. A newline, 0x0A, becomes
            // the four characters \x0A.
            if (byte >= 0x20 && byte != 0x7F)
            {
                printable.push_back(c);
                continue;
            }
            printable += "\\x";
            printable.push_back(HEX[byte >> 4]);
            printable.push_back(HEX[byte & 0xF]);
        }
        return printable;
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
        // Starts again from zero, so time beyond the interval is dropped rather than carried over.
        _timer = 0.0f;
        return true;
    }

    bool WarningLimiter::Warn(float frameSeconds, const std::string& source, const std::string& message)
    {
        // Time adds up only through calls, so the interval measures the time during which the
        // caller keeps warning.
        if (!Tick(frameSeconds))
            return false;
        Diagnostic(source, message);
        return true;
    }
}
