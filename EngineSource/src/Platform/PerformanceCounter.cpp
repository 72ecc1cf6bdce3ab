/*
 * Reads time as a tick count with a matching ticks-per-second figure, taken from the steady clock
 * or from an installed replacement. Both queries test the same g_source, so count and frequency
 * switch together when a source is set or emptied.
 */
#include "Platform/PerformanceCounter.h"

#include <chrono>
#include <utility>

namespace Platform
{
    namespace
    {
        constexpr std::int64_t STEADY_CLOCK_FREQUENCY = 1000000000; // nanosecond ticks

        std::function<std::int64_t()> g_source;
        std::int64_t g_frequency = STEADY_CLOCK_FREQUENCY;
    }

    bool QueryPerformanceCounter(std::int64_t* counter)
    {
        if (counter == nullptr)
            return false;
        if (g_source)
        {
            *counter = g_source();
            return true;
        }
        *counter = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch()).count();
        return true;
    }

    bool QueryPerformanceFrequency(std::int64_t* frequency)
    {
        if (frequency == nullptr)
            return false;
        *frequency = g_source ? g_frequency : STEADY_CLOCK_FREQUENCY;
        return true;
    }

    void SetPerformanceCounterSource(std::function<std::int64_t()> source, std::int64_t frequency)
    {
        g_source = std::move(source);
        // Zero or a negative frequency becomes 1000000000, so a caller dividing by it gets a
        // usable rate.
        g_frequency = frequency > 0 ? frequency : STEADY_CLOCK_FREQUENCY;
    }
}
