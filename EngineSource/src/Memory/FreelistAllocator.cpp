/*
 * Serves requests of varying size from one buffer tiled by blocks, each on the free or the
 * occupied list and each starting with its size and next link. Allocating takes a free block,
 * splits off the rest when a header fits there, moves the block to the occupied list and writes an
 * adjustment byte and a size just below the returned address. Releasing reads these bytes back,
 * confirms the block on the occupied list and merges it into the free list. That list must stay in
 * ascending address order, since the merge finds neighbours by address.
 */
#include "Memory/FreelistAllocator.h"

#include "Debug/Assert.h"
#include "Math/PointerMath.h"

namespace MemoryManagement
{
    namespace
    {
        constexpr std::size_t ADJUSTMENT_OFFSET = 8; // before the returned address
        constexpr std::size_t SIZE_OFFSET = 4;

        std::uintptr_t AddressOf(const void* p)
        {
            return reinterpret_cast<std::uintptr_t>(p);
        }

        FreeListMemBlock* BlockAt(void* p)
        {
            return static_cast<FreeListMemBlock*>(p);
        }
    }

    FreelistAllocator::FreelistAllocator(void* start, std::uint64_t size)
        : CustomAllocator(start, size), _freeBlocks(nullptr), _occupiedBlocks(nullptr)
    {
        ENGINE_ASSERT(size > sizeof(FreeListMemBlock) && "The allocator buffer is too small!!");
        // With both lists left empty, every later request ends in the no-block branch and returns
        // null.
        if (size < sizeof(FreeListMemBlock))
            return;
        _freeBlocks = BlockAt(start);
        StoreBlockSize(_freeBlocks, size);
        StoreBlockNext(_freeBlocks, nullptr);
    }

    void* FreelistAllocator::Allocate(std::uint64_t size, std::uint8_t alignment)
    {
        return AllocateWithPolicy(size, POLICY_FIRST_FIT, alignment);
    }

    // The padding depends on where the block begins. A block 124 bytes past an 8-byte boundary has
    // its first candidate at 148, which needs 4 more to reach 152, so the adjustment is 28. With
    // alignment at most 128 the sum is at most 24 + 127 = 151, which fits the single byte it is
    // stored in.
    std::uint8_t FreelistAllocator::HeaderAdjustment(const void* block, std::uint8_t alignment)
    {
        MathLib::Ptr::AssertPowerOfTwo(alignment);
        const std::uint8_t effective = alignment > MIN_BLOCK_ALIGNMENT ? alignment : MIN_BLOCK_ALIGNMENT;
        return static_cast<std::uint8_t>(
            HEADER_SIZE + MathLib::Ptr::AlignForwardAdjustment(MathLib::Ptr::Add(block, HEADER_SIZE), effective));
    }

    void* FreelistAllocator::AllocateWithPolicy(std::uint64_t size, std::uint8_t policy, std::uint8_t alignment)
    {
        if (size == 0)
            ENGINE_ASSERT(0 && "Please stack allocate non-zero size of mnemory");

        FreeListMemBlock* chosen = nullptr;
        FreeListMemBlock* chosenPrevious = nullptr;
        std::uint64_t chosenSize = 0;
        std::uint8_t chosenAdjustment = 0;

        FreeListMemBlock* previous = nullptr;
        // Walks in address order, so first fit means the lowest block that fits; previous trails
        // by one node because unlinking from a singly linked list needs it.
        for (FreeListMemBlock* block = _freeBlocks; block != nullptr; previous = block, block = LoadBlockNext(block))
        {
            const std::uint8_t adjustment = HeaderAdjustment(block, alignment);
            const std::uint64_t blockSize = LoadBlockSize(block);
            // Written so that a huge size cannot wrap around and appear to fit.
            if (blockSize < adjustment || blockSize - adjustment < size)
                continue;

            bool keep = false;
            switch (policy)
            {
            case POLICY_FIRST_FIT: keep = true; break;
            // The strict comparisons keep the lower block on a tie: with fitting free sizes 200,
            // 128 and 128, best fit takes the first 128 and worst fit the 200.
            case POLICY_BEST_FIT: keep = chosen == nullptr || blockSize < chosenSize; break;
            case POLICY_WORST_FIT: keep = chosen == nullptr || blockSize > chosenSize; break;
            default: break;
            }
            if (keep)
            {
                chosen = block;
                chosenPrevious = previous;
                chosenSize = blockSize;
                chosenAdjustment = adjustment;
                if (policy == POLICY_FIRST_FIT)
                    break;
            }
        }

        if (chosen == nullptr)
        {
            ENGINE_ASSERT(0 && "Cannot find a free list memory block!");
            return nullptr;
        }

        const std::uint64_t total = size + chosenAdjustment;
        // A remainder too small for a header of its own stays inside the taken block.
        const bool takeWhole = chosenSize - total < HEADER_SIZE;
        // A block of 140 bytes asked for 100 with adjustment 24 needs 124; the 16 left are fewer
        // than 24, so all 140 are taken and counted. From a block of 1024 the 900 left become a
        // free block.
        const std::uint64_t memAllocateSize = takeWhole ? chosenSize : total;
        // The header keeps the size in 32 bits; a larger block could not be released again,
        // so it is refused before anything changes.
        if (!ENGINE_ASSERT(memAllocateSize < UINT32_MAX && "Allocated Memory Size has overflowed header's uint16 storage"))
            return nullptr;

        // Read before the chosen node's link is overwritten below. The successor or the remainder
        // takes over the chosen block's place in the list, so address order holds.
        FreeListMemBlock* replacement = LoadBlockNext(chosen);
        if (!takeWhole)
        {
            FreeListMemBlock* remainder = BlockAt(MathLib::Ptr::Add(chosen, total));
            StoreBlockSize(remainder, chosenSize - total);
            StoreBlockNext(remainder, replacement);
            // The node must hold the same size as the header below the returned address, because
            // Deallocate compares the two.
            StoreBlockSize(chosen, total);
            replacement = remainder;
        }
        if (chosenPrevious != nullptr)
            StoreBlockNext(chosenPrevious, replacement);
        else
            _freeBlocks = replacement;

        StoreBlockNext(chosen, _occupiedBlocks);
        _occupiedBlocks = chosen;

        void* result = MathLib::Ptr::Add(chosen, chosenAdjustment);
        const auto headerSize = static_cast<std::uint32_t>(memAllocateSize);
        // The adjustment is at least 24, so these writes stay clear of the node at the block's
        // start, whose size and link Deallocate still needs.
        std::memcpy(MathLib::Ptr::Subtract(result, ADJUSTMENT_OFFSET), &chosenAdjustment, sizeof chosenAdjustment);
        std::memcpy(MathLib::Ptr::Subtract(result, SIZE_OFFSET), &headerSize, sizeof headerSize);

        _usedMemory += memAllocateSize;
        ++_allocCount;
        return result;
    }

    void FreelistAllocator::Deallocate(void* ptr)
    {
        if (!ENGINE_ASSERT(ptr != nullptr && "Come on... you shd know better"))
            return;
        if (!ENGINE_ASSERT(IsOwnerOfPointer(ptr) && "Pointer to deallocate is out of range"))
            return;

        // Find the block among the occupied ones before trusting any of its header bytes.
        FreeListMemBlock* nextOccupiedBlock = nullptr;
        FreeListMemBlock* previousOccupied = nullptr;
        std::uint64_t blockSize = 0;
        // No returned address lies closer to the start than this, and reading the header of one
        // that does could leave the buffer.
        if (AddressOf(ptr) - AddressOf(_start) >= HEADER_SIZE)
        {
            std::uint8_t adjustment;
            std::uint32_t headerSize;
            std::memcpy(&adjustment, MathLib::Ptr::Subtract(ptr, ADJUSTMENT_OFFSET), sizeof adjustment);
            std::memcpy(&headerSize, MathLib::Ptr::Subtract(ptr, SIZE_OFFSET), sizeof headerSize);
            const std::uintptr_t blockStart = AddressOf(ptr) - adjustment;

            // Takes time in proportion to the live allocations, the latest being found first. A
            // block already back on the free list is not found here, so releasing it again changes
            // nothing.
            for (FreeListMemBlock* block = _occupiedBlocks; block != nullptr; block = LoadBlockNext(block))
            {
                if (AddressOf(block) == blockStart)
                {
                    // A stray pointer whose bytes happen to name a live block must not release it.
                    if (LoadBlockSize(block) == headerSize)
                        nextOccupiedBlock = block;
                    break;
                }
                previousOccupied = block;
            }
            if (nextOccupiedBlock != nullptr)
                blockSize = headerSize;
        }
        if (!ENGINE_ASSERT(nextOccupiedBlock!= nullptr && "Pointer to deallocate is invalid!"))
            return;

        // The occupied link is read out before the stores below reuse the same field for the free
        // list.
        FreeListMemBlock* released = nextOccupiedBlock;
        if (previousOccupied != nullptr)
            StoreBlockNext(previousOccupied, LoadBlockNext(released));
        else
            _occupiedBlocks = LoadBlockNext(released);

        // Blocks tile the buffer, so the free neighbours are the last free block below the
        // released one and the first one after it.
        const std::uintptr_t blockEnd = AddressOf(released) + blockSize;
        FreeListMemBlock* previousFree = nullptr;
        FreeListMemBlock* nextFree = _freeBlocks;
        while (nextFree != nullptr && AddressOf(nextFree) < blockEnd)
        {
            previousFree = nextFree;
            nextFree = LoadBlockNext(nextFree);
        }

        // Merging with both neighbours keeps free space in one piece; merging only with the
        // block below lets steady free/allocate traffic split the buffer until nothing fits.
        std::uint64_t mergedSize = blockSize;
        FreeListMemBlock* mergedNext = nextFree;
        // The upper neighbour is absorbed first, so the step below adds one total. Releasing
        // 124..252 between free blocks 0..124 and 252..1024 gives 128 + 772 = 900 here, then 124 +
        // 900 = 1024 in the lower block.
        if (nextFree != nullptr && AddressOf(nextFree) == blockEnd)
        {
            mergedSize += LoadBlockSize(nextFree);
            mergedNext = LoadBlockNext(nextFree);
        }

        if (previousFree != nullptr && AddressOf(previousFree) + LoadBlockSize(previousFree) == AddressOf(released))
        {
            StoreBlockSize(previousFree, LoadBlockSize(previousFree) + mergedSize);
            StoreBlockNext(previousFree, mergedNext);
        }
        else
        {
            StoreBlockSize(released, mergedSize);
            StoreBlockNext(released, mergedNext);
            if (previousFree != nullptr)
                StoreBlockNext(previousFree, released);
            else
                _freeBlocks = released;
        }

        // Subtracts just what the allocation added; mergedSize would also count neighbours that
        // were already free.
        _usedMemory -= blockSize;
        --_allocCount;
    }

    bool FreelistAllocator::IsOwnerOfPointer(const void* ptr) const
    {
        const std::uintptr_t address = AddressOf(ptr);
        // Comparing the distance from the start avoids forming start + size, which could wrap
        // around.
        return address >= AddressOf(_start) && address - AddressOf(_start) < _size;
    }
}
