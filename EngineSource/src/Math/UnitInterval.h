#pragma once
// Shared by the clamped interpolations of the maths library.

namespace MathLib
{
    // t clamped to [0, 1]: 1 when t > 1, 0 when t < 0, else t.
    inline float ClampToUnit(float t)
    {
        if (t > 1.0f)
            return 1.0f;
        if (t < 0.0f)
            return 0.0f;
        return t;
    }
}
