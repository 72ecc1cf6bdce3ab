/*
 * Checks clamping, interpolation, sign, angle wrapping, easing and random floats against known
 * results. The fixed cases use EXPECT_EQ, so floats must match exactly and a change in precision
 * or order of operations can fail them. The random tests check range and repeatability instead,
 * and call Detail::UnitToRange directly for the rounding at the upper bound, which random draws
 * would rarely reach.
 */
#include "Math/MathLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using MathLib::Vector3D;

TEST(MathLib, ClampRefWritesAndReturnsTheClampedValue)
{
    struct Case
    {
        float value, min, max, expected;
    };
    const Case cases[] = {
        {5, 0, 1, 1}, {-5, 0, 1, 0}, {0.5f, 0, 1, 0.5f},
        {3, 5, 1, 5}, // crossed bounds: the lower bound is tested first
        {0, 5, 1, 5},
    };
    for (const Case& c : cases)
    {
        // ClampRef changes its argument, so it works on a copy of the const case, and both the
        // returned and the written value are checked.
        float value = c.value;
        EXPECT_EQ(MathLib::ClampRef(value, c.min, c.max), c.expected) << c.value;
        EXPECT_EQ(value, c.expected);
    }
}

TEST(MathLib, LerpOnlyClampsInTheClampedForm)
{
    EXPECT_EQ(MathLib::Lerp(0, 10, 2), 20.0f);
    EXPECT_EQ(MathLib::Lerp(0, 10, -1), -10.0f);
    EXPECT_EQ(MathLib::Lerp(2, 4, 0.5f), 3.0f);
    EXPECT_EQ(MathLib::LerpClamped(0, 10, 2), 10.0f);
    EXPECT_EQ(MathLib::LerpClamped(0, 10, -1), 0.0f);
    EXPECT_EQ(MathLib::LerpClamped(2, 4, 0.5f), 3.0f);
}

TEST(MathLib, Sign)
{
    EXPECT_EQ(MathLib::Sign(-3), -1.0f);
    EXPECT_EQ(MathLib::Sign(0.25f), 1.0f);
    // Zero has no sign here and gives NaN, which compares unequal even to itself, so isnan is
    // needed.
    EXPECT_TRUE(std::isnan(MathLib::Sign(0)));
}

TEST(Angles, DegToRadGivesTheNearestSinglePrecisionAngles)
{
    // Single precision throughout: the results are the floats nearest pi, pi/2, pi/4 and 2 pi.
    EXPECT_EQ(DegToRad(180), 3.1415927f);
    EXPECT_EQ(DegToRad(90), 1.5707964f);
    EXPECT_EQ(DegToRad(-90), -1.5707964f);
    EXPECT_EQ(DegToRad(45), 0.7853982f);
    EXPECT_EQ(DegToRad(360), 6.2831855f);
    float full = DegToRad(360);
    WrapAngle(full);
    EXPECT_EQ(full, 6.2831855f) << "a whole turn is not beyond 2 pi";
}

// One turn of 2 pi is taken off or added at most: 20 becomes 13.716814, which is still beyond a
// turn. Callers with larger angles have to wrap again.
TEST(Angles, WrapAngleMovesOnceTowardZero)
{
    struct Case
    {
        float angle, expected;
    };
    const Case cases[] = {
        {7.0f, 0.7168145f},   {-7.0f, -0.7168145f}, {20.0f, 13.716814f}, // one step only
        {6.2831855f, 6.2831855f}, {-6.2831855f, -6.2831855f},             // not beyond 2 pi
        {1.0f, 1.0f},         {0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        float angle = c.angle;
        WrapAngle(angle);
        EXPECT_EQ(angle, c.expected) << c.angle;
    }
}

TEST(Easing, CurvesPassThroughStartMidpointAndEnd)
{
    const Vector3D start(2, -4, 1), end(10, 4, -3);
    const float duration = 2.0f;
    struct Case
    {
        float t;
        Vector3D expected;
    };
    // At t = 0.5 a quarter of the duration has passed, the eased share is 2 * 0.25 * 0.25 = 0.125,
    // and x is 2 + 8 * 0.125 = 3.
    const Case inOut[] = {
        {0.0f, start}, {0.5f, {3, -3, 0.5f}}, {1.0f, {6, 0, -1}}, {1.5f, {9, 3, -2.5f}}, {2.0f, end},
    };
    for (const Case& c : inOut)
    {
        const Vector3D v = EaseInOutQuad(c.t, start, end, duration);
        EXPECT_EQ(v.x, c.expected.x) << c.t;
        EXPECT_EQ(v.y, c.expected.y) << c.t;
        EXPECT_EQ(v.z, c.expected.z) << c.t;
    }

    // Halfway, the eased share is 1 - 0.5 * 0.5 = 0.75, so x is 2 + 8 * 0.75 = 8.
    const Case out[] = {{0.0f, start}, {1.0f, {8, 2, -2}}, {2.0f, end}};
    for (const Case& c : out)
    {
        const Vector3D v = EaseOutQuad(c.t, start, end, duration);
        EXPECT_EQ(v.x, c.expected.x) << c.t;
        EXPECT_EQ(v.y, c.expected.y) << c.t;
        EXPECT_EQ(v.z, c.expected.z) << c.t;
    }
}

TEST(Random, RandomFloatStaysInTheHalfOpenRange)
{
    // Equal bounds leave an empty half-open range, and the bound itself is returned.
    EXPECT_EQ(RandomFloat(3.5f, 3.5f), 3.5f);
    for (int i = 0; i < 200; ++i)
    {
        const float value = RandomFloat(-1.0f, 2.0f);
        ASSERT_GE(value, -1.0f);
        ASSERT_LT(value, 2.0f);
    }
}

TEST(Random, SeedingRepeatsTheSequence)
{
    MathLib::SeedRandom(1234u);
    std::vector<float> first;
    for (int i = 0; i < 8; ++i)
        first.push_back(RandomFloat(0.0f, 10.0f));
    // The same seed must restart the sequence from its first value, whatever was drawn in between.
    MathLib::SeedRandom(1234u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(RandomFloat(0.0f, 10.0f), first[i]) << i;
    MathLib::SeedRandom(4321u);
    EXPECT_NE(RandomFloat(0.0f, 10.0f), first[0]);
}

TEST(Random, NarrowingNeverReachesTheUpperBound)
{
    const double justBelowOne = std::nextafter(1.0, 0.0);
    EXPECT_EQ(MathLib::Detail::UnitToRange(0.0, 2.0f, 4.0f), 2.0f);
    EXPECT_EQ(MathLib::Detail::UnitToRange(0.5, 2.0f, 4.0f), 3.0f);
    // In double this is below 4, but it narrows to 4 itself.
    EXPECT_EQ(MathLib::Detail::UnitToRange(justBelowOne, 2.0f, 4.0f), std::nextafter(4.0f, 0.0f));
    EXPECT_EQ(MathLib::Detail::UnitToRange(justBelowOne, 0.0f, 1.0f), std::nextafter(1.0f, 0.0f));
    // With equal bounds the result must stay at 5 and not be moved to the next float below, which
    // would lie under the lower bound.
    EXPECT_EQ(MathLib::Detail::UnitToRange(justBelowOne, 5.0f, 5.0f), 5.0f);
}
