#pragma once
// How a pass blends into its target (mapped to blend factors by the renderer).

#include <cstdint>

enum BlendMode : std::int32_t
{
    INTERPOLATE = 0,
    PREMULTIPLY = 1,
    NOBLEND = 2,
    ADDITIVE = 3,
    MULTIPLY = 4,
    LIGHTMAP = 5,
};
