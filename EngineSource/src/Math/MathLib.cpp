/*
 * Computes clamps, interpolation, angle and easing values, and draws the engine's random numbers.
 * Apart from the random functions, which share one generator behind a mutex, results depend on the
 * arguments alone. RandomFloat maps a draw from RandomUnit through UnitToRange, so SeedRandom
 * makes its sequence repeatable as well.
 */
#include "Math/MathLib.h"

#include "Math/UnitInterval.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <random>

namespace MathLib
{
    float ClampRef(float& value, float min, float max)
    {
        // A NaN value fails both comparisons and becomes max.
        value = min > value ? min : std::min(max, value);
        return value;
    }

    float Lerp(float a, float b, float t)
    {
        // This form gives exactly b at t = 1 for finite inputs, where a + t * (b - a) can miss it
        // by rounding. Here t is not clamped, so values outside 0 to 1 extrapolate.
        return (1.0f - t) * a + b * t;
    }

    float LerpClamped(const float& a, const float& b, float t)
    {
        return a + ClampToUnit(t) * (b - a);
    }

    float Sign(float x)
    {
        return x / std::fabs(x);
    }

    float SaturatedFloat(double number)
    {
        constexpr double MAX_FLOAT = std::numeric_limits<float>::max();
        // Converting a double beyond float's range is undefined, so 1e40 becomes the largest float
        // instead; NaN fails both tests and stays NaN.
        return number > MAX_FLOAT ? std::numeric_limits<float>::max()
               : number < -MAX_FLOAT ? -std::numeric_limits<float>::max()
                                     : static_cast<float>(number);
    }

    namespace Detail
    {
        float UnitToRange(double u, float min, float max)
        {
            // Worked out in double because max - min can overflow a float, as with -3e38 and 3e38.
            const float value = static_cast<float>(static_cast<double>(min) +
                                                   u * (static_cast<double>(max) - static_cast<double>(min)));
            // Narrowing can round a value just below max up to max; keep the range half-open.
            if (min < max && !(value < max))
                return std::nextafter(max, min);
            return value;
        }
    }
}

float DegToRad(float degrees)
{
    return degrees * MathLib::DEG_TO_RAD_F;
}

void WrapAngle(float& angle)
{
    // Takes off one turn at most: 7 becomes about 0.717, but 14 becomes about 7.717.
    if (std::fabs(angle) > MathLib::TWO_PI_F)
        angle = angle < 0.0f ? angle + MathLib::TWO_PI_F : angle - MathLib::TWO_PI_F;
}

MathLib::Vector3D EaseInOutQuad(float t, const MathLib::Vector3D& start, const MathLib::Vector3D& end,
                                float duration)
{
    const MathLib::Vector3D c = end - start;
    const float u = t / (duration * 0.5f);
    if (u < 1.0f)
        return ((c / 2.0f) * u) * u + start;
    // Second half, decelerating. From 0 to 10 over 2 seconds, t = 0.5 gives 1.25 above and t = 1.5
    // gives w = 0.5 and 8.75 here; both halves meet at 5.
    const float w = u - 1.0f;
    return (-c / 2.0f) * ((w - 2.0f) * w - 1.0f) + start;
}

MathLib::Vector3D EaseOutQuad(float t, const MathLib::Vector3D& start, const MathLib::Vector3D& end, float duration)
{
    const MathLib::Vector3D c = end - start;
    const float u = t / duration;
    return ((-c) * u) * (u - 2.0f) + start;
}

namespace
{
    struct EngineRandom
    {
        std::mutex mutex;
        std::mt19937 generator{std::random_device{}()};
    };

    EngineRandom& TheEngineRandom()
    {
        // Built on first use, so random numbers also work during the initialisation of other
        // static objects.
        static EngineRandom random;
        return random;
    }
}

namespace MathLib
{
    void SeedRandom(std::uint32_t seed)
    {
        EngineRandom& random = TheEngineRandom();
        std::lock_guard<std::mutex> lock(random.mutex);
        random.generator.seed(seed);
    }

    double RandomUnit()
    {
        EngineRandom& random = TheEngineRandom();
        // Each draw changes the generator's state, so concurrent callers must take turns.
        std::lock_guard<std::mutex> lock(random.mutex);
        return std::generate_canonical<double, 53>(random.generator);
    }
}

float RandomFloat(float min, float max)
{
    return MathLib::Detail::UnitToRange(MathLib::RandomUnit(), min, max);
}
