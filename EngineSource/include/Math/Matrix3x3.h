#pragma once
// 3x3 float matrix of 2D transforms: row-major storage (element (r, c) at index 3r + c), used
// with column vectors, translation in m02 and m12. A plain value; zero when default-constructed.

#include "Math/Vector3D.h"

#include <glm/mat4x4.hpp>

namespace MathLib
{
    union Matrix3x3
    {
        struct
        {
            float m00, m01, m02;
            float m10, m11, m12;
            float m20, m21, m22;
        };
        float m[9];

        constexpr Matrix3x3() : m{} {}
        constexpr Matrix3x3(float a00, float a01, float a02, float a10, float a11, float a12, float a20, float a21,
                            float a22)
            : m{a00, a01, a02, a10, a11, a12, a20, a21, a22}
        {
        }
    };

    // Matrix product; each element sums its three terms left to right.
    Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b);
    // Matrix times column vector.
    Vector3D operator*(const Matrix3x3& M, const Vector3D& v);

    // result = M * v; result may be v itself.
    void Matrix3x3MultVec3D(Vector3D& result, const Matrix3x3& M, const Vector3D& v);
    void Matrix3x3Identity(Matrix3x3& M);
    // Inverse by cofactors; result may be M itself. Asserts and leaves result untouched when
    // |det| is not above 1e-4.
    void Matrix3x3Inverse(Matrix3x3& result, const Matrix3x3& M);
    // Rotation by angle radians (counter-clockwise).
    void Matrix3x3RotRad(Matrix3x3& result, float angle);
    // Every element truncated toward zero to n decimal places; result may be M itself. Elements
    // too large to truncate in 32 bits, and non-finite ones, are kept as they are.
    void Matrix3x3Round(Matrix3x3& result, const Matrix3x3& M, unsigned n);
    // Scale by v.x and v.y; v.z is not used.
    void Matrix3x3Scale(Matrix3x3& result, const Vector3D& v);
    // Translation by v.x and v.y; v.z is not used.
    void Matrix3x3Translate(Matrix3x3& result, const Vector3D& v);
    // result = T * (R * S): scale first, then rotation, then translation.
    void Matrix3x3BuildTransform(Matrix3x3& result, const Matrix3x3& T, const Matrix3x3& R, const Matrix3x3& S);
    // The renderer's 4x4 matrix: the 2D transform embedded with z passed through.
    glm::mat4 Matrix3x3ToMatrix4x4(const Matrix3x3& M);
}
