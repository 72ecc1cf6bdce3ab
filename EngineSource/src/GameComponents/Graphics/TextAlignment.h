#pragma once
// How a label's lines line up against its pen position (shared by cLabel and the text drawing).

#include <cstdint>

enum TextAlignment : std::int32_t
{
    RIGHT = 0,
    CENTER = 1,
    LEFT = 2,
};
