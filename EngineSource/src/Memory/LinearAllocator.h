#pragma once
// Bump allocator over a caller's buffer: constant-time allocation, everything freed at once by Clear.

#include "Memory/CustomAllocator.h"

#include <cstdint>

namespace MemoryManagement
{
    class LinearAllocator : public CustomAllocator
    {
    public:
        LinearAllocator(void* start, std::uint64_t size);

        // alignment is used as given (1 adds no padding). Returns null when the rest of the
        // buffer cannot hold the padding plus size; an allocation ending at the buffer's end fits.
        void* Allocate(std::uint64_t size, std::uint8_t alignment) override;
        // Single blocks cannot be returned: always asserts and changes nothing.
        void Deallocate(void* ptr) override;
        bool IsOwnerOfPointer(const void* ptr) const override;

        // Invalidates everything handed out at once; runs no destructors.
        void Clear();

    protected:
        void* _currentPosition; // next free byte
        void* _lastAllocation;  // address returned by the latest allocation, null after Clear
    };
}
