#include "Math/Matrix3x3.h"

#include "Debug/Assert.h"

#include <cmath>
#include <cstdint>

namespace MathLib
{
    namespace
    {
        // Smallest |determinant| still inverted.
        constexpr float MIN_INVERTIBLE_DETERMINANT = 1e-4f;
        // 2^31: products at or beyond it in magnitude have no 32-bit truncation.
        constexpr float INT32_LIMIT = 2147483648.0f;
    }

    Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b)
    {
        Matrix3x3 product;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                product.m[3 * r + c] =
                    a.m[3 * r] * b.m[c] + a.m[3 * r + 1] * b.m[3 + c] + a.m[3 * r + 2] * b.m[6 + c];
        return product;
    }

    Vector3D operator*(const Matrix3x3& M, const Vector3D& v)
    {
        return Vector3D(M.m00 * v.x + M.m01 * v.y + M.m02 * v.z, M.m10 * v.x + M.m11 * v.y + M.m12 * v.z,
                        M.m20 * v.x + M.m21 * v.y + M.m22 * v.z);
    }

    void Matrix3x3MultVec3D(Vector3D& result, const Matrix3x3& M, const Vector3D& v)
    {
        // The product is complete before result is written, so result may alias v.
        result = M * v;
    }

    void Matrix3x3Identity(Matrix3x3& M)
    {
        M = Matrix3x3(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    }

    void Matrix3x3Inverse(Matrix3x3& result, const Matrix3x3& M)
    {
        // Everything is read before result is written, so result may alias M.
        const float m00 = M.m00, m01 = M.m01, m02 = M.m02;
        const float m10 = M.m10, m11 = M.m11, m12 = M.m12;
        const float m20 = M.m20, m21 = M.m21, m22 = M.m22;

        const float c00 = m11 * m22 - m21 * m12;
        const float c02 = m10 * m21 - m20 * m11;
        const float det = m00 * c00 - m01 * (m10 * m22 - m20 * m12) + m02 * c02;

        if (!(std::fabs(det) > MIN_INVERTIBLE_DETERMINANT))
        {
            ENGINE_ASSERT(0 && "This matrix cannot be inversed!");
            return;
        }

        result = Matrix3x3((m11 * m22 - m21 * m12) / det, -(m01 * m22 - m02 * m21) / det,
                           (m01 * m12 - m02 * m11) / det,
                           -(m10 * m22 - m20 * m12) / det, (m00 * m22 - m02 * m20) / det,
                           -(m00 * m12 - m02 * m10) / det,
                           (m10 * m21 - m20 * m11) / det, -(m00 * m21 - m01 * m20) / det,
                           (m00 * m11 - m01 * m10) / det);
    }

    void Matrix3x3RotRad(Matrix3x3& result, float angle)
    {
        // At +-0 (every body that does not turn) the values are exact: cos 1, sin the angle itself.
        const bool zero = angle == 0.0f;
        const float c = zero ? 1.0f : std::cos(angle);
        const float s = zero ? angle : std::sin(angle);
        result = Matrix3x3(c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f);
    }

    void Matrix3x3Round(Matrix3x3& result, const Matrix3x3& M, unsigned n)
    {
        float p = 1.0f;
        for (unsigned i = 0; i < n; ++i)
            p *= 10.0f;
        const float r = 1.0f / p;

        Matrix3x3 rounded;
        for (int i = 0; i < 9; ++i)
        {
            const float scaled = M.m[i] * p;
            // Beyond 2^31 (or not finite) the truncation has no 32-bit value; such an element
            // already has no digits below 1 / p that a float could hold, so it stays as it is.
            if (std::fabs(scaled) < INT32_LIMIT)
                rounded.m[i] = static_cast<float>(static_cast<std::int32_t>(scaled)) * r;
            else
                rounded.m[i] = M.m[i];
        }
        result = rounded;
    }

    void Matrix3x3Scale(Matrix3x3& result, const Vector3D& v)
    {
        result = Matrix3x3(v.x, 0.0f, 0.0f, 0.0f, v.y, 0.0f, 0.0f, 0.0f, 1.0f);
    }

    void Matrix3x3Translate(Matrix3x3& result, const Vector3D& v)
    {
        result = Matrix3x3(1.0f, 0.0f, v.x, 0.0f, 1.0f, v.y, 0.0f, 0.0f, 1.0f);
    }

    void Matrix3x3BuildTransform(Matrix3x3& result, const Matrix3x3& T, const Matrix3x3& R, const Matrix3x3& S)
    {
        result = T * (R * S);
    }

    glm::mat4 Matrix3x3ToMatrix4x4(const Matrix3x3& M)
    {
        // glm stores column by column; z is passed through unchanged.
        glm::mat4 wide(1.0f);
        wide[0] = glm::vec4(M.m00, M.m10, 0.0f, M.m20);
        wide[1] = glm::vec4(M.m01, M.m11, 0.0f, M.m21);
        wide[2] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
        wide[3] = glm::vec4(M.m02, M.m12, 0.0f, M.m22);
        return wide;
    }
}
