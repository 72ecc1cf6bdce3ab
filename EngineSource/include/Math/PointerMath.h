#pragma once
// Byte-address arithmetic for the allocators.

#include "Debug/Assert.h"

#include <cstddef>
#include <cstdint>

namespace MathLib
{
    namespace Ptr
    {
        // The address p + n bytes.
        inline void* Add(void* p, std::size_t n)
        {
            return static_cast<unsigned char*>(p) + n;
        }
        inline const void* Add(const void* p, std::size_t n)
        {
            return static_cast<const unsigned char*>(p) + n;
        }

        // The address p - n bytes.
        inline void* Subtract(void* p, std::size_t n)
        {
            return static_cast<unsigned char*>(p) - n;
        }
        inline const void* Subtract(const void* p, std::size_t n)
        {
            return static_cast<const unsigned char*>(p) - n;
        }

        // True when x is not 0 and has a single bit set.
        constexpr bool IsPowerOfTwo(std::uint64_t x)
        {
            return x != 0 && (x & (x - 1)) == 0;
        }

        // Bytes to add to address to reach the next multiple of alignment (1 to 128),
        // 0 when it is already aligned. Only the address's low byte takes part.
        inline std::uint8_t AlignForwardAdjustment(const void* address, std::uint8_t alignment)
        {
            const auto low = static_cast<std::uint8_t>(reinterpret_cast<std::uintptr_t>(address));
            const auto mask = static_cast<std::uint8_t>(alignment - 1u);
            const auto adjustment = static_cast<std::uint8_t>(alignment - (low & mask));
            return adjustment == alignment ? 0 : adjustment;
        }

        // Asserts that alignment is a power of two and returns whether it is; the report
        // names this header so every allocator's alignment check reads the same.
        inline bool AssertPowerOfTwo(std::uint8_t alignment)
        {
            return ENGINE_ASSERT(IsPowerOfTwo(alignment));
        }
    }
}
