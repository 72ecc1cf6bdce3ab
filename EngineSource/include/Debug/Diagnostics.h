#pragma once
// Run-time diagnostic lines: "[Source]: message" on standard output.

#include <string>

namespace Debug
{
    // Writes "[source]: message" and a line end to standard output, thread-safe.
    void Diagnostic(const std::string& source, const std::string& message);

    // Writes a whole line to standard output as it stands, thread-safe.
    void WriteLine(const std::string& line);

    // text with its control characters (below 0x20, and 0x7F) written as "\xNN", for text
    // read from a file that goes into a diagnostic line: it cannot break the line or drive
    // the terminal.
    std::string Printable(const std::string& text);

    // Limits a repeated warning to one line every 5 seconds of frame time.
    // The timer starts full, so the first warning is written at once.
    class WarningLimiter
    {
    public:
        static constexpr float INTERVAL_SECONDS = 5.0f;

        // Adds the frame time (seconds) and returns true when a line may be written;
        // the timer then restarts at 0.
        bool Tick(float frameSeconds);

        // Tick, and when allowed write the diagnostic line; returns whether it was written.
        bool Warn(float frameSeconds, const std::string& source, const std::string& message);

    private:
        float _timer = INTERVAL_SECONDS;
    };
}
