/*
 * Hands out memory by moving one position forward through the buffer, adding the padding each
 * request needs, and takes it all back in Clear. The position equals the start plus the used bytes
 * throughout. The base destructor asserts zero counters, so Clear has to run before destruction
 * once anything has been allocated.
 */
#include "Memory/LinearAllocator.h"

#include "Debug/Assert.h"
#include "Math/PointerMath.h"

namespace MemoryManagement
{
    LinearAllocator::LinearAllocator(void* start, std::uint64_t size)
        : CustomAllocator(start, size), _currentPosition(start), _lastAllocation(nullptr)
    {
        ENGINE_ASSERT(size > 0 && "The allocator buffer is too small!!");
    }

    void* LinearAllocator::Allocate(std::uint64_t size, std::uint8_t alignment)
    {
        if (size == 0)
            ENGINE_ASSERT(0 && "Please linear allocate non-zero size of mnemory");
        ENGINE_ASSERT(MathLib::Ptr::IsPowerOfTwo(alignment));

        const std::uint8_t adjustment = MathLib::Ptr::AlignForwardAdjustment(_currentPosition, alignment);
        // Compared against what is left so that a huge size cannot wrap around and appear to fit.
        const std::uint64_t remaining = _size - _usedMemory;
        if (adjustment > remaining || size > remaining - adjustment)
        {
            ENGINE_ASSERT(0 && "Linear allocator has overrun buffer!");
            return nullptr;
        }

        // With 5 bytes used in a buffer that starts on an 8-byte boundary, 10 bytes at alignment 8
        // need 3 of padding: the result is at offset 8, and both position and used bytes move to
        // 18.
        void* result = MathLib::Ptr::Add(_currentPosition, adjustment);
        _lastAllocation = result;
        _currentPosition = MathLib::Ptr::Add(result, size);
        _usedMemory += adjustment + size;
        ++_allocCount;
        return result;
    }

    void LinearAllocator::Deallocate(void* ptr)
    {
        (void)ptr;
        ENGINE_ASSERT(0 && "You should not call deallocate for linear allocator!");
    }

    bool LinearAllocator::IsOwnerOfPointer(const void* ptr) const
    {
        const auto address = reinterpret_cast<std::uintptr_t>(ptr);
        const auto start = reinterpret_cast<std::uintptr_t>(_start);
        return address >= start && address - start < _size;
    }

    void LinearAllocator::Clear()
    {
        _currentPosition = _start;
        _lastAllocation = nullptr;
        _usedMemory = 0;
        _allocCount = 0;
    }
}
