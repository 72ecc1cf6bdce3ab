/*
 * Pins the behaviour of the 3x3 matrix used for 2D transforms: row-major storage, products,
 * building of translate, rotate and scale matrices, inversion, truncation to decimal places, and
 * widening to a glm 4x4 matrix. Results are compared at three levels of strictness, from identical
 * bits through equal numbers to a tolerance, depending on how much rounding the operation may
 * introduce. Several operations write to an output argument, and the tests pass the input as that
 * output where working in place has to hold. The inversion tests also watch the engine's
 * assertions, because a singular matrix is reported that way.
 */
#include "Math/Matrix3x3.h"
#include "Support/AssertionWatch.h"
#include "Support/FloatBits.h"

#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

using MathLib::Matrix3x3;
using MathLib::Vector3D;

namespace
{
    const Matrix3x3 IDENTITY(1, 0, 0, 0, 1, 0, 0, 0, 1);
    const float HALF_PI = 1.5707964f;

    // Compares bit patterns, so +0 and -0 count as different and a NaN would match an identical
    // NaN.
    void ExpectExactlyEqual(const Matrix3x3& actual, const Matrix3x3& expected)
    {
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(TestSupport::FloatBits(actual.m[i]), TestSupport::FloatBits(expected.m[i]))
                << "element " << i << ": " << actual.m[i] << " vs " << expected.m[i];
    }

    // Equal as numbers, so the negated zero cofactors of an inverse match +0.
    void ExpectValuesEqual(const Matrix3x3& actual, const Matrix3x3& expected)
    {
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(actual.m[i], expected.m[i]) << "element " << i;
    }

    // For results that went through sine, cosine or a division, where the last bits may differ
    // from the ideal value.
    void ExpectNear(const Matrix3x3& actual, const Matrix3x3& expected, float tolerance)
    {
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }

    // Builds T * (R * S) from its parts. The z of position and scale has no effect, because the
    // third row and column belong to the homogeneous coordinate.
    Matrix3x3 Transform(Vector3D position, float rotation, Vector3D scale)
    {
        Matrix3x3 T, R, S, result;
        MathLib::Matrix3x3Translate(T, position);
        MathLib::Matrix3x3RotRad(R, rotation);
        MathLib::Matrix3x3Scale(S, scale);
        MathLib::Matrix3x3BuildTransform(result, T, R, S);
        return result;
    }
}

TEST(Matrix3x3, RowMajorPlainValue)
{
    // Nine floats and nothing more: the named elements must share storage with the array m, which
    // the checks of m02, m10 and m21 below rely on.
    static_assert(std::is_trivially_copyable<Matrix3x3>::value && sizeof(Matrix3x3) == 9 * sizeof(float), "");
    const Matrix3x3 M(1, 2, 3, 4, 5, 6, 7, 8, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(M.m[i], float(i + 1));
    // In row-major order element (row, column) sits at m[row * 3 + column], so m21 is m[7], which
    // holds 8.
    EXPECT_EQ(M.m02, 3.0f);
    EXPECT_EQ(M.m10, 4.0f);
    EXPECT_EQ(M.m21, 8.0f);

    const Matrix3x3 zero;
    for (float element : zero.m)
        EXPECT_EQ(TestSupport::FloatBits(element), 0u);

    Matrix3x3 id(M);
    MathLib::Matrix3x3Identity(id);
    ExpectExactlyEqual(id, IDENTITY);
}

TEST(Matrix3x3, Products)
{
    const Matrix3x3 a(1, 2, 3, 4, 5, 6, 7, 8, 9), b(2, 0, 1, -1, 3, 0, 0, 1, 4);
    // First row of a times the columns of b: 2 - 2 + 0 = 0, 6 + 3 + 0 = 9 and 1 + 0 + 12 = 13. The
    // reversed product below differs, which fixes the operand order.
    ExpectExactlyEqual(a * b, Matrix3x3(0, 9, 13, 3, 21, 28, 6, 33, 43));
    ExpectExactlyEqual(b * a, Matrix3x3(9, 12, 15, 11, 13, 15, 32, 37, 42));
    ExpectExactlyEqual(IDENTITY * a, a);

    const Vector3D v(1, -1, 2);
    // The vector is a column on the right: 1 - 2 + 6 = 5, 4 - 5 + 12 = 11, 7 - 8 + 18 = 17.
    const Vector3D product = a * v;
    EXPECT_EQ(product.x, 5.0f);
    EXPECT_EQ(product.y, 11.0f);
    EXPECT_EQ(product.z, 17.0f);

    // In place: the whole vector is read before the result is written.
    Vector3D w = v;
    MathLib::Matrix3x3MultVec3D(w, a, w);
    EXPECT_EQ(w.x, 5.0f);
    EXPECT_EQ(w.y, 11.0f);
    EXPECT_EQ(w.z, 17.0f);

    // A transform keeps a point's z at 1.
    const Vector3D moved = Transform(Vector3D(3, -2, 0), 0.7f, Vector3D(2, 5, 0)) * Vector3D(4, 9, 1);
    EXPECT_EQ(moved.z, 1.0f);
}

TEST(Matrix3x3, ElementaryTransforms)
{
    Matrix3x3 S, T, R;
    // The z of 99 must not reach the matrix; the last diagonal element stays 1 so that
    // translations keep working.
    MathLib::Matrix3x3Scale(S, Vector3D(2, 3, 99));
    ExpectExactlyEqual(S, Matrix3x3(2, 0, 0, 0, 3, 0, 0, 0, 1));
    MathLib::Matrix3x3Translate(T, Vector3D(5, 6, 99));
    ExpectExactlyEqual(T, Matrix3x3(1, 0, 5, 0, 1, 6, 0, 0, 1));
    MathLib::Matrix3x3RotRad(R, 0.5f);
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    // Positive angles turn counter-clockwise with y up: the x axis maps to (c, s).
    ExpectExactlyEqual(R, Matrix3x3(c, -s, 0, s, c, 0, 0, 0, 1));
}

TEST(Matrix3x3, BuildTransformScalesThenRotatesThenTranslates)
{
    const Matrix3x3 M = Transform(Vector3D(5, 6, 0), HALF_PI, Vector3D(2, 3, 0));
    // The point (1, 1) scales to (2, 3), turns by 90 degrees to (-3, 2), and moves by (5, 6) to
    // (2, 8). Another order would land elsewhere.
    const Vector3D p = M * Vector3D(1, 1, 1);
    EXPECT_NEAR(p.x, 2.0f, 1e-6f);
    EXPECT_NEAR(p.y, 8.0f, 1e-6f);
    EXPECT_EQ(p.z, 1.0f);

    // The arguments are taken by position: T * (R * S), whatever is passed.
    const Matrix3x3 a(1, 2, 0, 0, 1, 0, 0, 0, 1), b(0, -1, 0, 1, 0, 0, 0, 0, 1), c(3, 0, 0, 0, 4, 0, 0, 0, 1);
    Matrix3x3 built;
    MathLib::Matrix3x3BuildTransform(built, a, b, c);
    ExpectExactlyEqual(built, a * (b * c));
    MathLib::Matrix3x3BuildTransform(built, c, b, a);
    ExpectExactlyEqual(built, c * (b * a));
}

TEST(Matrix3x3, Inverse)
{
    // Created before the inversions, so the final count of zero covers each of them, the one just
    // above the threshold included.
    TestSupport::AssertionWatch watch;
    Matrix3x3 inverse;
    MathLib::Matrix3x3Inverse(inverse, IDENTITY);
    ExpectValuesEqual(inverse, IDENTITY);

    Matrix3x3 S;
    MathLib::Matrix3x3Scale(S, Vector3D(2, 4, 0));
    MathLib::Matrix3x3Inverse(inverse, S);
    ExpectValuesEqual(inverse, Matrix3x3(0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 1));

    // A general transform, inverted in place, undoes the original.
    const Matrix3x3 M = Transform(Vector3D(-3, 7, 0), 0.9f, Vector3D(1.5f, 0.5f, 0));
    // The output is also the input here, so the inverse must take what it needs from the source
    // before overwriting it.
    Matrix3x3 N = M;
    MathLib::Matrix3x3Inverse(N, N);
    ExpectNear(N * M, IDENTITY, 1e-6f);
    ExpectNear(M * N, IDENTITY, 1e-6f);

    // Just above the threshold still inverts.
    MathLib::Matrix3x3Scale(S, Vector3D(0.01f, 0.011f, 0));
    MathLib::Matrix3x3Inverse(inverse, S);
    // The determinant is 0.01 * 0.011 = 1.1e-4, slightly over the 1e-4 limit, and the first
    // element becomes 1 / 0.01 = 100.
    EXPECT_NEAR(inverse.m00, 100.0f, 1e-3f);
    EXPECT_EQ(watch.Fired(), 0u);
}

TEST(Matrix3x3, SingularInverseAssertsAndLeavesTheResult)
{
    struct Case
    {
        const char* name;
        Vector3D scale;
    };
    // With a scale matrix the determinant is x * y. A value equal to 1e-4 still counts as
    // singular, and so does -1e-5.
    const Case cases[] = {
        {"determinant 1e-5", Vector3D(0.001f, 0.01f, 0)},
        {"determinant exactly 1e-4", Vector3D(1e-4f, 1, 0)},
        {"negative tiny determinant", Vector3D(-0.001f, 0.01f, 0)},
        {"zero", Vector3D()},
    };
    const Matrix3x3 sentinel(9, 8, 7, 6, 5, 4, 3, 2, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix3x3 S;
        MathLib::Matrix3x3Scale(S, c.scale);
        // Filled with recognisable values, so any write to the output on the failing path shows up
        // in the bit comparison.
        Matrix3x3 result = sentinel;
        TestSupport::AssertionWatch watch;
        testing::internal::CaptureStderr();
        MathLib::Matrix3x3Inverse(result, S);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(watch.Fired(), 1u);
        EXPECT_EQ(watch.LastCondition(), "0 && \"This matrix cannot be inversed!\"");
        EXPECT_EQ(watch.LastFile(), "EngineSource/src/Math/Matrix3x3.cpp");
        EXPECT_NE(err.find("This matrix cannot be inversed!"), std::string::npos);
        ExpectExactlyEqual(result, sentinel);
    }
}

TEST(Matrix3x3, RoundTruncatesTowardZero)
{
    struct Case
    {
        float value;
        unsigned places;
        float expected;
    };
    // Digits are cut off, not rounded: 1.239 to 2 places goes through 123.9 to 123 and ends at
    // 1.23. Negative values move toward zero as well, so -2.7 gives -2 where a floor would give
    // -3.
    const Case cases[] = {
        {1.239f, 2, 1.23f}, // 1.2300000190734863
        {-1.239f, 2, -1.23f},
        {0.005f, 2, 0.0f},
        {2.7f, 0, 2.0f},
        {-2.7f, 0, -2.0f},
        {0.75f, 1, 0.7f},
    };
    for (const Case& c : cases)
    {
        Matrix3x3 M;
        for (float& element : M.m)
            element = c.value;
        MathLib::Matrix3x3Round(M, M, c.places); // in place
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(TestSupport::FloatBits(M.m[i]), TestSupport::FloatBits(c.expected))
                << c.value << " to " << c.places << " places: " << M.m[i];
    }
    EXPECT_EQ(TestSupport::FloatBits(1.23f), 0x3F9D70A4u);
}

TEST(Matrix3x3, RoundKeepsElementsBeyondThirtyTwoBitsUnchanged)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 3e7 * 100 and -5e9 * 100 are beyond 2^31; 21474836 * 100 rounds to 2^31 itself, while
    // 21474834 * 100 rounds to 2^31 - 256 and is still truncated.
    const Matrix3x3 M(3e7f, -5e9f, inf, -inf, nan, 21474836.0f, 1.239f, 21474834.0f, 1);
    Matrix3x3 rounded;
    MathLib::Matrix3x3Round(rounded, M, 2);
    EXPECT_EQ(rounded.m00, 3e7f);
    EXPECT_EQ(rounded.m01, -5e9f);
    EXPECT_EQ(rounded.m02, inf);
    EXPECT_EQ(rounded.m10, -inf);
    EXPECT_TRUE(std::isnan(rounded.m11));
    EXPECT_EQ(rounded.m12, 21474836.0f);
    EXPECT_EQ(rounded.m20, 1.23f);
    // The scaled value 2147483392 still fits in 32 bits, so it is truncated and scaled back by
    // 0.01, which need not return the original float.
    EXPECT_EQ(rounded.m21, 2147483392.0f * 0.01f);
    EXPECT_EQ(rounded.m22, 1.0f);

    // So many places that 10^n overflows: nothing can be truncated, every element stays.
    const Matrix3x3 small(1.5f, -0.25f, 0, 0, 1, 0, 3, 4, 1);
    // A float ends near 3.4e38, so 10^40 becomes infinity.
    MathLib::Matrix3x3Round(rounded, small, 40);
    ExpectExactlyEqual(rounded, small);
}

TEST(Matrix3x3, WidensToColumnMajorMat4)
{
    const Matrix3x3 M(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const glm::mat4 wide = MathLib::Matrix3x3ToMatrix4x4(M);
    const float* stored = glm::value_ptr(wide);
    // Read in groups of four as glm columns: the first is m00, m10, 0, m20. The matrix's third row
    // and column move to the w position, and z gets an identity row and column.
    const float expected[16] = {1, 4, 0, 7, 2, 5, 0, 8, 0, 0, 1, 0, 3, 6, 0, 9};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(stored[i], expected[i]) << "float " << i;

    Matrix3x3 T;
    MathLib::Matrix3x3Translate(T, Vector3D(3, 4, 0));
    const glm::mat4 translation = MathLib::Matrix3x3ToMatrix4x4(T);
    // Indexing a glm matrix selects a column, and the fourth one carries the translation.
    EXPECT_EQ(translation[3], glm::vec4(3, 4, 0, 1));
    // z passes through while x and y move.
    const glm::vec4 point = translation * glm::vec4(1, 1, 0.5f, 1);
    EXPECT_EQ(point, glm::vec4(4, 5, 0.5f, 1));
}
