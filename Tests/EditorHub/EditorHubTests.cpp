/*
 * Checks a store that keeps one memory block, or packet, per handle, all cut from one fixed pool.
 * A packet is written with a reserved capacity, filled further by appends, and then read, changed
 * in place, invalidated or freed. Writer and reader tags and a valid flag travel with each packet,
 * and the tests follow them through these steps. Requests that do not fit must be refused without
 * harming other packets, and AssertionWatch records the assertions such refusals raise. A hub
 * needs Cleanup before it is destroyed, which the fixture does after each test.
 */
#include "EditorHub/EditorHub.h"
#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using TestSupport::AssertionWatch;

namespace
{
    // Gives each test its own hub. TearDown must call Cleanup, since destroying a hub that still
    // holds its memory raises an assertion.
    class EditorHubTest : public ::testing::Test
    {
    protected:
        void TearDown() override { hub.Cleanup(); }

        // Copies the null-terminated text at a byte offset. "<missing>" marks a refused access, so
        // it cannot be confused with an empty name slot, which reads as "".
        std::string ReadText(EditorHubHandle handle, std::uint64_t offset)
        {
            void* block = nullptr;
            if (!hub.ModifyData(block, offset, handle))
                return "<missing>";
            return static_cast<const char*>(block);
        }
        // Goes through ModifyData, which takes no reader tag and also works on invalidated
        // packets, so looking at a value does not disturb what a test checks. A refused access
        // gives 0.
        std::uint64_t ReadU64(EditorHubHandle handle, std::uint64_t offset = 0)
        {
            std::uint64_t value = 0;
            void* block = nullptr;
            if (hub.ModifyData(block, offset, handle))
                std::memcpy(&value, block, sizeof value);
            return value;
        }

        EditorHub hub;
    };
}

// Of 16 reserved bytes the head fills 4. Twelve more at offset 4 end at 16 and fit; at offset 5
// they would end at 17 and are refused.
TEST_F(EditorHubTest, WriteReservesTheCapacityAndAppendFillsItUpToTheEnd)
{
    const std::uint32_t head = 0xAABBCCDD;
    void* block = hub.WriteData(&head, sizeof head, 16, Hdl_SELECTED_ENTITY, 2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
    EXPECT_EQ(hub.GetDataSize(Hdl_SELECTED_ENTITY), 16u);

    const std::uint8_t bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_TRUE(hub.AppendData(bytes, 12, 4, Hdl_SELECTED_ENTITY)) << "ends exactly at the capacity";
    AssertionWatch watch;
    EXPECT_FALSE(hub.AppendData(bytes, 12, 5, Hdl_SELECTED_ENTITY)) << "one byte more";
    EXPECT_EQ(watch.LastCondition(),
              "0 && \"Appending Shared memory handle will result in overlapping memory! Please allocate more intial space\"");
    // Offset plus size would wrap round to 0 here and look small, so the bound must hold without
    // relying on that sum.
    EXPECT_FALSE(hub.AppendData(bytes, 1, ~std::uint64_t{0}, Hdl_SELECTED_ENTITY)) << "no wrap-around";

    void* read = nullptr;
    ASSERT_TRUE(hub.ReadData(read, Hdl_SELECTED_ENTITY, false, false, 2));
    std::uint32_t first = 0;
    std::memcpy(&first, read, 4);
    EXPECT_EQ(first, head);
    // Byte 15 is the last of the appended twelve (4 + 11), so the accepted append arrived whole
    // and the refused ones wrote nothing over it.
    EXPECT_EQ(static_cast<const std::uint8_t*>(read)[15], 12u);
}

TEST_F(EditorHubTest, TagsAndValidityAcrossWritesReadsAndInvalidation)
{
    const std::uint64_t value = 7;
    hub.WriteData(&value, 8, 8, Hdl_EDITOR_WORLD, 2);
    EXPECT_EQ(hub.GetEntry(Hdl_EDITOR_WORLD).writerTag, 2u);
    EXPECT_EQ(hub.GetEntry(Hdl_EDITOR_WORLD).readerTag, 0u);

    void* out = nullptr;
    EXPECT_TRUE(hub.ReadData(out, Hdl_EDITOR_WORLD, true, false, 5)) << "an invalidating read returns the data once";
    // Starts as a non-null address so that a refused read can be seen to leave it alone.
    void* again = &out;
    EXPECT_FALSE(hub.ReadData(again, Hdl_EDITOR_WORLD, false, false, 1));
    EXPECT_EQ(again, &out) << "out unchanged";
    // The refused read passed tag 1, but the tag stays 5: only a read that returns data is
    // recorded.
    EXPECT_EQ(hub.GetEntry(Hdl_EDITOR_WORLD).readerTag, 5u);
    EXPECT_FALSE(hub.AppendData(&value, 8, 0, Hdl_EDITOR_WORLD)) << "invalidated";

    // A second write keeps both tags and makes the packet valid again.
    const std::uint64_t next = 9;
    // The write passes writer tag 1, but the packet keeps the 2 from its first write.
    hub.WriteData(&next, 8, 8, Hdl_EDITOR_WORLD, 1);
    const EditorHubEntry entry = hub.GetEntry(Hdl_EDITOR_WORLD);
    EXPECT_EQ(entry.writerTag, 2u);
    EXPECT_EQ(entry.readerTag, 5u);
    EXPECT_EQ(entry.valid, 1u);
    EXPECT_EQ(ReadU64(Hdl_EDITOR_WORLD), 9u);

    // ModifyData works on an invalidated packet too.
    hub.InvalidateData(Hdl_EDITOR_WORLD, false, 3);
    // Invalidating without freeing records its own tag, 3, and leaves the content in place.
    EXPECT_EQ(hub.GetEntry(Hdl_EDITOR_WORLD).readerTag, 3u);
    EXPECT_EQ(ReadU64(Hdl_EDITOR_WORLD), 9u);
}

// Freeing works both through InvalidateData and through a read with the free flag. Afterwards the
// handle has size 0 and later requests treat it as unknown.
TEST_F(EditorHubTest, FreedHandlesAreGone)
{
    const std::uint8_t list[24] = {};
    hub.WriteData(list, 24, 24, Hdl_ENTITY_COMPONENTS, 1);
    hub.InvalidateData(Hdl_ENTITY_COMPONENTS, true, 2);
    EXPECT_EQ(hub.GetDataSize(Hdl_ENTITY_COMPONENTS), 0u);
    EXPECT_FALSE(hub.HasHandle(Hdl_ENTITY_COMPONENTS));

    testing::internal::CaptureStdout();
    EXPECT_FALSE(hub.AppendData(list, 1, 0, Hdl_ENTITY_COMPONENTS));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Editor Hub]: Data Handle to append did not exist  8\n");

    hub.WriteData(list, 24, 24, Hdl_ENTITY_COMPONENTS, 1);
    void* out = nullptr;
    // The read still answers true, but the block behind the returned pointer is released by the
    // same call, so the pointer is not used here.
    EXPECT_TRUE(hub.ReadData(out, Hdl_ENTITY_COMPONENTS, false, true, 1));
    EXPECT_FALSE(hub.HasHandle(Hdl_ENTITY_COMPONENTS));
    hub.InvalidateData(Hdl_ENTITY_COMPONENTS, true, 1); // absent: ignored

    AssertionWatch watch;
    void* modify = nullptr;
    EXPECT_FALSE(hub.ModifyData(modify, 0, Hdl_ENTITY_COMPONENTS));
    EXPECT_EQ(watch.LastCondition(), "0 && \"EditorHub: Handle to modify does not exist\"");
    EXPECT_EQ(modify, nullptr);
}

// A refused request must leave both the caller's pointer and the stored packet as they were.
TEST_F(EditorHubTest, UnsafeRequestsAreRefused)
{
    const std::uint64_t value = 1;
    hub.WriteData(&value, 8, 8, Hdl_FRAME_TIME, 1);
    {
        AssertionWatch watch;
        void* out = nullptr;
        // The packet has bytes 0 to 7, so offset 8 is the first one outside and 7 the last that is
        // accepted.
        EXPECT_FALSE(hub.ModifyData(out, 8, Hdl_FRAME_TIME)) << "offset past the packet";
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(hub.ModifyData(out, 7, Hdl_FRAME_TIME));
        EXPECT_EQ(watch.Fired(), 1u);
    }
    {
        AssertionWatch watch;
        const std::uint8_t big[16] = {};
        // The 16 bytes of data exceed the 8 reserved. The check has to come before the old packet
        // is released, or its value 1 would be lost.
        EXPECT_EQ(hub.WriteData(big, 16, 8, Hdl_FRAME_TIME, 1), nullptr) << "data larger than its block";
        EXPECT_EQ(watch.Fired(), 1u);
        EXPECT_EQ(ReadU64(Hdl_FRAME_TIME), 1u) << "the packet is untouched";
    }
}

// Two outcomes of a write that finds no room: with outside data the handle is dropped, and with
// data from the packet itself the old packet stays.
TEST_F(EditorHubTest, AFullPoolLeavesNoHandleWithoutABlock)
{
    const std::uint8_t byte = 0;
    // Most of the pool for one packet; a second large one cannot fit.
    ASSERT_NE(hub.WriteData(&byte, 1, 200000, Hdl_LIST_TEXTURES, 1), nullptr);
    hub.WriteData(&byte, 1, 8, Hdl_LIST_AUDIO, 1);

    testing::internal::CaptureStdout();
    AssertionWatch watch;
    // The earlier 8-byte packet of this handle is gone as well. The handle is removed rather than
    // left pointing at a released block.
    EXPECT_EQ(hub.WriteData(&byte, 1, 100000, Hdl_LIST_AUDIO, 1), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(watch.LastCondition(), "0 && \"Cannot find a free list memory block!\"");
    EXPECT_NE(out.find("handle 15 was not written"), std::string::npos) << out;
    EXPECT_FALSE(hub.HasHandle(Hdl_LIST_AUDIO));
    EXPECT_EQ(hub.GetDataSize(Hdl_LIST_AUDIO), 0u);
    void* read = nullptr;
    EXPECT_FALSE(hub.ReadData(read, Hdl_LIST_AUDIO, false, false, 1));

    // A packet that grows from its own content keeps it when the bigger block does not fit.
    void* own = nullptr;
    ASSERT_TRUE(hub.ModifyData(own, 0, Hdl_LIST_TEXTURES));
    // Marks the first 16 bytes so that the check after the failed write can tell whether the block
    // survived.
    std::memset(own, 0x5A, 16);
    testing::internal::CaptureStdout();
    EXPECT_EQ(hub.WriteData(own, 16, 250000, Hdl_LIST_TEXTURES, 1), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(hub.GetDataSize(Hdl_LIST_TEXTURES), 200000u);
    EXPECT_EQ(static_cast<const std::uint8_t*>(own)[15], 0x5A);

    // Once there is room the handle is written as usual.
    hub.InvalidateData(Hdl_LIST_TEXTURES, true, 1);
    EXPECT_NE(hub.WriteData(&byte, 1, 100000, Hdl_LIST_AUDIO, 1), nullptr);
}

// The source pointer lies inside the packet being replaced, so its bytes must be carried over
// before the old block can be reused. The packet grows from 16 to 24 bytes and both values keep
// their offsets.
TEST_F(EditorHubTest, WriterGrowingItsOwnPacketKeepsItsContent)
{
    std::uint64_t slots[2] = {11, 22};
    hub.WriteData(slots, 16, 16, Hdl_HIERARCHY, 1);
    void* block = nullptr;
    ASSERT_TRUE(hub.ModifyData(block, 0, Hdl_HIERARCHY));
    ASSERT_NE(hub.WriteData(block, 16, 24, Hdl_HIERARCHY, 1), nullptr);
    EXPECT_EQ(hub.GetDataSize(Hdl_HIERARCHY), 24u);
    EXPECT_EQ(ReadU64(Hdl_HIERARCHY, 0), 11u);
    EXPECT_EQ(ReadU64(Hdl_HIERARCHY, 8), 22u);
}

TEST_F(EditorHubTest, NameListsUseFixedSlotsAndRefuseNamesThatDoNotFit)
{
    hub.PublishNameList(Hdl_LIST_TEXTURES, {});
    EXPECT_EQ(hub.GetDataSize(Hdl_LIST_TEXTURES), 8u);
    EXPECT_EQ(ReadU64(Hdl_LIST_TEXTURES), 0u);

    // A slot has 60 bytes including the terminator: 59 characters fit, 60 do not.
    const std::string fits(59, 'a');
    const std::string tooLong(60, 'b');
    testing::internal::CaptureStdout();
    hub.PublishNameList(Hdl_LIST_TEXTURES, {"Player.png", tooLong, fits});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("does not fit handle 9"), std::string::npos) << out;
    // A refused name still occupies its slot, as an empty text, and is counted. The slots start at
    // 8, 68 and 128, so an index in the list stays the same as in the input.
    EXPECT_EQ(hub.GetDataSize(Hdl_LIST_TEXTURES), 8u + 3 * 60);
    EXPECT_EQ(ReadU64(Hdl_LIST_TEXTURES), 3u);
    EXPECT_EQ(ReadText(Hdl_LIST_TEXTURES, 8), "Player.png");
    EXPECT_EQ(ReadText(Hdl_LIST_TEXTURES, 68), "");
    EXPECT_EQ(ReadText(Hdl_LIST_TEXTURES, 128), fits) << "the neighbour of a refused name is intact";

    // Script names use 30-byte slots.
    testing::internal::CaptureStdout();
    // Thirty characters plus the terminator need 31 bytes and do not fit. The slots start at 8, 38
    // and 68.
    hub.PublishNameList(Hdl_LIST_SCRIPTS, {"PlayerMovementScript", std::string(30, 's'), "LightBallScript"});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(hub.GetDataSize(Hdl_LIST_SCRIPTS), 8u + 3 * 30);
    EXPECT_EQ(ReadText(Hdl_LIST_SCRIPTS, 8), "PlayerMovementScript");
    EXPECT_EQ(ReadText(Hdl_LIST_SCRIPTS, 38), "");
    EXPECT_EQ(ReadText(Hdl_LIST_SCRIPTS, 68), "LightBallScript");
}

// A number without a named handle, negative ones included, is given back as its decimal text.
TEST_F(EditorHubTest, HandleNames)
{
    EXPECT_EQ(EditorHub::GetHandleName(33), "Hdl_ENABLE_DEBUGDRAW");
    EXPECT_EQ(EditorHub::GetHandleName(1), "Hdl_UPDATETIME_GAMESYSTEMS");
    EXPECT_EQ(EditorHub::GetHandleName(38), "Hdl_PREFABID");
    EXPECT_EQ(EditorHub::GetHandleName(5), "5");
    EXPECT_EQ(EditorHub::GetHandleName(-3), "-3");
}

// Repeats writes that release and take blocks over and over. Memory lost on each round, or a pool
// broken into ever smaller pieces, would sooner or later make a write fail.
TEST_F(EditorHubTest, SurvivesThreeHundredThousandFramesOfTimingWrites)
{
    // The per-frame pattern of the frame loop, with the long-lived packets around it: the
    // timing packet and the frame time are released and written again every frame.
    const std::uint64_t worlds = 1;
    hub.WriteData(&worlds, 8, 16, Hdl_WORLD_ENTITYCOUNTS, 1);
    hub.WriteData(&worlds, 8, 28, Hdl_WORLD_NAMES, 1);
    hub.WriteData(&worlds, 8, 8, Hdl_EDITOR_WORLD, 2);
    const std::uint8_t header[8] = {1, 8, 9, 0, 0, 0, 0, 0};
    const std::uint8_t record[32] = {};
    // Room for 34 records of 32 bytes behind 9 leading bytes, 1097 in all. The last record starts
    // at 9 + 32 * 33 = 1065 and ends exactly at 1097.
    const std::uint64_t timingCapacity = 32 * 34 + 8 + 1;
    AssertionWatch watch;
    for (int frame = 0; frame < 300000; ++frame)
    {
        ASSERT_NE(hub.WriteData(header, 8, timingCapacity, Hdl_UPDATETIME_GAMESYSTEMS, 1), nullptr) << frame;
        ASSERT_TRUE(hub.AppendData(record, 32, 9 + 32 * (frame % 34), Hdl_UPDATETIME_GAMESYSTEMS)) << frame;
        const float frameTime = 1.0f / 60.0f;
        ASSERT_NE(hub.WriteData(&frameTime, 4, 4, Hdl_FRAME_TIME, 1), nullptr) << frame;
        // A packet of another size in the middle of the pattern keeps the pool from seeing the
        // same two sizes forever.
        if (frame % 1000 == 0) // an occasional list request in between
            hub.PublishNameList(Hdl_LIST_SCENES, {"Scene/Level1.scene", "Scene/Level2.scene"});
    }
    EXPECT_EQ(watch.Fired(), 0u);
}

TEST(EditorHub, DestructionWithoutCleanupIsReported)
{
    // The watch is created outside the block so that it is still there when the hub's destructor
    // runs.
    AssertionWatch watch;
    {
        EditorHub hub;
        const int value = 3;
        hub.WriteData(&value, 4, 4, Hdl_SCENE_PLAYSTATE, 1);
    }
    EXPECT_EQ(watch.LastCondition(), "_sharedMemory == nullptr && \"Did not call clean up for Editor Hub!\"");
}
