#pragma once
// Base of the allocators that carve memory out of a buffer their owner provides and keeps.
// No allocator owns or frees its buffer, and none is safe for concurrent use.

#include <cstdint>

namespace MemoryManagement
{
    class CustomAllocator
    {
    public:
        // start: first byte of the buffer; size: buffer size in bytes.
        CustomAllocator(void* start, std::uint64_t size);
        // Expects every allocation to have been returned (both counters 0).
        virtual ~CustomAllocator();

        CustomAllocator(const CustomAllocator&) = delete;
        CustomAllocator& operator=(const CustomAllocator&) = delete;

        // size in bytes; alignment a power of two from 1 to 128. Returns null when it cannot serve.
        virtual void* Allocate(std::uint64_t size, std::uint8_t alignment) = 0;
        virtual void Deallocate(void* ptr) = 0;
        // True when start <= pointer < start + size.
        virtual bool IsOwnerOfPointer(const void* ptr) const = 0;

        virtual void* GetStart() const;
        virtual std::uint64_t GetSize() const;
        // Bytes handed out, including alignment and header bytes.
        virtual std::uint64_t GetUsedMemory() const;
        virtual std::uint64_t GetNumAllocations() const;

    protected:
        void* _start;
        std::uint64_t _size;
        std::uint64_t _usedMemory;
        std::uint64_t _allocCount;
    };
}
