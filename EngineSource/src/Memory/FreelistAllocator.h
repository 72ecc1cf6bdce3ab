#pragma once
// General allocator over a caller's buffer: per-block release, an address-ordered free list
// and an occupied list. First fit is what the engine uses.

#include "Memory/CustomAllocator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace MemoryManagement
{
    // List node at the first byte of every block, free or occupied.
    struct FreeListMemBlock
    {
        std::uint64_t size;     // whole block in bytes
        FreeListMemBlock* next; // next block of the same list, null at the end
    };

    // Blocks begin wherever the previous block's requested bytes end, so a node may sit at any
    // byte address: its fields are read and written byte-wise.
    inline std::uint64_t LoadBlockSize(const FreeListMemBlock* block)
    {
        std::uint64_t size;
        std::memcpy(&size, reinterpret_cast<const unsigned char*>(block) + offsetof(FreeListMemBlock, size), sizeof size);
        return size;
    }
    inline FreeListMemBlock* LoadBlockNext(const FreeListMemBlock* block)
    {
        FreeListMemBlock* next;
        std::memcpy(&next, reinterpret_cast<const unsigned char*>(block) + offsetof(FreeListMemBlock, next), sizeof next);
        return next;
    }
    inline void StoreBlockSize(FreeListMemBlock* block, std::uint64_t size)
    {
        std::memcpy(reinterpret_cast<unsigned char*>(block) + offsetof(FreeListMemBlock, size), &size, sizeof size);
    }
    inline void StoreBlockNext(FreeListMemBlock* block, FreeListMemBlock* next)
    {
        std::memcpy(reinterpret_cast<unsigned char*>(block) + offsetof(FreeListMemBlock, next), &next, sizeof next);
    }

    class FreelistAllocator : public CustomAllocator
    {
    public:
        static constexpr std::uint8_t POLICY_FIRST_FIT = 0;
        static constexpr std::uint8_t POLICY_BEST_FIT = 1;  // smallest block that fits
        static constexpr std::uint8_t POLICY_WORST_FIT = 2; // largest block that fits
        // Bytes before every returned address that belong to the block: the adjustment byte
        // sits at returned - 8 and the 32-bit block size at returned - 4.
        static constexpr std::uint8_t HEADER_SIZE = 24;
        static constexpr std::uint8_t MIN_BLOCK_ALIGNMENT = 8;

        // The whole buffer becomes one free block; a buffer smaller than a node is left untouched.
        FreelistAllocator(void* start, std::uint64_t size);

        // First fit; the returned address is aligned to at least 8 bytes.
        void* Allocate(std::uint64_t size, std::uint8_t alignment) override;
        // policy: POLICY_FIRST_FIT, POLICY_BEST_FIT or POLICY_WORST_FIT; any other value finds no block.
        void* AllocateWithPolicy(std::uint64_t size, std::uint8_t policy, std::uint8_t alignment);
        // Returns the block to the free list, merged with the free blocks on both sides.
        void Deallocate(void* ptr) override;
        bool IsOwnerOfPointer(const void* ptr) const override;

        // Distance from a block's first byte to the address handed out from it:
        // 24 plus the padding that aligns block + 24 to max(alignment, 8).
        static std::uint8_t HeaderAdjustment(const void* block, std::uint8_t alignment);

    protected:
        FreeListMemBlock* _freeBlocks;     // ascending address order
        FreeListMemBlock* _occupiedBlocks; // most recently allocated first
    };
}
