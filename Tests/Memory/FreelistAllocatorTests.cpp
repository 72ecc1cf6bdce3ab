/*
 * Exercises the free-list allocator on a caller-owned buffer: placement and headers, splitting and
 * merging of blocks, fit policies, refused requests, rejected releases, and a long run of packet
 * rewrites. A derived class turns both internal lists into offsets and sizes, so expectations can
 * be written as plain numbers and the structure checked as a whole. An allocation moves a block
 * from the free list to the occupied list, and a release moves it back and joins it with free
 * neighbours. Each allocator should be emptied before it is destroyed, because its destructor
 * asserts on outstanding memory.
 */
#include "Memory/FreelistAllocator.h"
#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using MemoryManagement::FreelistAllocator;
using MemoryManagement::FreeListMemBlock;

namespace
{
    // Assertion texts and file paths are compared verbatim with what the watch records, so
    // rewording an assertion or moving its source file requires a change here too.
    const char* const FREELIST_SOURCE = "EngineSource/src/Memory/FreelistAllocator.cpp";
    const char* const NO_BLOCK = "0 && \"Cannot find a free list memory block!\"";

    // Size counts the whole block: list node, padding, header and usable bytes, not just what the
    // caller asked for.
    struct Block
    {
        std::uintptr_t offset; // from the buffer start
        std::uint64_t size;
        bool operator==(const Block& other) const { return offset == other.offset && size == other.size; }
    };

    std::ostream& operator<<(std::ostream& out, const Block& b)
    {
        return out << "{" << b.offset << ", " << b.size << "}";
    }

    // Exposes both lists, as offsets from the buffer start, and checks the allocator's invariants.
    class InspectableFreelist : public FreelistAllocator
    {
    public:
        using FreelistAllocator::FreelistAllocator;

        std::vector<Block> FreeBlocks() const { return Walk(_freeBlocks); }
        std::vector<Block> OccupiedBlocks() const { return Walk(_occupiedBlocks); }

        // Blocks tile the buffer, the free list is ascending with no two free blocks touching,
        // and the used memory is the sum of the occupied blocks.
        ::testing::AssertionResult Consistent() const
        {
            // Takes a snapshot of both lists first, so the checks below work on plain copies and
            // leave the allocator untouched.
            std::vector<Block> freeBlocks = FreeBlocks();
            std::vector<Block> occupied = OccupiedBlocks();
            for (std::size_t i = 1; i < freeBlocks.size(); ++i)
            {
                // Strictly ascending offsets also rule out the same block being listed twice.
                if (freeBlocks[i - 1].offset >= freeBlocks[i].offset)
                    return ::testing::AssertionFailure() << "free list out of address order at " << i;
                // A free block that ends where the next one starts should have been merged on
                // release; left apart, the two could not serve one larger request.
                if (freeBlocks[i - 1].offset + freeBlocks[i - 1].size == freeBlocks[i].offset)
                    return ::testing::AssertionFailure() << "adjacent free blocks left unmerged at " << freeBlocks[i].offset;
            }
            std::uint64_t used = 0;
            for (const Block& b : occupied)
                used += b.size;
            // Used memory includes headers and padding, so one allocation of 10 bytes can count as
            // 34.
            if (used != GetUsedMemory() || occupied.size() != GetNumAllocations())
                return ::testing::AssertionFailure() << "counters do not match the occupied list";

            // Sorting is needed because the occupied list is ordered by allocation, newest first,
            // and not by address.
            std::vector<Block> all = freeBlocks;
            all.insert(all.end(), occupied.begin(), occupied.end());
            std::sort(all.begin(), all.end(), [](const Block& a, const Block& b) { return a.offset < b.offset; });
            std::uint64_t expected = 0;
            for (const Block& b : all)
            {
                // Each block must start where the previous one ended. A larger offset means lost
                // bytes, a smaller one means overlapping blocks.
                if (b.offset != expected)
                    return ::testing::AssertionFailure() << "blocks do not tile the buffer at " << expected;
                expected += b.size;
            }
            // Catches a gap at the very end, which the loop cannot see because no block follows
            // it.
            if (expected != GetSize())
                return ::testing::AssertionFailure() << "blocks cover " << expected << " of " << GetSize() << " bytes";
            return ::testing::AssertionSuccess();
        }

    private:
        std::vector<Block> Walk(const FreeListMemBlock* head) const
        {
            std::vector<Block> blocks;
            // The cap on the count ends the walk if a damaged list links back to itself, so the
            // test reports a failure instead of hanging.
            for (const FreeListMemBlock* b = head; b != nullptr && blocks.size() < 100000; b = LoadBlockNext(b))
                blocks.push_back({reinterpret_cast<std::uintptr_t>(b) - reinterpret_cast<std::uintptr_t>(_start),
                                  LoadBlockSize(b)});
            return blocks;
        }
    };

    // Alignment to 128 makes an offset from the start have the same remainder as the address
    // itself, for any alignment used here. The extra 256 bytes leave room for allocators that
    // begin past the start.
    struct alignas(128) Buffer
    {
        unsigned char bytes[262144 + 256];
    };

    // The 8-byte header sits directly before the returned address. Its first byte holds the
    // distance from the block's start to that address.
    std::uint8_t HeaderAdjustmentByte(const void* returned)
    {
        return *(static_cast<const unsigned char*>(returned) - 8);
    }

    // The last four header bytes hold the size of the whole block. They are copied out with memcpy
    // because the address is plain bytes, not a declared integer.
    std::uint32_t HeaderSize(const void* returned)
    {
        std::uint32_t size;
        std::memcpy(&size, static_cast<const unsigned char*>(returned) - 4, sizeof size);
        return size;
    }

    std::uintptr_t Offset(const void* p, const void* start)
    {
        return reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(start);
    }

    // Assertions are expected in most tests here; keep their reports off the test output.
    struct QuietAsserts
    {
        // Starts capturing stderr until the object is destroyed. googletest allows one capture at
        // a time, so two of these must not be alive together, and one declared before an allocator
        // also covers the messages of its destructor.
        QuietAsserts() { testing::internal::CaptureStderr(); }
        ~QuietAsserts() { testing::internal::GetCapturedStderr(); }
    };

    // Gives each test its own zero-filled buffer on the heap; at over 256 KB it would be large for
    // the stack.
    class FreelistAllocatorTest : public ::testing::Test
    {
    protected:
        std::unique_ptr<Buffer> buffer = std::make_unique<Buffer>();
        unsigned char* start = buffer->bytes;
    };
}

TEST_F(FreelistAllocatorTest, ConstructorNeedsMoreThanOneNode)
{
    struct Case
    {
        std::uint64_t size;
        bool asserts;
        std::vector<Block> freeBlocks;
    };
    // A list node takes 16 bytes and the size must exceed that. At 16 the assertion fires yet a
    // block is still set up; at 15 no node would fit and none is written.
    const Case cases[] = {
        {15, true, {}},
        {16, true, {{0, 16}}},
        {17, false, {{0, 17}}},
    };
    for (const Case& c : cases)
    {
        QuietAsserts quiet;
        TestSupport::AssertionWatch watch;
        // A known pattern, so the check further down can tell whether the constructor wrote a node
        // into the buffer.
        std::memset(start, 0xAB, 32);
        {
            InspectableFreelist allocator(start, c.size);
            EXPECT_EQ(allocator.FreeBlocks(), c.freeBlocks) << c.size;
            EXPECT_TRUE(allocator.OccupiedBlocks().empty());
        }
        EXPECT_EQ(watch.Fired(), c.asserts ? 1u : 0u) << c.size;
        if (c.asserts)
        {
            EXPECT_EQ(watch.LastCondition(), "size > sizeof(FreeListMemBlock) && \"The allocator buffer is too small!!\"");
            EXPECT_EQ(watch.LastFile(), FREELIST_SOURCE);
        }
        if (c.freeBlocks.empty())
        {
            EXPECT_EQ(start[0], 0xAB) << "a too small buffer is not touched";
        }
    }
}

TEST_F(FreelistAllocatorTest, AllocationSplitsTheBlockAndWritesTheHeader)
{
    TestSupport::AssertionWatch watch;
    InspectableFreelist allocator(start, 256);

    void* p = allocator.Allocate(10, 8);
    // 16 bytes of list node plus 8 of header put the usable bytes at offset 24, already a multiple
    // of 8. With the 10 requested bytes the block is 34 long, which leaves 222 of 256.
    ASSERT_EQ(p, start + 24);
    EXPECT_EQ(HeaderAdjustmentByte(p), 24);
    EXPECT_EQ(HeaderSize(p), 34u);
    EXPECT_EQ(allocator.GetUsedMemory(), 34u);
    EXPECT_EQ(allocator.GetNumAllocations(), 1u);
    EXPECT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{34, 222}}));
    EXPECT_EQ(allocator.OccupiedBlocks(), (std::vector<Block>{{0, 34}}));

    // The next block starts at an odd address; its header still lands before an 8-aligned address.
    void* q = allocator.Allocate(10, 8);
    // The block starts at 34, so 34 + 24 = 58 is rounded up to 64. The distance is 30, and 30 + 10
    // makes a block of 40.
    EXPECT_EQ(q, start + 64);
    EXPECT_EQ(HeaderAdjustmentByte(q), 30);
    EXPECT_EQ(HeaderSize(q), 40u);
    EXPECT_EQ(allocator.OccupiedBlocks(), (std::vector<Block>{{34, 40}, {0, 34}})) << "newest first";
    EXPECT_TRUE(allocator.Consistent());

    // The blocks go back in reverse order; merging must still restore the single block of 256.
    allocator.Deallocate(q);
    allocator.Deallocate(p);
    EXPECT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{0, 256}}));
    EXPECT_EQ(watch.Fired(), 0u);
}

TEST_F(FreelistAllocatorTest, RemainderTooSmallForAHeaderStaysInTheBlock)
{
    // The request needs 34 bytes, and the 16 left over are not split off. The block therefore
    // takes all 50, and the header records 50 so that the release gives the whole amount back.
    InspectableFreelist allocator(start, 50);
    void* p = allocator.Allocate(10, 8);
    ASSERT_EQ(p, start + 24);
    EXPECT_EQ(HeaderSize(p), 50u);
    EXPECT_EQ(allocator.GetUsedMemory(), 50u);
    EXPECT_TRUE(allocator.FreeBlocks().empty());

    allocator.Deallocate(p);
    EXPECT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{0, 50}}));
    EXPECT_EQ(allocator.GetUsedMemory(), 0u);
}

TEST_F(FreelistAllocatorTest, SixteenByteAlignmentAddsPadding)
{
    InspectableFreelist allocator(start, 256);
    void* p = allocator.Allocate(10, 16);
    // Offset 24 is not a multiple of 16, so the address moves up to 32 and the block grows to 32 +
    // 10 = 42.
    EXPECT_EQ(p, start + 32);
    EXPECT_EQ(HeaderAdjustmentByte(p), 32);
    EXPECT_EQ(HeaderSize(p), 42u);
    allocator.Deallocate(p);
}

// Every alignment, from blocks at every byte offset: the result is aligned to max(alignment, 8), the
// header fits before it inside the block, and the usable bytes stay inside the block.
TEST_F(FreelistAllocatorTest, EveryAlignmentFromEveryBlockOffset)
{
    TestSupport::AssertionWatch watch;
    for (unsigned alignment = 1; alignment <= 128; alignment <<= 1)
    {
        // Alignments below 8 are raised to 8, which keeps the header aligned as well.
        const std::uintptr_t effective = std::max(alignment, 8u);
        for (std::size_t startOffset = 0; startOffset < 16; ++startOffset)
        {
            // Moving the allocator's start byte by byte covers every remainder modulo 16 for the
            // first block; the odd request sizes then vary where later blocks begin.
            InspectableFreelist allocator(start + startOffset, 1024);
            std::vector<void*> live;
            for (std::uint64_t size : {1u, 7u, 13u, 64u})
            {
                void* p = allocator.Allocate(size, static_cast<std::uint8_t>(alignment));
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % effective, 0u) << alignment << " at " << startOffset;
                // New blocks go to the head of the occupied list, so the front one belongs to the
                // allocation just made.
                const Block block = allocator.OccupiedBlocks().front();
                const std::uintptr_t adjustment = Offset(p, start + startOffset) - block.offset;
                EXPECT_EQ(HeaderAdjustmentByte(p), adjustment);
                EXPECT_GE(adjustment, 24u);
                // Rounding up adds at most effective - 1 bytes. At alignment 128 the distance is
                // thus at most 24 + 127 = 151, which still fits the header's single byte.
                EXPECT_LT(adjustment, 24u + effective);
                EXPECT_EQ(HeaderSize(p), block.size);
                EXPECT_LE(adjustment + size, block.size);
                // Fills the usable bytes completely; if they overlapped a node or header, the
                // consistency check or the releases below would go wrong.
                std::memset(p, 0x5A, size);
                live.push_back(p);
            }
            EXPECT_TRUE(allocator.Consistent());
            for (void* p : live)
                allocator.Deallocate(p);
            EXPECT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{0, 1024}}));
        }
    }
    EXPECT_EQ(watch.Fired(), 0u);
}

TEST_F(FreelistAllocatorTest, AlignmentThatIsNotAPowerOfTwoAssertsAndAllocatesAnyway)
{
    QuietAsserts quiet;
    TestSupport::AssertionWatch watch;
    InspectableFreelist allocator(start, 256);
    // The value 12 is reported but not refused, so the block exists and must be released like any
    // other. Its exact address is left open.
    void* p = allocator.Allocate(10, 12);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(watch.Fired(), 1u);
    EXPECT_EQ(watch.LastCondition(), "IsPowerOfTwo(alignment)");
    EXPECT_EQ(watch.LastFile(), "EngineSource/include/Math/PointerMath.h");
    allocator.Deallocate(p);
}

TEST_F(FreelistAllocatorTest, ZeroSizeAssertsAndStillAllocatesAHeader)
{
    QuietAsserts quiet;
    TestSupport::AssertionWatch watch;
    InspectableFreelist allocator(start, 256);
    void* p = allocator.Allocate(0, 8);
    // The block consists of the 16-byte node and the 8-byte header alone, so it counts 24 bytes
    // and has to be released too.
    EXPECT_EQ(p, start + 24);
    EXPECT_EQ(allocator.GetUsedMemory(), 24u);
    EXPECT_EQ(watch.Fired(), 1u);
    EXPECT_EQ(watch.LastCondition(), "0 && \"Please stack allocate non-zero size of mnemory\"");
    allocator.Deallocate(p);
}

TEST_F(FreelistAllocatorTest, NoFittingBlockReturnsNullAndChangesNothing)
{
    QuietAsserts quiet;
    InspectableFreelist allocator(start, 256);
    // Occupies 24 + 100 = 124 bytes and leaves one free block of 132, the starting point for the
    // sizes below.
    void* kept = allocator.Allocate(100, 8);
    const std::vector<Block> freeBefore = allocator.FreeBlocks();
    const std::vector<Block> occupiedBefore = allocator.OccupiedBlocks();

    // 132 bytes are free at offset 124, where the header and its padding take 28; a size near the
    // 64-bit limit must not wrap around into a fit.
    for (std::uint64_t size : {std::uint64_t{105}, std::uint64_t{1000}, UINT64_MAX - 8, UINT64_MAX})
    {
        // At 105 bytes the need is 28 + 105 = 133, one more than is free. Adding 28 to UINT64_MAX
        // would wrap to 27 and look like a fit if the sum were not guarded.
        TestSupport::AssertionWatch watch;
        EXPECT_EQ(allocator.Allocate(size, 8), nullptr) << size;
        EXPECT_EQ(watch.Fired(), 1u) << size;
        EXPECT_EQ(watch.LastCondition(), NO_BLOCK);
        EXPECT_EQ(watch.LastFile(), FREELIST_SOURCE);
        EXPECT_EQ(allocator.FreeBlocks(), freeBefore);
        EXPECT_EQ(allocator.OccupiedBlocks(), occupiedBefore);
        EXPECT_EQ(allocator.GetUsedMemory(), 124u);
        EXPECT_EQ(allocator.GetNumAllocations(), 1u);
    }
    // The limit from the other side: 124 + 24 = 148 is rounded up to 152, so 28 bytes are lost,
    // and 28 + 104 = 132 uses the block up.
    void* exact = allocator.Allocate(104, 8);
    EXPECT_NE(exact, nullptr) << "104 bytes plus the header fill the rest exactly";
    EXPECT_TRUE(allocator.FreeBlocks().empty());
    allocator.Deallocate(exact);
    allocator.Deallocate(kept);
}

TEST_F(FreelistAllocatorTest, PoliciesPickFirstSmallestOrLargestFit)
{
    // Free blocks of 64, 40 and 40 bytes in address order, kept apart by occupied 32-byte blocks;
    // the buffer holds nothing else.
    InspectableFreelist allocator(start, 240);
    // Each block is its request plus 24 bytes, so 40, 8 and 16 give blocks of 64, 32 and 40.
    // Together they fill 64 + 32 + 40 + 32 + 40 + 32 = 240 bytes.
    void* a = allocator.Allocate(40, 8);
    void* sep1 = allocator.Allocate(8, 8);
    void* c = allocator.Allocate(16, 8);
    void* sep2 = allocator.Allocate(8, 8);
    void* e = allocator.Allocate(16, 8);
    void* sep3 = allocator.Allocate(8, 8);
    ASSERT_TRUE(allocator.FreeBlocks().empty());
    allocator.Deallocate(a);
    allocator.Deallocate(c);
    allocator.Deallocate(e);
    ASSERT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{0, 64}, {96, 40}, {168, 40}}));

    struct Case
    {
        std::uint8_t policy;
        std::uintptr_t expectedBlock;
    };
    // A request of 16 needs 40 bytes and fits all three blocks. Best fit takes the first of the
    // two 40-byte blocks, so a tie goes to the lower address, while first and worst fit both land
    // on the 64-byte block.
    for (const Case& cs : {Case{FreelistAllocator::POLICY_FIRST_FIT, 0}, Case{FreelistAllocator::POLICY_BEST_FIT, 96},
                           Case{FreelistAllocator::POLICY_WORST_FIT, 0}})
    {
        void* p = allocator.AllocateWithPolicy(16, cs.policy, 8);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Offset(p, start), cs.expectedBlock + 24) << int(cs.policy);
        allocator.Deallocate(p);
        // Releasing restores the same three blocks, so each policy is tried on an identical list.
        EXPECT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{0, 64}, {96, 40}, {168, 40}}));
    }
    {
        QuietAsserts quiet;
        TestSupport::AssertionWatch watch;
        // A policy number outside the three known ones selects no block and ends like a request
        // that does not fit.
        EXPECT_EQ(allocator.AllocateWithPolicy(16, 3, 8), nullptr);
        EXPECT_EQ(watch.LastCondition(), NO_BLOCK);
    }
    // The separators are released last; each joins its free neighbours until the buffer is one
    // block again.
    for (void* p : {sep1, sep2, sep3})
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{0, 240}}));
}

// A released block merges with the free block before it and the one after it, in any release order.
TEST_F(FreelistAllocatorTest, ReleaseMergesBothNeighboursInAnyOrder)
{
    // Must start sorted, because next_permutation stops after the last ordering; from here the
    // loop covers all six release orders.
    std::vector<int> order = {0, 1, 2};
    do
    {
        InspectableFreelist allocator(start, 512);
        void* blocks[3] = {allocator.Allocate(40, 8), allocator.Allocate(40, 8), allocator.Allocate(40, 8)};
        // Three blocks of 24 + 40 = 64 bytes take 192 of 512 and leave 320 after them.
        ASSERT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{192, 320}}));
        std::string trace;
        for (int index : order)
        {
            allocator.Deallocate(blocks[index]);
            trace += std::to_string(index);
            // Checked after each release and not just at the end, because a missed merge could be
            // hidden by a later one.
            EXPECT_TRUE(allocator.Consistent()) << "after releasing " << trace;
        }
        EXPECT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{0, 512}})) << trace;
        EXPECT_EQ(allocator.GetUsedMemory(), 0u);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(FreelistAllocatorTest, ReleaseKeepsTheFreeListInAddressOrder)
{
    InspectableFreelist allocator(start, 512);
    std::vector<void*> blocks;
    for (int i = 0; i < 6; ++i)
        blocks.push_back(allocator.Allocate(40, 8)); // 64-byte blocks at 0, 64, ..., 320; rest free at 384
    // The releases are deliberately out of address order, so each block has to be inserted at its
    // place instead of at the head or tail.
    allocator.Deallocate(blocks[3]);
    allocator.Deallocate(blocks[1]);
    allocator.Deallocate(blocks[5]); // touches the free rest
    // Block 5 starts at 320 and ends at 384, where the free 128 bytes begin, so the two become one
    // block of 192.
    EXPECT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{64, 64}, {192, 64}, {320, 192}}));
    allocator.Deallocate(blocks[2]); // joins both of its free neighbours
    // The freed block 128 to 192 closes the gap between its neighbours: 64 + 64 + 64 = 192 bytes
    // from offset 64.
    EXPECT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{64, 192}, {320, 192}}));
    EXPECT_TRUE(allocator.Consistent());

    // First fit now takes the lowest block that fits and splits it.
    void* p = allocator.Allocate(100, 8);
    EXPECT_EQ(p, start + 64 + 24);
    // The request takes 24 + 100 = 124 bytes from offset 64, so the remainder starts at 188 and
    // has 192 - 124 = 68 bytes.
    EXPECT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{188, 68}, {320, 192}}));
    allocator.Deallocate(p);
    for (int i : {0, 4})
        allocator.Deallocate(blocks[i]);
    EXPECT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{0, 512}}));
}

TEST_F(FreelistAllocatorTest, AllocatingAgainAfterEverythingIsReleasedStartsANewOccupiedList)
{
    InspectableFreelist allocator(start, 512);
    void* a = allocator.Allocate(16, 8);
    void* b = allocator.Allocate(16, 8);
    allocator.Deallocate(a);
    allocator.Deallocate(b);
    void* c = allocator.Allocate(16, 8);
    EXPECT_EQ(c, a);
    const FreeListMemBlock* node = reinterpret_cast<const FreeListMemBlock*>(start);
    // The occupied list was emptied before this allocation, so its single node must end the list
    // and not link to a block released earlier.
    EXPECT_EQ(LoadBlockNext(node), nullptr);
    EXPECT_EQ(allocator.OccupiedBlocks(), (std::vector<Block>{{0, 40}}));
    allocator.Deallocate(c);
}

TEST_F(FreelistAllocatorTest, BadReleasesAssertAndChangeNothing)
{
    InspectableFreelist allocator(start, 512);
    void* a = allocator.Allocate(40, 8);
    void* b = allocator.Allocate(40, 8);
    // Leaves a as the single live block and makes b a pointer that was valid once, for the double
    // release below.
    allocator.Deallocate(b);

    struct Case
    {
        const char* name;
        void* pointer;
        const char* condition;
    };
    const char* const invalid = "nextOccupiedBlock!= nullptr && \"Pointer to deallocate is invalid!\"";
    // The order of checks shows in the conditions: null first, then the address range, then
    // whether the pointer matches an occupied block. The end of the buffer is itself out of range.
    // At start + 3 a header would begin five bytes before the buffer, so that pointer cannot come
    // from an allocation.
    const Case cases[] = {
        {"null", nullptr, "ptr != nullptr && \"Come on... you shd know better\""},
        {"past the end", start + 512, "IsOwnerOfPointer(ptr) && \"Pointer to deallocate is out of range\""},
        {"before the start", reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(start) - 1), "IsOwnerOfPointer(ptr) && \"Pointer to deallocate is out of range\""},
        {"released twice", b, invalid},
        {"inside a live block", static_cast<unsigned char*>(a) + 8, invalid},
        {"too close to the start for a header", start + 3, invalid},
        {"free space", start + 200, invalid},
    };
    for (const Case& c : cases)
    {
        QuietAsserts quiet;
        // Both lists are recorded before the call, so a rejected release that relinks even one
        // node is noticed.
        const std::vector<Block> freeBefore = allocator.FreeBlocks();
        const std::vector<Block> occupiedBefore = allocator.OccupiedBlocks();
        TestSupport::AssertionWatch watch;
        allocator.Deallocate(c.pointer);
        EXPECT_EQ(watch.Fired(), 1u) << c.name;
        EXPECT_EQ(watch.LastCondition(), c.condition) << c.name;
        EXPECT_EQ(watch.LastFile(), FREELIST_SOURCE);
        EXPECT_EQ(allocator.FreeBlocks(), freeBefore) << c.name;
        EXPECT_EQ(allocator.OccupiedBlocks(), occupiedBefore) << c.name;
        // Block a still counts its 24 + 40 = 64 bytes.
        EXPECT_EQ(allocator.GetUsedMemory(), 64u);
    }

    // Header bytes that name a live block but a different size are not trusted either.
    {
        QuietAsserts quiet;
        TestSupport::AssertionWatch watch;
        // Lies 40 bytes into the buffer, inside the usable part of a, so the false header written
        // below lands in memory the test owns and leaves the real header of a intact.
        unsigned char* forged = static_cast<unsigned char*>(a) + 16;
        // The distance of 40 leads back to offset 0, the true start of the live block. The size
        // field is then the one thing that gives the pointer away, as 999 does not match 64.
        forged[-8] = 24 + 16;
        const std::uint32_t wrongSize = 999;
        std::memcpy(forged - 4, &wrongSize, sizeof wrongSize);
        allocator.Deallocate(forged);
        EXPECT_EQ(watch.LastCondition(), invalid);
        EXPECT_EQ(allocator.GetNumAllocations(), 1u);
    }
    allocator.Deallocate(a);
    EXPECT_TRUE(allocator.Consistent());
}

// A block of 4 GiB or more cannot be described by the 32-bit header, so it is refused before
// anything changes. The buffer is reserved address space; only the pages holding list nodes are touched.
TEST(FreelistAllocatorLimits, BlockTooLargeForTheHeaderIsRefused)
{
    // Slightly more than 4 GiB, so that the request below fits the free block and is turned down
    // for the header's sake, not for lack of space.
    const std::uint64_t size = (std::uint64_t{1} << 32) + 4096;
    void* region = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region == MAP_FAILED)
        GTEST_SKIP() << "no address space for a 4 GiB region";
    {
        QuietAsserts quiet;
        InspectableFreelist allocator(region, size);
        TestSupport::AssertionWatch watch;
        // With the 24 bytes in front, the block would exceed what a 32-bit size can hold.
        EXPECT_EQ(allocator.Allocate(UINT32_MAX, 8), nullptr);
        EXPECT_EQ(watch.Fired(), 1u);
        EXPECT_EQ(watch.LastCondition(),
                  "memAllocateSize < UINT32_MAX && \"Allocated Memory Size has overflowed header's uint16 storage\"");
        EXPECT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{0, size}}));
        EXPECT_EQ(allocator.GetUsedMemory(), 0u);

        // The largest kind of request the header can still describe: UINT32_MAX - 64 + 24 =
        // UINT32_MAX - 40, below the limit.
        void* p = allocator.Allocate(UINT32_MAX - 64, 8);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(HeaderSize(p), UINT32_MAX - 40);
        allocator.Deallocate(p);
        EXPECT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{0, size}}));
    }
    // Comes after the inner scope, because the allocator keeps its nodes in this region and must
    // be destroyed before the mapping goes away.
    munmap(region, size);
}

TEST_F(FreelistAllocatorTest, DestructorAssertsWhileMemoryIsStillHandedOut)
{
    QuietAsserts quiet;
    {
        // Lives in a wider scope than the allocator, so it is still there to read after the
        // destructor has fired the assertion.
        TestSupport::AssertionWatch watch;
        {
            FreelistAllocator allocator(start, 256);
            allocator.Allocate(16, 8);
        }
        EXPECT_EQ(watch.Fired(), 1u);
        EXPECT_EQ(watch.LastCondition(),
                  "_usedMemory == 0 && _allocCount == 0 && \"You did not free some memory of the custom allocator!\"");
        EXPECT_EQ(watch.LastFile(), "EngineSource/src/Memory/CustomAllocator.cpp");
    }
    {
        TestSupport::AssertionWatch watch;
        {
            FreelistAllocator allocator(start, 256);
            // The same allocation, released at once, leaves both counters at zero, and the
            // destructor stays silent.
            allocator.Deallocate(allocator.Allocate(16, 8));
        }
        EXPECT_EQ(watch.Fired(), 0u);
    }
}

namespace
{
    // The packet store's way of rewriting a handle: the old block is released and a new one taken,
    // or (when a writer copies from its own packet) the new one is taken before the old is released.
    class PacketStoreModel
    {
    public:
        // The flag selects which of the two rewrite orders is used. The allocator is held by
        // reference and must outlive the model.
        PacketStoreModel(FreelistAllocator& allocator, bool allocateFirst)
            : _allocator(allocator), _allocateFirst(allocateFirst) {}

        bool Write(int handle, std::uint64_t capacity)
        {
            auto found = _packets.find(handle);
            void* old = found != _packets.end() ? found->second.block : nullptr;
            // Releasing first lets the new block reuse the old space. In the other mode both
            // blocks exist for a moment, so the pool needs room for the two together.
            if (old != nullptr && !_allocateFirst)
                _allocator.Deallocate(old);
            void* block = _allocator.Allocate(capacity, 8);
            if (old != nullptr && _allocateFirst)
                _allocator.Deallocate(old);
            // The old block has been released in either mode by now, so the entry must go; kept,
            // it would point to free memory and be released again later.
            if (block == nullptr)
            {
                _packets.erase(handle);
                return false;
            }
            // The write counter changes the byte on each write, so leftovers of the previous
            // packet under the same handle are told apart from fresh content. The value wraps at
            // 256.
            const auto fill = static_cast<unsigned char>(handle * 37 + ++_writes);
            std::memset(block, fill, capacity);
            _packets[handle] = Packet{block, capacity, fill};
            return true;
        }

        // Every live packet still holds what was written into it.
        bool Intact() const
        {
            for (const auto& [handle, packet] : _packets)
            {
                const auto* bytes = static_cast<const unsigned char*>(packet.block);
                // Alignment is checked here too, since each block was requested with alignment 8.
                if (reinterpret_cast<std::uintptr_t>(bytes) % 8 != 0)
                    return false;
                for (std::uint64_t i = 0; i < packet.capacity; ++i)
                    if (bytes[i] != packet.fill)
                        return false;
            }
            return true;
        }

        void ReleaseAll()
        {
            // Must run before the allocator is destroyed; the model has no destructor that would
            // return the blocks.
            for (auto& entry : _packets)
                _allocator.Deallocate(entry.second.block);
            _packets.clear();
        }

    private:
        struct Packet
        {
            void* block;
            std::uint64_t capacity;
            unsigned char fill;
        };
        FreelistAllocator& _allocator;
        bool _allocateFirst;
        std::map<int, Packet> _packets;
        unsigned _writes = 0;
    };
}

// The store's pool under its per-frame traffic: the timing packet (whose size follows the number of
// worlds, 1 or 2 while a scene loads in the background) and the frame time, rewritten every frame
// for 300,000 frames beside the packets written once at start-up.
class FreelistSoak : public ::testing::TestWithParam<bool>
{
};

TEST_P(FreelistSoak, PerFrameRewritesNeverExhaustThePool)
{
    // The allocator manages just this part of the buffer, which is 256 bytes larger.
    constexpr std::uint64_t STORE_CAPACITY = 262144;
    constexpr long FRAMES = 300000;
    constexpr long FRAMES_PER_WORLD_CHANGE = 600;
    constexpr std::uint64_t RECORDS_PER_WORLD = 34;

    auto buffer = std::make_unique<Buffer>();
    TestSupport::AssertionWatch watch;
    InspectableFreelist allocator(buffer->bytes, STORE_CAPACITY);
    {
        // The test parameter chooses the rewrite order, so the whole run is done once for each.
        PacketStoreModel store(allocator, GetParam());
        // Start-up packets: play state, edited world, entity counts, world names, asset root, tag list.
        const std::pair<int, std::uint64_t> startup[] = {{5, 1}, {4, 8}, {2, 16}, {3, 28}, {26, 32}, {31, 24}};
        for (const auto& [handle, capacity] : startup)
            ASSERT_TRUE(store.Write(handle, capacity));

        std::uint64_t worlds = 1;
        for (long frame = 0; frame < FRAMES; ++frame)
        {
            // Toggles at frame 0 as well, so the run begins with two worlds and changes 500 times
            // in all.
            if (frame % FRAMES_PER_WORLD_CHANGE == 0)
                worlds = worlds == 1 ? 2 : 1;
            // One world gives 32 * 34 + 8 + 1 = 1097 bytes, two give 2186. The packet therefore
            // keeps switching between sizes that cannot simply reuse the same hole.
            const std::uint64_t timingCapacity = 32 * RECORDS_PER_WORLD * worlds + 8 + worlds;
            ASSERT_TRUE(store.Write(1, timingCapacity)) << "timing packet, frame " << frame;
            ASSERT_TRUE(store.Write(44, 4)) << "frame time, frame " << frame;
            // The full checks are costly, so they run 30 times in all. Since 10007 is not a
            // multiple of 600, they fall at different points between two world changes.
            if (frame % 10007 == 0)
            {
                ASSERT_TRUE(store.Intact()) << "frame " << frame;
                ASSERT_TRUE(allocator.Consistent()) << "frame " << frame;
                // A bound on the number of free blocks: slow fragmentation would show here long
                // before an allocation fails.
                ASSERT_LE(allocator.FreeBlocks().size(), 4u) << "free space fragments, frame " << frame;
            }
        }
        EXPECT_TRUE(store.Intact());
        store.ReleaseAll();
    }
    // After all releases the pool must be one block again; any leaked or unmerged piece would
    // leave a different list.
    EXPECT_EQ(allocator.FreeBlocks(), (std::vector<Block>{{0, STORE_CAPACITY}}));
    EXPECT_EQ(allocator.GetUsedMemory(), 0u);
    EXPECT_EQ(watch.Fired(), 0u);
}

INSTANTIATE_TEST_SUITE_P(WriteOrder, FreelistSoak, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Gives the two runs readable names in place of the indices 0 and 1.
                             return info.param ? std::string("AllocateThenRelease") : std::string("ReleaseThenAllocate");
                         });
