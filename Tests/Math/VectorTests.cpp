/*
 * Pins the arithmetic of the 2D, 3D and 4D vectors: layout, operators, equality, lengths and
 * products, clamping, interpolation, damping and normalisation. Most Vector3D results are compared
 * by bit pattern, so the tests fix the order of floating-point operations and the sign of zeros as
 * well as the values. Normalising a zero vector is treated apart: Vector3D asserts and divides
 * regardless, Vector2D divides silently. Output arguments may alias inputs in the normalisation
 * tests.
 */
#include "Math/Vector2D.h"
#include "Math/Vector3D.h"
#include "Math/Vector4D.h"
#include "Support/AssertionWatch.h"
#include "Support/FloatBits.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

using MathLib::Vector2D;
using MathLib::Vector3D;
using MathLib::Vector4D;
using TestSupport::FloatBits;

namespace
{
    // The text must equal the asserted expression character by character, parameter name included,
    // so renaming that parameter in the engine breaks the comparison.
    const char* const ZERO_VECTOR_ASSERTION =
        "(Vector3DLength(pVec0) > FLT_EPSILON) && \"You cannot normalize a zero vector!\"";

    // Stricter than operator==, which has a tolerance and treats -0 and +0 as equal.
    void ExpectBitsEqual(const Vector3D& actual, const Vector3D& expected)
    {
        EXPECT_EQ(FloatBits(actual.x), FloatBits(expected.x)) << actual.x << " vs " << expected.x;
        EXPECT_EQ(FloatBits(actual.y), FloatBits(expected.y)) << actual.y << " vs " << expected.y;
        EXPECT_EQ(FloatBits(actual.z), FloatBits(expected.z)) << actual.z << " vs " << expected.z;
    }
}

TEST(Vector, PlainZeroedValues)
{
    static_assert(std::is_trivially_copyable<Vector2D>::value && sizeof(Vector2D) == 2 * sizeof(float), "");
    static_assert(std::is_trivially_copyable<Vector3D>::value && sizeof(Vector3D) == 3 * sizeof(float), "");
    static_assert(std::is_trivially_copyable<Vector4D>::value && sizeof(Vector4D) == 4 * sizeof(float), "");

    const Vector2D v2;
    const Vector3D v3;
    const Vector4D v4;
    // Joining the bits with OR gives 0 just when each component is exactly +0; a -0 would leave
    // the sign bit set.
    EXPECT_EQ(FloatBits(v2.x) | FloatBits(v2.y), 0u);
    EXPECT_EQ(FloatBits(v3.x) | FloatBits(v3.y) | FloatBits(v3.z), 0u);
    EXPECT_EQ(FloatBits(v4.x) | FloatBits(v4.y) | FloatBits(v4.z) | FloatBits(v4.w), 0u);

    const Vector4D c(1, 2, 3, 4);
    EXPECT_EQ(c.x, 1.0f);
    EXPECT_EQ(c.y, 2.0f);
    EXPECT_EQ(c.z, 3.0f);
    EXPECT_EQ(c.w, 4.0f);
}

TEST(Vector3D, EqualityIsAbsoluteAndStrictPerComponent)
{
    const float above1e8 = std::nextafter(1e8f, 2e8f); // 1e8 + 8
    struct Case
    {
        Vector3D a, b;
        bool equal;
    };
    // FLT_EPSILON is about 1.19e-7, so a gap of 1e-8 is equal and a gap of 2e-7 is not. The
    // comparison is a strict less-than on each component, whatever its size.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0.00000001f}, true},
        {{0, 0, 0}, {0, 0, 0.0000002f}, false},
        {{1e8f, 0, 0}, {above1e8, 0, 0}, false}, // tolerance does not grow with magnitude
        {{0, 0, 0}, {FLT_EPSILON, 0, 0}, false}, // exactly epsilon apart is not within it
        {{0, 0, 0}, {0, -FLT_EPSILON / 2, 0}, true},
        {{1, 2, 3}, {1, 2.001f, 3}, false},
        {{0.0f, 0, 0}, {-0.0f, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.x << "," << c.a.y << "," << c.a.z << " vs " << c.b.x << "," << c.b.y
                                       << "," << c.b.z;
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(Vector, NegationFlipsSignBits)
{
    const Vector2D n2 = -Vector2D(0.0f, 0.0f);
    // The value -0 has just the sign bit set. Subtracting from zero would give +0 instead, so this
    // requires a true negation.
    EXPECT_EQ(FloatBits(n2.x), 0x80000000u);
    EXPECT_EQ(FloatBits(n2.y), 0x80000000u);
    ExpectBitsEqual(-Vector3D(0.0f, -2.5f, 1.0f), Vector3D(-0.0f, 2.5f, -1.0f));
}

TEST(Vector2D, Arithmetic)
{
    const Vector2D a(2, 3), b(-4, 0.5f);
    // The product of two vectors works per component: 2 * -4 = -8 and 3 * 0.5 = 1.5. The dot
    // product below adds these to -6.5.
    const Vector2D product = a * b;
    EXPECT_EQ(product.x, -8.0f);
    EXPECT_EQ(product.y, 1.5f);
    const Vector2D scaledRight = a * 2.0f, scaledLeft = 2.0f * a;
    EXPECT_EQ(scaledRight.x, 4.0f);
    EXPECT_EQ(scaledLeft.y, 6.0f);
    const Vector2D difference = a - b, sum = a + b;
    EXPECT_EQ(difference.x, 6.0f);
    EXPECT_EQ(difference.y, 2.5f);
    EXPECT_EQ(sum.x, -2.0f);
    EXPECT_EQ(sum.y, 3.5f);
    EXPECT_EQ(MathLib::Vector2DDotProduct(a, b), -6.5f);
    EXPECT_EQ(MathLib::Vector2DSquareLength(a), 13.0f);

    Vector2D v(1, 1);
    // Compound operators return the vector itself, so they chain: (1, 1) becomes (3, 3) and then
    // (4, 2).
    Vector2D& same = ((v *= 3.0f) += Vector2D(1, -1));
    EXPECT_EQ(&same, &v);
    EXPECT_EQ(v.x, 4.0f);
    EXPECT_EQ(v.y, 2.0f);
}

TEST(Vector2D, NormalizeDoesNotCheckForZero)
{
    TestSupport::AssertionWatch watch;
    Vector2D v(3, 4);
    // Output and input are the same object, so the length has to be computed before x is
    // overwritten: 3 / 5 and 4 / 5.
    MathLib::Vector2DNormalize(v, v);
    EXPECT_EQ(v.x, 3.0f / 5.0f);
    EXPECT_EQ(v.y, 4.0f / 5.0f);

    Vector2D zero;
    // Zero divided by a zero length gives NaN in both components, and the watch confirms that no
    // assertion reports it.
    MathLib::Vector2DNormalize(zero, Vector2D());
    EXPECT_TRUE(std::isnan(zero.x));
    EXPECT_TRUE(std::isnan(zero.y));
    EXPECT_EQ(watch.Fired(), 0u);
}

TEST(Vector3D, ScalarAndVectorOperators)
{
    const Vector3D a(1, -2, 3), b(0.5f, 4, -1);
    ExpectBitsEqual(a + b, Vector3D(1.5f, 2, 2));
    ExpectBitsEqual(a - b, Vector3D(0.5f, -6, 4));
    ExpectBitsEqual(a * 2.0f, Vector3D(2, -4, 6));
    ExpectBitsEqual(2.0f * a, Vector3D(2, -4, 6));

    // Division is a true division: 3 / 7 differs from 3 * (1 / 7) in single precision.
    volatile float seven = 7.0f;
    // Reading the divisor from a volatile keeps the compiler from folding the division, so the
    // quotient is computed at run time like the one in the operator.
    const float quotient = 3.0f / seven;
    ASSERT_NE(quotient, 3.0f * (1.0f / seven));
    ExpectBitsEqual(Vector3D(3, 3, 3) / seven, Vector3D(quotient, quotient, quotient));

    Vector3D v(3, 3, 3);
    Vector3D& same = (((v /= seven) *= 7.0f) += Vector3D(1, 1, 1)) -= Vector3D(0, 2, 4);
    EXPECT_EQ(&same, &v);
    const float back = quotient * 7.0f;
    // Built with the same steps as the chain above, rounding included: 3 / 7 * 7, plus 1, minus 0,
    // 2 or 4. Writing 4, 2 and 0 would assume that the division and multiplication cancel exactly.
    ExpectBitsEqual(v, Vector3D(back + 1.0f, back + 1.0f - 2.0f, back + 1.0f - 4.0f));
}

TEST(Vector3D, LengthsDistancesAndProducts)
{
    const Vector3D a(1, 2, 2), b(4, 6, 2);
    // The numbers are chosen to come out whole: 1 + 4 + 4 = 9 with root 3, and a to b is (3, 4, 0)
    // with length 5.
    EXPECT_EQ(MathLib::Vector3DLength(a), 3.0f);
    EXPECT_EQ(MathLib::Vector3DSquareLength(a), 9.0f);
    EXPECT_EQ(MathLib::Vector3DDistance(a, b), 5.0f);
    EXPECT_EQ(MathLib::Vector3DSquareDistance(a, b), 25.0f);
    EXPECT_EQ(MathLib::Vector3DDotProduct(a, b), 20.0f);

    // This is x1 * y2 - y1 * x2; the z values 7 and 9 are there to show that they are ignored.
    // Swapping the order of the axes flips the sign.
    EXPECT_EQ(MathLib::Vector3DCross2D(Vector3D(1, 0, 7), Vector3D(0, 1, 9)), 1.0f);
    EXPECT_EQ(MathLib::Vector3DCross2D(Vector3D(0, 1, 0), Vector3D(1, 0, 0)), -1.0f);
    // A scalar s crossed with (x, y) gives (-s * y, s * x), here (-2 * 4, 2 * 3), and z comes out
    // as 0.
    ExpectBitsEqual(MathLib::Vector3DCrossScalar(2.0f, Vector3D(3, 4, 9)), Vector3D(-8, 6, 0));

    Vector3D abs;
    // The -0 input must come out as +0, which a test of the form x < 0 ? -x : x would miss.
    MathLib::Vector3DAbs(abs, Vector3D(-0.0f, -2, 3));
    ExpectBitsEqual(abs, Vector3D(0.0f, 2, 3));
}

TEST(Vector3D, Clamp2DTestsUpperBoundFirstAndPassesZ)
{
    struct Case
    {
        Vector3D v, min, max, expected;
    };
    const Case cases[] = {
        {{5, -5, 9}, {0, 0, 0}, {1, 1, 1}, {1, 0, 9}},
        {{0.5f, 0.25f, -3}, {0, 0, 0}, {1, 1, 1}, {0.5f, 0.25f, -3}},
        // Crossed bounds: above max gives max, below min gives min.
        {{3, 0.5f, 0}, {5, 5, 0}, {1, 1, 0}, {1, 5, 0}},
    };
    // In the crossed row, x = 3 exceeds max 1 and gives 1 although it is also below min 5. Testing
    // the lower bound first would give 5.
    for (const Case& c : cases)
        ExpectBitsEqual(MathLib::Vector3DClamp2D(c.v, c.min, c.max), c.expected);
}

TEST(Vector, LerpsClampT)
{
    const Vector3D a(1, 2, 3), b(5, -2, 4);
    struct Case
    {
        float t;
        Vector3D expected;
    };
    // At t = 0.25 the result is a + (4, -4, 1) * 0.25 = (2, 1, 3.25). The end is written as a + (b
    // - a), since that sum need not equal b bit for bit in general.
    const Case cases[] = {
        {-0.5f, a}, {0.0f, a}, {0.25f, {2, 1, 3.25f}}, {1.0f, a + (b - a)}, {2.0f, a + (b - a)},
    };
    for (const Case& c : cases)
        ExpectBitsEqual(MathLib::Vector3DLerp(a, b, c.t), c.expected);

    const Vector2D a2(1, 2), b2(3, -6);
    const Vector2D high = MathLib::Vector2DLerp(a2, b2, 3.0f), low = MathLib::Vector2DLerp(a2, b2, -3.0f),
                   mid = MathLib::Vector2DLerp(a2, b2, 0.5f);
    EXPECT_EQ(high.x, 3.0f);
    EXPECT_EQ(high.y, -6.0f);
    EXPECT_EQ(low.x, 1.0f);
    EXPECT_EQ(low.y, 2.0f);
    EXPECT_EQ(mid.x, 2.0f);
    EXPECT_EQ(mid.y, -2.0f);

    const Vector4D a4(0, 1, 2, 3), b4(4, 1, -2, 0.5f);
    // At a quarter of the way, w is 3 + (0.5 - 3) * 0.25 = 2.375, so the fourth component is
    // interpolated like the others.
    const Vector4D over = MathLib::Vector4DLerp(a4, b4, 1.5f), under = MathLib::Vector4DLerp(a4, b4, -1.0f),
                   quarter = MathLib::Vector4DLerp(a4, b4, 0.25f);
    EXPECT_EQ(over.x, 4.0f);
    EXPECT_EQ(over.z, -2.0f);
    EXPECT_EQ(over.w, 0.5f);
    EXPECT_EQ(under.x, 0.0f);
    EXPECT_EQ(under.w, 3.0f);
    EXPECT_EQ(quarter.x, 1.0f);
    EXPECT_EQ(quarter.y, 1.0f);
    EXPECT_EQ(quarter.z, 1.0f);
    EXPECT_EQ(quarter.w, 2.375f);
}

TEST(Vector3D, AddScaledStepsFromBToAPlusScaledC)
{
    const Vector3D a(1, 2, 3), b(10, -4, 0.5f), c(2, 4, -8);
    // At t = 0.5 this is (1, 2, 3) + (2, 4, -8) * 0.5 = (2, 4, -1). In exact arithmetic b cancels
    // out.
    ExpectBitsEqual(MathLib::Vector3DAddScaled(a, b, c, 0.5f), Vector3D(2, 4, -1));
    ExpectBitsEqual(MathLib::Vector3DAddScaled(a, b, c, 5.0f), Vector3D(3, 6, -5)); // t clamped to 1
    ExpectBitsEqual(MathLib::Vector3DAddScaled(a, b, c, -1.0f), a);                 // t clamped to 0

    // Computed as a step from b: with b far away, the result carries b's rounding.
    const Vector3D far(1e8f, 0, 0);
    const Vector3D stepped = MathLib::Vector3DAddScaled(Vector3D(1, 0, 0), far, Vector3D(), 0.0f);
    // Floats near 1e8 are 8 apart, so 1e8 - 1 rounds back to 1e8 and the x of a is lost: the
    // result is 0, not 1.
    EXPECT_EQ(stepped.x, (0.0f - (1e8f - 1.0f)) + 1e8f);
    EXPECT_EQ(stepped.x, 0.0f);
}

TEST(Vector3D, SmoothDamp)
{
    // Stiffness 0: the velocity is kept and the position moves by velocity * step.
    Vector3D velocity(2, -4, 1);
    const Vector3D moved =
        MathLib::Vector3DSmoothDamp(Vector3D(100, 100, 100), Vector3D(1, 1, 1), velocity, 0.5f, 0.0f);
    // The distant target has no pull without stiffness: (1, 1, 1) + (2, -4, 1) * 0.5 = (2, -1,
    // 1.5).
    ExpectBitsEqual(velocity, Vector3D(2, -4, 1));
    ExpectBitsEqual(moved, Vector3D(2, -1, 1.5f));

    // One step from rest uses the new velocity: v = k * d * step, p = v * step.
    velocity = Vector3D();
    const Vector3D first = MathLib::Vector3DSmoothDamp(Vector3D(10, 0, 0), Vector3D(), velocity, 0.5f, 4.0f);
    // The velocity is 4 * 10 * 0.5 = 20, and the position is 20 * 0.5 = 10. Moving by the old
    // velocity would leave the position at 0 in this step.
    ExpectBitsEqual(velocity, Vector3D(20, 0, 0));
    ExpectBitsEqual(first, Vector3D(10, 0, 0));

    // A critically damped follow settles on the target without swinging past it.
    Vector3D position, speed;
    const Vector3D target(10, -5, 0);
    float lowestX = 0.0f, largestX = 0.0f;
    // Velocity is carried from frame to frame by reference, so the same variable must be passed
    // each time. The 300 steps of 1/60 cover five seconds.
    for (int frame = 0; frame < 300; ++frame)
    {
        position = MathLib::Vector3DSmoothDamp(target, position, speed, 1.0f / 60.0f, 100.0f);
        largestX = std::fmax(largestX, position.x);
        lowestX = std::fmin(lowestX, position.x);
    }
    EXPECT_NEAR(position.x, 10.0f, 1e-3f);
    EXPECT_NEAR(position.y, -5.0f, 1e-3f);
    // The extremes are tracked over the whole run because an overshoot that later settles would
    // not show in the final position.
    EXPECT_LE(largestX, 10.0f + 1e-3f);
    EXPECT_GE(lowestX, 0.0f);
}

TEST(Vector3D, NormalizeAndEdgeNormal)
{
    TestSupport::AssertionWatch watch;
    Vector3D v(3, 0, 4);
    MathLib::Vector3DNormalize(v, v); // in place
    ExpectBitsEqual(v, Vector3D(3.0f / 5.0f, 0, 4.0f / 5.0f));

    // The normal is (y, -x) divided by its length: (3, 0) gives (0, -1). With x = 0 the negation
    // leaves a -0 in y, as the next line expects.
    ExpectBitsEqual(MathLib::Vector3DEdgeNormal(Vector3D(3, 0, 0)), Vector3D(0, -1, 0));
    ExpectBitsEqual(MathLib::Vector3DEdgeNormal(Vector3D(0, 2, 7)), Vector3D(1, -0.0f, 0));
    EXPECT_EQ(watch.Fired(), 0u);
}

TEST(Vector3D, NormalizingAZeroVectorAssertsAndStillDivides)
{
    struct Case
    {
        const char* name;
        Vector3D input;
        bool edgeNormal;
        Vector3D expected; // NaN components compared by isnan
    };
    const float nan = std::nanf("");
    // The assertion needs a length strictly above FLT_EPSILON, so equality fires it too. The
    // division still happens: 1e-8 / 1e-8 is 1, while 0 / 0 is NaN. An edge along z alone has no x
    // or y, so its normal has zero length.
    const std::vector<Case> cases = {
        {"zero", Vector3D(), false, Vector3D(nan, nan, nan)},
        {"below epsilon", Vector3D(1e-8f, 0, 0), false, Vector3D(1, 0, 0)},
        {"exactly epsilon", Vector3D(0, FLT_EPSILON, 0), false, Vector3D(0, 1, 0)},
        {"edge normal of z only", Vector3D(0, 0, 5), true, Vector3D(nan, nan, nan)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new watch in each round keeps the expected count at one per case.
        TestSupport::AssertionWatch watch;
        testing::internal::CaptureStderr();
        Vector3D result(9, 9, 9);
        if (c.edgeNormal)
            result = MathLib::Vector3DEdgeNormal(c.input);
        else
            MathLib::Vector3DNormalize(result, c.input);
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(watch.Fired(), 1u);
        EXPECT_EQ(watch.LastCondition(), ZERO_VECTOR_ASSERTION);
        EXPECT_EQ(watch.LastFile(), "EngineSource/src/Math/Vector3D.cpp");
        EXPECT_NE(err.find("You cannot normalize a zero vector!"), std::string::npos);
        const float got[] = {result.x, result.y, result.z};
        const float want[] = {c.expected.x, c.expected.y, c.expected.z};
        for (int i = 0; i < 3; ++i)
        {
            // NaN compares unequal even to itself, so an equality check would fail where NaN is
            // the wanted result.
            if (std::isnan(want[i]))
                EXPECT_TRUE(std::isnan(got[i])) << i;
            else
                EXPECT_EQ(got[i], want[i]) << i;
        }
    }
}
