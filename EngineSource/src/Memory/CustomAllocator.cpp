/*
 * Keeps the buffer bounds and the two counters that derived allocators update as they hand out
 * memory; the destructor asserts that both counters are back at zero, so a derived allocator must
 * have settled them by then.
 */
#include "Memory/CustomAllocator.h"

#include "Debug/Assert.h"

namespace MemoryManagement
{
    CustomAllocator::CustomAllocator(void* start, std::uint64_t size)
        : _start(start), _size(size), _usedMemory(0), _allocCount(0)
    {
    }

    CustomAllocator::~CustomAllocator()
    {
        ENGINE_ASSERT(_usedMemory == 0 && _allocCount == 0 && "You did not free some memory of the custom allocator!");
        _start = nullptr;
        _size = 0;
    }

    void* CustomAllocator::GetStart() const
    {
        return _start;
    }

    std::uint64_t CustomAllocator::GetSize() const
    {
        return _size;
    }

    std::uint64_t CustomAllocator::GetUsedMemory() const
    {
        return _usedMemory;
    }

    std::uint64_t CustomAllocator::GetNumAllocations() const
    {
        return _allocCount;
    }
}
