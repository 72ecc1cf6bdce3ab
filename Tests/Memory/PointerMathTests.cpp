/*
 * Checks the pointer helpers on plain numbers and a small local array: byte offsets, the
 * power-of-two test, the padding to the next aligned address, and the assertion raised for a bad
 * alignment.
 */
#include "Math/PointerMath.h"
#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(PointerMath, AddAndSubtractMoveByBytes)
{
    alignas(8) unsigned char bytes[32] = {};
    EXPECT_EQ(MathLib::Ptr::Add(bytes, 5), bytes + 5);
    EXPECT_EQ(MathLib::Ptr::Subtract(bytes + 20, 7), bytes + 13);
    const void* constBytes = bytes;
    EXPECT_EQ(MathLib::Ptr::Add(constBytes, 3), bytes + 3);
}

TEST(PointerMath, IsPowerOfTwo)
{
    for (std::uint64_t x : {1u, 2u, 4u, 8u, 16u, 32u, 64u, 128u, 256u})
        EXPECT_TRUE(MathLib::Ptr::IsPowerOfTwo(x)) << x;
    // Zero matters here, because the usual x & (x - 1) bit trick alone would accept it.
    for (std::uint64_t x : {0u, 3u, 6u, 12u, 100u, 255u})
        EXPECT_FALSE(MathLib::Ptr::IsPowerOfTwo(x)) << x;
    // The top bit would be lost if the value were narrowed to 32 bits.
    EXPECT_TRUE(MathLib::Ptr::IsPowerOfTwo(std::uint64_t{1} << 63));
}

TEST(PointerMath, AlignForwardAdjustmentUsesTheLowByte)
{
    struct Case
    {
        std::uintptr_t address;
        std::uint8_t alignment;
        std::uint8_t expected;
    };
    // The addresses are just numbers and are never dereferenced. Alignments up to 128 divide 256,
    // so the low byte decides: 0x12345 ends in 0x45 = 69, which is 5 past 64, leaving 59.
    const Case cases[] = {
        {0x1000, 8, 0},  {0x1001, 8, 7},   {0x1007, 8, 1},    {0x1008, 16, 8}, {0x1003, 1, 0},
        {0x1003, 4, 1},  {0x1081, 128, 127}, {0x1080, 128, 0}, {0x10FF, 2, 1},  {0x12345, 64, 59},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MathLib::Ptr::AlignForwardAdjustment(reinterpret_cast<const void*>(c.address), c.alignment), c.expected)
            << std::hex << c.address << " / " << std::dec << int(c.alignment);
}

TEST(PointerMath, AssertPowerOfTwoReportsFromThisHeader)
{
    TestSupport::AssertionWatch watch;
    EXPECT_TRUE(MathLib::Ptr::AssertPowerOfTwo(16));
    EXPECT_EQ(watch.Fired(), 0u);

    testing::internal::CaptureStderr();
    // A bad alignment is both asserted and returned as false, so the caller keeps running.
    EXPECT_FALSE(MathLib::Ptr::AssertPowerOfTwo(12));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(watch.Fired(), 1u);
    EXPECT_EQ(watch.LastCondition(), "IsPowerOfTwo(alignment)");
    EXPECT_EQ(watch.LastFile(), "EngineSource/include/Math/PointerMath.h");
}
