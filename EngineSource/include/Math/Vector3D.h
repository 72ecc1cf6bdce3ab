#pragma once
// Three-float vector: the position, velocity and scale type of the engine (2D code carries z).
// A plain value, zero when default-constructed. Equality is within FLT_EPSILON, absolute.

#include <cfloat>
#include <cmath>

namespace MathLib
{
    union Vector3D
    {
        struct
        {
            float x;
            float y;
            float z;
        };

        constexpr Vector3D() : x(0.0f), y(0.0f), z(0.0f) {}
        constexpr Vector3D(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

        // Flips each sign bit, so zero becomes negative zero.
        Vector3D operator-() const { return Vector3D(-x, -y, -z); }

        Vector3D& operator*=(float s)
        {
            x *= s;
            y *= s;
            z *= s;
            return *this;
        }
        Vector3D& operator+=(const Vector3D& w)
        {
            x += w.x;
            y += w.y;
            z += w.z;
            return *this;
        }
        Vector3D& operator-=(const Vector3D& w)
        {
            x -= w.x;
            y -= w.y;
            z -= w.z;
            return *this;
        }
        // A true division, so results match v / s exactly.
        Vector3D& operator/=(float s)
        {
            x /= s;
            y /= s;
            z /= s;
            return *this;
        }
    };

    // Each component differs by less than FLT_EPSILON (absolute, whatever the magnitudes).
    inline bool operator==(const Vector3D& a, const Vector3D& b)
    {
        return std::fabs(a.x - b.x) < FLT_EPSILON && std::fabs(a.y - b.y) < FLT_EPSILON &&
               std::fabs(a.z - b.z) < FLT_EPSILON;
    }
    inline bool operator!=(const Vector3D& a, const Vector3D& b) { return !(a == b); }

    inline Vector3D operator*(const Vector3D& v, float s) { return Vector3D(v.x * s, v.y * s, v.z * s); }
    inline Vector3D operator*(float s, const Vector3D& v) { return Vector3D(v.x * s, v.y * s, v.z * s); }
    inline Vector3D operator/(const Vector3D& v, float s) { return Vector3D(v.x / s, v.y / s, v.z / s); }
    inline Vector3D operator-(const Vector3D& a, const Vector3D& b) { return Vector3D(a.x - b.x, a.y - b.y, a.z - b.z); }
    inline Vector3D operator+(const Vector3D& a, const Vector3D& b) { return Vector3D(a.x + b.x, a.y + b.y, a.z + b.z); }

    inline float Vector3DDotProduct(const Vector3D& a, const Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    inline float Vector3DSquareLength(const Vector3D& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
    inline float Vector3DLength(const Vector3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
    inline float Vector3DSquareDistance(const Vector3D& a, const Vector3D& b) { return Vector3DSquareLength(a - b); }
    inline float Vector3DDistance(const Vector3D& a, const Vector3D& b) { return Vector3DLength(a - b); }

    // z of the cross product of (a.x, a.y, 0) and (b.x, b.y, 0).
    inline float Vector3DCross2D(const Vector3D& a, const Vector3D& b) { return a.x * b.y - a.y * b.x; }
    // (0, 0, s) x (v.x, v.y, 0) = (-s * v.y, s * v.x, 0).
    inline Vector3D Vector3DCrossScalar(float s, const Vector3D& v) { return Vector3D(-s * v.y, s * v.x, 0.0f); }

    // Clears each sign bit.
    inline void Vector3DAbs(Vector3D& result, const Vector3D& v)
    {
        result = Vector3D(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
    }

    // Clamps x and y into [min, max], the upper bound tested first; z passes through.
    Vector3D Vector3DClamp2D(const Vector3D& v, const Vector3D& min, const Vector3D& max);

    // a + (b - a) * t with t clamped to [0, 1].
    Vector3D Vector3DLerp(const Vector3D& a, const Vector3D& b, float t);
    // a + c * t (t clamped to [0, 1]), computed as a step from b: ((c * t) - (b - a)) + b.
    Vector3D Vector3DAddScaled(const Vector3D& a, const Vector3D& b, const Vector3D& c, float t);

    // One critically damped follow step of `step` seconds towards target; updates velocity
    // and returns the new position. Stiffness 0 moves by velocity * step only.
    Vector3D Vector3DSmoothDamp(const Vector3D& target, const Vector3D& current, Vector3D& velocity, float step,
                                float stiffness);

    // result = v / |v|. Asserts on a length not above FLT_EPSILON, and still divides.
    // result may be the input itself.
    void Vector3DNormalize(Vector3D& result, const Vector3D& pVec0);
    // The normalised 2D edge normal (v.y, -v.x, 0), with the same zero-vector check.
    Vector3D Vector3DEdgeNormal(const Vector3D& v);
}
