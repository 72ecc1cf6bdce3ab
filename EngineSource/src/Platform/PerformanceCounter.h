#pragma once
// Monotonic high-resolution clock in the shape of the Win32 performance counter.

#include <cstdint>
#include <functional>

namespace Platform
{
    // Current counter value in ticks; always succeeds on this platform.
    bool QueryPerformanceCounter(std::int64_t* counter);
    // Ticks per second; constant for the life of the process.
    bool QueryPerformanceFrequency(std::int64_t* frequency);

    // Replaces the clock with a source of tick counts (tests drive time this way);
    // an empty function restores the real clock. frequency is ticks per second.
    void SetPerformanceCounterSource(std::function<std::int64_t()> source, std::int64_t frequency);
}
