#pragma once
// The maths library: vectors, 3x3 matrices, and the scalar, angle, easing and random helpers.

#include "Math/Matrix3x3.h"
#include "Math/Vector2D.h"
#include "Math/Vector3D.h"
#include "Math/Vector4D.h"

#include <cstdint>

namespace MathLib
{
    // Sets value to min when min > value, else to the smaller of max and value; returns it.
    float ClampRef(float& value, float min, float max);
    // (1 - t) * a + b * t; t is not clamped.
    float Lerp(float a, float b, float t);
    // a + t * (b - a) with t clamped to [0, 1].
    float LerpClamped(const float& a, const float& b, float t);
    // x / |x|: 1 or -1; not-a-number for 0.
    float Sign(float x);
    // number as a float, saturated to +-FLT_MAX instead of converted out of range (undefined
    // behaviour); not-a-number stays one.
    float SaturatedFloat(double number);

    // 2 pi in single precision; angles beyond it are wrapped.
    constexpr float TWO_PI_F = 6.2831855f;
    // Single-precision pi / 180 (bit pattern 0x3C8EFA35).
    constexpr float DEG_TO_RAD_F = 0.017453292f;

    namespace Detail
    {
        // Maps u in [0, 1) onto [min, max) in double precision, narrowed to float; the narrowing
        // never lands on max itself.
        float UnitToRange(double u, float min, float max);
    }
}

float DegToRad(float degrees);
// Moves angle (radians) once by 2 pi toward zero when |angle| > 2 pi; one step only.
void WrapAngle(float& angle);

// Quadratic ease-in-out from start (t = 0) to end (t = duration); t is not clamped.
MathLib::Vector3D EaseInOutQuad(float t, const MathLib::Vector3D& start, const MathLib::Vector3D& end,
                                float duration);
// Quadratic ease-out from start (t = 0) to end (t = duration); t is not clamped.
MathLib::Vector3D EaseOutQuad(float t, const MathLib::Vector3D& start, const MathLib::Vector3D& end,
                              float duration);

namespace MathLib
{
    // The engine's one random source (seeded from the random device at start). Tests seed it to
    // make particles, light puffs and other random behaviour repeat exactly. Thread-safe.
    void SeedRandom(std::uint32_t seed);
    // A double drawn uniformly from [0, 1) from the engine's random source.
    double RandomUnit();
}

// A float drawn uniformly from [min, max) from the engine's random source.
float RandomFloat(float min, float max);
