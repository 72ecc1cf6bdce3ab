#pragma once
// The four channel groups of the sound layer.

#include <cstdint>

enum CHANNEL_GTYPE : std::int32_t
{
    SFX = 0,
    BGM = 1,
    NARRATION = 2,
    SFX_PAUSE = 3,
};
