#include "WinFramework/FrameTimer.h"
#include "Support/FakeClock.h"

#include <gtest/gtest.h>

// The timer's values live for the whole process and its program start is taken once, so each
// test measures from its own starting point and runs in any order or alone.

TEST(FrameTimer, MeasuresPreviousFrameFromStartToEnd)
{
    TestSupport::FakeClock clock(10000000, 5000); // 10 MHz counter
    FrameTimer::Init();
    const double start = FrameTimer::GetTimeSinceStartDouble();

    // A frame that is started but not ended measures nothing yet.
    FrameTimer::StartFrame();
    clock.Advance(7);
    FrameTimer::EndFrame();
    FrameTimer::StartFrame();
    EXPECT_DOUBLE_EQ(FrameTimer::GetDeltaTimeDouble(), 7e-7);

    clock.Advance(1000000); // 0.1 s outside any frame
    FrameTimer::StartFrame();
    clock.Advance(166667);  // 16.6667 ms
    FrameTimer::EndFrame();
    EXPECT_FLOAT_EQ(FrameTimer::GetDeltaTime(), 0.0166667f);
    EXPECT_DOUBLE_EQ(FrameTimer::GetDeltaTimeDouble(), 0.0166667);

    // Time between frames (a scene load) counts in no frame.
    clock.Advance(30000000);
    EXPECT_FLOAT_EQ(FrameTimer::GetDeltaTime(), 0.0166667f);

    // A second StartFrame before EndFrame measures from the second call.
    FrameTimer::StartFrame();
    clock.Advance(5000000);
    FrameTimer::StartFrame();
    clock.Advance(250000);
    FrameTimer::EndFrame();
    EXPECT_DOUBLE_EQ(FrameTimer::GetDeltaTimeDouble(), 0.025);

    // A second Init keeps the program start.
    const double since = FrameTimer::GetTimeSinceStartDouble();
    FrameTimer::Init();
    EXPECT_DOUBLE_EQ(FrameTimer::GetTimeSinceStartDouble(), since);
    EXPECT_NEAR(since - start, (7 + 1000000 + 166667 + 30000000 + 5000000 + 250000) / 1e7, 1e-9);
    EXPECT_FLOAT_EQ(FrameTimer::GetTimeSinceStart(), static_cast<float>(since));
}

TEST(FrameTimer, DoubleKeepsSubMicrosecondPrecisionOverLongSessions)
{
    // A counter near a 3-day session at 10 MHz, with a frequency that does not divide 1e9
    // evenly: the split conversion must not overflow or lose the remainder.
    const std::int64_t frequency = 3579545;
    const std::int64_t threeDays = frequency * 3 * 24 * 3600;
    TestSupport::FakeClock clock(frequency, 0);
    FrameTimer::Init();
    const double start = FrameTimer::GetTimeSinceStartDouble();
    clock.Set(threeDays);
    FrameTimer::StartFrame();
    clock.Advance(1); // one tick: about 279 ns
    FrameTimer::EndFrame();
    EXPECT_NEAR(FrameTimer::GetDeltaTimeDouble(), 1.0 / frequency, 1e-9);
    EXPECT_NEAR(FrameTimer::GetTimeSinceStartDouble() - start, 3.0 * 24 * 3600 + 1.0 / frequency, 1e-6);
}
