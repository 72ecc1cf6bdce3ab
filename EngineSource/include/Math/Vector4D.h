#pragma once
// Four-float vector: colours and other four-value settings. Zero when default-constructed.

namespace MathLib
{
    union Vector4D
    {
        struct
        {
            float x;
            float y;
            float z;
            float w;
        };

        constexpr Vector4D() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
        constexpr Vector4D(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    };

    // a + (b - a) * t with t clamped to [0, 1].
    Vector4D Vector4DLerp(const Vector4D& a, const Vector4D& b, float t);
}
