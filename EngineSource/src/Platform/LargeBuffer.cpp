#include "Platform/LargeBuffer.h"

#include <cstdlib>

#include <sys/mman.h>

namespace Platform
{
    namespace
    {
        constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
    }

    void* AllocateLargeBuffer(std::size_t& size)
    {
        if (size == 0 || size > static_cast<std::size_t>(-1) - HUGE_PAGE)
            return nullptr;
        size = (size + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
        void* buffer = std::aligned_alloc(HUGE_PAGE, size);
        // Only advice: without huge pages the buffer works as well, just with more page misses.
        if (buffer != nullptr)
            madvise(buffer, size, MADV_HUGEPAGE);
        return buffer;
    }

    void FreeLargeBuffer(void* buffer)
    {
        std::free(buffer);
    }
}
