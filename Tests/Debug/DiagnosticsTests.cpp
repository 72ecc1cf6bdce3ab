/*
 * Checks how failed assertions and repeated warnings are reported. A failed ENGINE_ASSERT writes
 * to stderr and lets the program go on, and an AssertionWatch, created before the failing call,
 * records its count, condition text and file. The limiter is driven by the frame times handed to
 * it, so the test passes five seconds without waiting.
 */
#include "Debug/Assert.h"
#include "Debug/Diagnostics.h"
#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>

namespace
{
    // The macro yields the condition's result, so the caller can leave before the division by
    // zero.
    int GuardedDivide(int a, int b)
    {
        if (!ENGINE_ASSERT(b != 0 && "Cannot divide by zero!"))
            return 0;
        return a / b;
    }
}

TEST(Assertion, ReportsConditionWithMessageAndContinues)
{
    TestSupport::AssertionWatch watch;
    testing::internal::CaptureStderr();
    EXPECT_EQ(GuardedDivide(6, 0), 0);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(watch.Fired(), 1u);
    EXPECT_EQ(watch.LastCondition(), "b != 0 && \"Cannot divide by zero!\"");
    EXPECT_EQ(watch.LastFile().rfind("EngineSource/", 0), std::string::npos); // test file is outside EngineSource
    EXPECT_NE(err.find("Cannot divide by zero!"), std::string::npos);

    EXPECT_EQ(GuardedDivide(6, 3), 2);
    EXPECT_EQ(watch.Fired(), 1u);
}

TEST(Assertion, FilePathIsBelowEngineSource)
{
    EXPECT_STREQ(Debug::SourcePathBelowEngine("/home/a/EngineSource/src/Math/Vector3D.cpp"),
                 "EngineSource/src/Math/Vector3D.cpp");
    // The last "EngineSource" in the path counts, which keeps a checkout inside a folder of the
    // same name short.
    EXPECT_STREQ(Debug::SourcePathBelowEngine("/x/EngineSource/y/EngineSource/include/A.h"),
                 "EngineSource/include/A.h");
    EXPECT_STREQ(Debug::SourcePathBelowEngine("Other/File.cpp"), "Other/File.cpp");
}

TEST(WarningLimiter, FirstAtOnceThenOncePerFiveSecondsOfFrameTime)
{
    Debug::WarningLimiter limiter;
    testing::internal::CaptureStdout();
    int written = 0;
    // First frame time is 0: still written at once.
    written += limiter.Warn(0.0f, "CameraSystem", "No camera component to show game view!");
    // 4.9 s of frames: nothing more.
    for (int i = 0; i < 49; ++i)
        written += limiter.Warn(0.1f, "CameraSystem", "No camera component to show game view!");
    EXPECT_EQ(written, 1);
    // Passing 5 s writes again.
    for (int i = 0; i < 2; ++i)
        written += limiter.Warn(0.1f, "CameraSystem", "No camera component to show game view!");
    const std::string out = testing::internal::GetCapturedStdout();
    // 49 steps of 0.1 s give 4.9 s; two more reach 5.1 s, clear of float rounding at exactly 5.
    EXPECT_EQ(written, 2);
    EXPECT_EQ(out.substr(0, out.find('\n')), "[CameraSystem]: No camera component to show game view!");
}
