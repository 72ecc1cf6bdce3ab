/*
 * Turns performance-counter readings into nanoseconds and derives frame durations and elapsed time
 * from them. StartFrame notes a start and counts the frame; EndFrame publishes that start together
 * with the end, so while a frame runs the delta getters still describe the previous one.
 */
#include "WinFramework/FrameTimer.h"

#include "Platform/PerformanceCounter.h"

#include <cstdint>

namespace FrameTimer
{
    namespace
    {
        constexpr std::int64_t NANOSECONDS_PER_SECOND = 1000000000;

        bool g_initialised = false;
        std::int64_t g_programStart = 0;
        std::int64_t g_currentFrameStart = 0;
        std::int64_t g_measuredFrameStart = 0;
        std::int64_t g_measuredFrameEnd = 0;
        std::uint64_t g_frameNumber = 0;

        // For example, a counter of 25000001 at 10000000 ticks per second gives 2 s plus 5000001 *
        // 1e9 / 1e7 ns, which is 2500000100 ns.
        std::int64_t NowNanoseconds()
        {
            std::int64_t counter = 0;
            std::int64_t frequency = 1;
            Platform::QueryPerformanceCounter(&counter);
            Platform::QueryPerformanceFrequency(&frequency);
            // Split so that counter * 1e9 cannot overflow.
            return (counter / frequency) * NANOSECONDS_PER_SECOND
                 + ((counter % frequency) * NANOSECONDS_PER_SECOND) / frequency;
        }
    }

    void Init()
    {
        if (g_initialised)
            return;
        g_programStart = NowNanoseconds();
        g_initialised = true;
    }

    void StartFrame()
    {
        g_currentFrameStart = NowNanoseconds();
        ++g_frameNumber;
    }

    void EndFrame()
    {
        g_measuredFrameEnd = NowNanoseconds();
        // Copied only now: if StartFrame wrote it directly, the getters would pair a new start
        // with the previous frame's end.
        g_measuredFrameStart = g_currentFrameStart;
    }

    float GetDeltaTime()
    {
        // Subtracting as integers first keeps the small difference exact; only the result is
        // rounded to float.
        return static_cast<float>(g_measuredFrameEnd - g_measuredFrameStart) / 1e9f;
    }

    double GetDeltaTimeDouble()
    {
        return static_cast<double>(g_measuredFrameEnd - g_measuredFrameStart) / 1e9;
    }

    float GetTimeSinceStart()
    {
        return static_cast<float>(NowNanoseconds() - g_programStart) / 1e9f;
    }

    double GetTimeSinceStartDouble()
    {
        return static_cast<double>(NowNanoseconds() - g_programStart) / 1e9;
    }

    std::uint64_t GetFrameNumber()
    {
        return g_frameNumber;
    }
}
