/*
 * Exercises a tag list that has fixed tags in slots 0 to 2 and user tags from slot 3 on, its JSON
 * file, and the packet that Load leaves in the hub. The fixture installs its own hub as the global
 * instance, so a list finds it without being handed it. User index u is read back as tag u + 3
 * throughout.
 */
#include "EditorHub/EditorHub.h"
#include "Serialization/GameTagList.h"
#include "Support/DataFileRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace
{
    using TestSupport::DataFileRoot;

    // Test locals die before TearDown runs. TearDown first detaches the hub from the global
    // pointer, then empties it, and last drops the global tag list that a test may have installed.
    class DataFileTagList : public testing::Test
    {
    protected:
        void SetUp() override { EditorHub::SetInstance(&hub); }
        void TearDown() override
        {
            EditorHub::SetInstance(nullptr);
            hub.Cleanup();
            GameTagList::SetInstance(nullptr);
        }

        // Name slot of the published tag packet.
        std::string Published(std::size_t slot)
        {
            void* block = nullptr;
            if (!hub.ReadData(block, Hdl_TAG_LIST, false, false, 0))
                return "<none>";
            const char* base = static_cast<const char*>(block);
            // The packet is an 8-byte count followed by slots of equal size, so slot 3 starts at 8
            // + 3 * NAME_SLOT_SIZE. The text ends at its first zero byte.
            return std::string(base + sizeof(std::uint64_t) + slot * EditorHub::NAME_SLOT_SIZE);
        }

        DataFileRoot root;
        EditorHub hub;
    };
}

TEST_F(DataFileTagList, SlotsAreFixedBoundedAndShiftOnRemoval)
{
    GameTagList tags;
    tags.SetTag("Last", 28);
    tags.SetTag("Beyond", 29);
    // User index 28 is the last one and lands in tag 31. Index 29 would be tag 32, so it is
    // dropped.
    EXPECT_EQ(tags.GetTagName(31), "Last");
    tags.Load(); // no file: only the fixed tags change
    EXPECT_EQ(tags.GetTagName(0), "Untagged");
    EXPECT_EQ(tags.GetTagName(1), "MissingTag");
    EXPECT_EQ(tags.GetTagName(32), "ErrorTag");
    EXPECT_EQ(tags.GetTagName(1000), "ErrorTag");

    // Each text carries its own tag number, so a shift shows: once user slot 0 is gone, tag 3
    // holds T4 and tag 30 holds T31.
    for (std::size_t u = 0; u < GameTagList::USER_TAG_COUNT; ++u)
        tags.SetTag("T" + std::to_string(u + 3), u);
    tags.RemoveTag(0);
    tags.RemoveTag(29); // ignored
    EXPECT_EQ(tags.GetTagName(3), "T4");
    EXPECT_EQ(tags.GetTagName(30), "T31");
    EXPECT_EQ(tags.GetTagName(31), "");
    EXPECT_EQ(tags.GetTagName(2), "ErrorTag");
}

TEST_F(DataFileTagList, SaveAndLoadKeepFixedAndUserSlots)
{
    GameTagList::SetInstance(std::make_unique<GameTagList>());
    GameTagList& tags = *GameTagList::Get();
    tags.Load();
    tags.SetTag("Enemy", 0);
    tags.SetTag("Door", 28);
    ASSERT_TRUE(tags.Save());
    const std::string text = root.Read(GameTagList::TAGS_FILE);
    // A find that succeeds at position 0 is a prefix test. The file starts with the user slots;
    // the fixed tags are not stored.
    EXPECT_EQ(text.rfind("{\n    \"List Of Tags\":[\"Enemy\",\"\",", 0), 0u) << text;

    GameTagList::SetInstance(std::make_unique<GameTagList>()); // replaces and destroys the first
    GameTagList& loaded = *GameTagList::Get();
    loaded.Load();
    EXPECT_EQ(loaded.GetTagName(0), "Untagged");
    EXPECT_EQ(loaded.GetTagName(2), "ErrorTag");
    EXPECT_EQ(loaded.GetTagName(3), "Enemy");
    EXPECT_EQ(loaded.GetTagName(31), "Door");

    // A shorter file sets only its slots.
    root.Write(GameTagList::TAGS_FILE, R"({"List Of Tags":["Boss"]})");
    loaded.Load();
    EXPECT_EQ(loaded.GetTagName(3), "Boss");
    EXPECT_EQ(loaded.GetTagName(31), "Door");
}

TEST_F(DataFileTagList, PublishedListIsACopyThatOutlivesTheList)
{
    auto tags = std::make_unique<GameTagList>();
    // Too long for a string's internal buffer, so the characters live on the heap and die with the
    // list. A published pointer to them would dangle after the reset below.
    tags->SetTag("A fairly long tag name that would not fit a short string", 0);
    tags->Load();
    EXPECT_EQ(hub.GetEntry(Hdl_TAG_LIST).writerTag, 1);
    void* block = nullptr;
    ASSERT_TRUE(hub.ReadData(block, Hdl_TAG_LIST, false, false, 0));
    std::uint64_t count = 0;
    std::memcpy(&count, block, sizeof count);
    EXPECT_EQ(count, GameTagList::TAG_COUNT);

    tags.reset(); // the texts the front end reads do not live in the list
    EXPECT_EQ(Published(0), "Untagged");
    EXPECT_EQ(Published(3), "A fairly long tag name that would not fit a short string");
    EXPECT_EQ(Published(31), "");
}
