#pragma once
// Drives the platform performance counter from the test: time moves only when told.

#include "Platform/PerformanceCounter.h"

#include <cstdint>
#include <memory>

namespace TestSupport
{
    class FakeClock
    {
    public:
        // frequency: ticks per second of the fake counter.
        explicit FakeClock(std::int64_t frequency = 10000000, std::int64_t startTicks = 0)
            : _ticks(std::make_shared<std::int64_t>(startTicks))
        {
            auto ticks = _ticks;
            Platform::SetPerformanceCounterSource([ticks] { return *ticks; }, frequency);
        }
        ~FakeClock() { Platform::SetPerformanceCounterSource({}, 0); }
        FakeClock(const FakeClock&) = delete;
        FakeClock& operator=(const FakeClock&) = delete;

        void Advance(std::int64_t ticks) { *_ticks += ticks; }
        void Set(std::int64_t ticks) { *_ticks = ticks; }
        std::int64_t Ticks() const { return *_ticks; }

    private:
        std::shared_ptr<std::int64_t> _ticks;
    };
}
