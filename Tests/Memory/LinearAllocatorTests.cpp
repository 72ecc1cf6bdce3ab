/*
 * These tests drive a linear allocator over a stack buffer and check each step through returned
 * addresses, used bytes and the allocation count. Programming errors and overruns raise assertions
 * that do not stop the program, so an AssertionWatch counts them and keeps the last condition text
 * and file for comparison. An allocator that has handed out memory is cleared before it leaves
 * scope, because its destructor asserts on leftover use; one test provokes exactly that.
 */
#include "Memory/LinearAllocator.h"
#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>

#include <cstdint>

using MemoryManagement::LinearAllocator;

namespace
{
    const char* const LINEAR_SOURCE = "EngineSource/src/Memory/LinearAllocator.cpp";
    // Compared with the text of the asserted expression, inner quotes included, so rewording the
    // message in the allocator breaks the tests that use it.
    const char* const OVERRUN = "0 && \"Linear allocator has overrun buffer!\"";

    // Swallows stderr for its scope, so expected assertion output does not clutter the test log.
    // GoogleTest allows one stderr capture at a time, so two of these must not overlap.
    struct QuietAsserts
    {
        QuietAsserts() { testing::internal::CaptureStderr(); }
        ~QuietAsserts() { testing::internal::GetCapturedStderr(); }
    };

    // The alignment equals the largest one tested, so an offset into bytes fixes the padding
    // wherever the stack places the buffer.
    struct alignas(128) Buffer
    {
        unsigned char bytes[1024];
    };
}

TEST(LinearAllocator, FillsToTheEndThenOverrunsUntilCleared)
{
    Buffer buffer;
    LinearAllocator allocator(buffer.bytes, 100);
    EXPECT_EQ(allocator.Allocate(100, 1), buffer.bytes);
    EXPECT_EQ(allocator.GetUsedMemory(), 100u);

    {
        QuietAsserts quiet;
        TestSupport::AssertionWatch watch;
        EXPECT_EQ(allocator.Allocate(1, 1), nullptr);
        // A size near the 64-bit limit must not wrap around into a fit.
        allocator.Clear();
        EXPECT_EQ(allocator.Allocate(UINT64_MAX, 1), nullptr);
        EXPECT_EQ(allocator.Allocate(UINT64_MAX - 2, 8), nullptr);
        // One overrun from the full buffer and two from the huge sizes; clearing the allocator
        // does not reset the watch.
        EXPECT_EQ(watch.Fired(), 3u);
        EXPECT_EQ(watch.LastCondition(), OVERRUN);
        EXPECT_EQ(watch.LastFile(), LINEAR_SOURCE);
        // A refused request changes neither counter, so the next allocation starts at the
        // beginning of the buffer again.
        EXPECT_EQ(allocator.GetUsedMemory(), 0u);
        EXPECT_EQ(allocator.GetNumAllocations(), 0u);
    }

    EXPECT_EQ(allocator.Allocate(1, 1), buffer.bytes);
    EXPECT_EQ(allocator.Allocate(3, 1), buffer.bytes + 1);
    EXPECT_EQ(allocator.GetUsedMemory(), 4u);
    EXPECT_EQ(allocator.GetNumAllocations(), 2u);
    allocator.Clear();
    EXPECT_EQ(allocator.GetUsedMemory(), 0u);
    EXPECT_EQ(allocator.GetNumAllocations(), 0u);
    EXPECT_EQ(allocator.Allocate(1, 1), buffer.bytes);
    allocator.Clear();
}

// Alignments are used as given: the padding counts as used memory, alignment 1 adds none.
TEST(LinearAllocator, EveryAlignmentPadsToTheNextMultiple)
{
    Buffer buffer;
    TestSupport::AssertionWatch watch;
    for (unsigned alignment = 1; alignment <= 128; alignment <<= 1)
    {
        // Starting one byte past a 128-byte boundary, the 3-byte allocation leaves the next free
        // byte at offset 4. Alignment 8 then pads 4 bytes, for 3 + 4 + 5 = 12 used; alignment 128
        // pads 124, for 132 used.
        LinearAllocator allocator(buffer.bytes + 1, 1000);
        EXPECT_EQ(allocator.Allocate(3, 1), buffer.bytes + 1);
        void* p = allocator.Allocate(5, static_cast<std::uint8_t>(alignment));
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        EXPECT_EQ(address % alignment, 0u) << alignment;
        const std::uintptr_t padding = address - reinterpret_cast<std::uintptr_t>(buffer.bytes + 4);
        EXPECT_LT(padding, alignment);
        EXPECT_EQ(allocator.GetUsedMemory(), 3 + padding + 5) << alignment;
        if (alignment <= 4)
        {
            EXPECT_EQ(p, buffer.bytes + 4) << "already aligned: no padding";
        }
        allocator.Clear();
    }
    EXPECT_EQ(watch.Fired(), 0u);
}

TEST(LinearAllocator, PaddingCountsTowardsTheLimit)
{
    Buffer buffer;
    QuietAsserts quiet;
    LinearAllocator allocator(buffer.bytes, 24);
    allocator.Allocate(1, 1);
    TestSupport::AssertionWatch watch;
    // After one byte the next multiple of 8 is offset 8, and 8 + 17 = 25 exceeds 24. The refusal
    // must not consume the padding, or the exact fit of 8 + 16 = 24 below would fail.
    EXPECT_EQ(allocator.Allocate(17, 8), nullptr) << "7 bytes of padding leave room for 16";
    EXPECT_EQ(watch.LastCondition(), OVERRUN);
    EXPECT_EQ(allocator.Allocate(16, 8), buffer.bytes + 8);
    EXPECT_EQ(allocator.GetUsedMemory(), 24u);
    allocator.Clear();
}

TEST(LinearAllocator, ProgrammingErrorsAssertAndGoOn)
{
    Buffer buffer;
    QuietAsserts quiet;
    LinearAllocator allocator(buffer.bytes, 64);

    TestSupport::AssertionWatch zeroSize;
    // The zero-size request still yields a pointer and counts as an allocation, which is why the
    // count reaches 2 further down.
    EXPECT_EQ(allocator.Allocate(0, 8), buffer.bytes);
    EXPECT_EQ(zeroSize.Fired(), 1u);
    EXPECT_EQ(zeroSize.LastCondition(), "0 && \"Please linear allocate non-zero size of mnemory\"");
    EXPECT_EQ(allocator.GetNumAllocations(), 1u);

    TestSupport::AssertionWatch badAlignment;
    EXPECT_NE(allocator.Allocate(4, 6), nullptr);
    EXPECT_EQ(badAlignment.Fired(), 1u);
    EXPECT_EQ(badAlignment.LastCondition(), "MathLib::Ptr::IsPowerOfTwo(alignment)");
    EXPECT_EQ(badAlignment.LastFile(), LINEAR_SOURCE);

    // Saved rather than written as a number, since the padding for alignment 6 is not pinned down
    // here.
    const std::uint64_t used = allocator.GetUsedMemory();
    TestSupport::AssertionWatch release;
    allocator.Deallocate(buffer.bytes);
    EXPECT_EQ(release.Fired(), 1u);
    EXPECT_EQ(release.LastCondition(), "0 && \"You should not call deallocate for linear allocator!\"");
    EXPECT_EQ(allocator.GetUsedMemory(), used);
    EXPECT_EQ(allocator.GetNumAllocations(), 2u);
    allocator.Clear();

    TestSupport::AssertionWatch empty;
    LinearAllocator emptyAllocator(buffer.bytes, 0);
    EXPECT_EQ(empty.Fired(), 1u);
    EXPECT_EQ(empty.LastCondition(), "size > 0 && \"The allocator buffer is too small!!\"");
    EXPECT_EQ(empty.LastFile(), LINEAR_SOURCE);
}

TEST(LinearAllocator, DestructorAssertsUnlessCleared)
{
    Buffer buffer;
    QuietAsserts quiet;
    // Declared outside the inner scopes so that it is still alive when each allocator's destructor
    // runs.
    TestSupport::AssertionWatch watch;
    {
        LinearAllocator allocator(buffer.bytes, 64);
        allocator.Allocate(8, 8);
    }
    EXPECT_EQ(watch.Fired(), 1u);
    EXPECT_EQ(watch.LastCondition(),
              "_usedMemory == 0 && _allocCount == 0 && \"You did not free some memory of the custom allocator!\"");
    EXPECT_EQ(watch.LastFile(), "EngineSource/src/Memory/CustomAllocator.cpp");
    {
        LinearAllocator allocator(buffer.bytes, 64);
        allocator.Allocate(8, 8);
        allocator.Clear();
    }
    // Still one: the cleared allocator added no assertion.
    EXPECT_EQ(watch.Fired(), 1u);
}

TEST(LinearAllocator, OwnsExactlyItsBuffer)
{
    Buffer buffer;
    LinearAllocator allocator(buffer.bytes + 8, 100);
    EXPECT_EQ(allocator.GetStart(), buffer.bytes + 8);
    EXPECT_EQ(allocator.GetSize(), 100u);
    EXPECT_TRUE(allocator.IsOwnerOfPointer(buffer.bytes + 8));
    // The owned range is half-open: start 8 and size 100 cover offsets 8 to 107, so 108 is already
    // outside.
    EXPECT_TRUE(allocator.IsOwnerOfPointer(buffer.bytes + 107));
    EXPECT_FALSE(allocator.IsOwnerOfPointer(buffer.bytes + 108));
    EXPECT_FALSE(allocator.IsOwnerOfPointer(buffer.bytes + 7));
    EXPECT_FALSE(allocator.IsOwnerOfPointer(nullptr));
}
