#pragma once
// Large, long-lived buffers backed by huge pages where the system allows it: a buffer of many
// megabytes walked once per use costs a page-table miss per 4 KiB page otherwise.

#include <cstddef>

namespace Platform
{
    // At least size bytes (rounded up to whole 2 MiB pages, the rounded size written back), aligned
    // to 2 MiB; null when the memory cannot be had.
    void* AllocateLargeBuffer(std::size_t& size);
    void FreeLargeBuffer(void* buffer);
}
