#pragma once
// Bit pattern of a float, for exact comparisons that tell -0 from 0 and compare NaNs.

#include <cstdint>
#include <cstring>

namespace TestSupport
{
    inline std::uint32_t FloatBits(float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
}
