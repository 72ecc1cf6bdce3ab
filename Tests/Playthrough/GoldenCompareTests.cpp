// The arithmetic of the playthrough's golden check and the reading of its input scripts.

#include "Playthrough/Playthrough.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Playthrough;

namespace
{
    // Three bytes per pixel and no padding between rows, the layout the index sums in this code
    // rely on.
    Image Solid(int width, int height, std::uint8_t value)
    {
        return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, value)};
    }
}

TEST(PlaythroughGolden, BoxReductionAveragesEachBlockAndDropsPartialEdges)
{
    // With a factor of 4, 9 x 5 pixels give 2 x 1 blocks; the ninth column and the fifth row are
    // dropped.
    Image image = Solid(9, 5, 0);
    // The first block holds 0, 10, ..., 150 in red: mean 75.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.rgb[(static_cast<std::size_t>(y) * 9 + x) * 3] = static_cast<std::uint8_t>((y * 4 + x) * 10);
    const Image reduced = BoxReduce(image, 4);
    ASSERT_EQ(reduced.width, 2);
    ASSERT_EQ(reduced.height, 1);
    // The reds add up to 10 * (0 + 1 + ... + 15) = 1200, and 1200 / 16 is 75. Index 3 is the red
    // of the second block, which must take nothing from the first.
    EXPECT_EQ(reduced.rgb[0], 75);
    EXPECT_EQ(reduced.rgb[3], 0);
}

TEST(PlaythroughGolden, PixelsBeyondTheToleranceMayMakeUpHalfAPercent)
{
    struct Case
    {
        const char* what;
        int offBy;
        std::size_t changed; // of 200 x 100 pixels; 0.5 % is 100
        bool matches;
    };
    // The limit is inclusive: 100 of 20000 pixels still match and 101 do not. Pixels within the
    // tolerance do not count, even if all of them differ.
    const Case cases[] = {
        {"identical", 0, 0, true},
        {"every pixel within the tolerance", GOLDEN_TOLERANCE, 20000, true},
        {"half a percent beyond", GOLDEN_TOLERANCE + 1, 100, true},
        {"one pixel more", GOLDEN_TOLERANCE + 1, 101, false},
    };
    const Image golden = Solid(200, 100, 128);
    for (const Case& c : cases)
    {
        Image frame = golden;
        // One channel beyond the tolerance is enough to count the whole pixel, and it counts once.
        for (std::size_t i = 0; i < c.changed; ++i)
            frame.rgb[i * 3 + 2] = static_cast<std::uint8_t>(128 - c.offBy); // blue only
        const Difference difference = Compare(frame, golden, GOLDEN_TOLERANCE);
        EXPECT_EQ(WithinShare(difference), c.matches) << c.what;
        // The largest difference is reported even when it lies within the tolerance.
        EXPECT_EQ(difference.largest, c.changed ? c.offBy : 0) << c.what;
    }
}

TEST(PlaythroughScript, ReadsKeyChangesAndRefusesWhatCannotReplay)
{
    struct Case
    {
        const char* text;
        const char* refusal; // empty: read
    };
    // Each refusal is a part of the expected message, found anywhere in it, so the file name in
    // front is left out. The second case shows that different keys may change in the same frame.
    const Case cases[] = {
        {"# menu\n10 Space down  # select\n12 Space up\n12 Down down\n\n14 Down up\n", ""},
        {"5 A down\n5 Right down\n9 A up\n9 Right up\n", ""},
        {"10 Space down\n11 Space up\n", "line 2: Space changes 1 frame(s) after line 1"},
        {"10 Space down\n10 Space up\n", "line 2: Space changes 0 frame(s)"},
        {"10 Space down\n12 Space down\n", "line 2: Space is already down"},
        {"4 Esc up\n", "line 1: Esc goes up without having gone down"},
        {"8 Up down\n6 Up up\n", "line 2: frame 6 comes before"},
        {"3 Banana down\n", "line 1: unknown key \"Banana\""},
        {"3 Space\n", "line 1: expected"},
        {"x Space down\n", "line 1: expected"},
    };
    TestSupport::TempDir dir;
    for (const Case& c : cases)
    {
        const auto path = dir.Path() / "Script.keys";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before ReadScript opens it.
        std::ofstream(path, std::ios::trunc) << c.text;
        std::vector<KeyChange> changes;
        std::string why;
        const bool read = ReadScript(path, changes, why);
        EXPECT_EQ(read, std::string(c.refusal).empty()) << c.text << why;
        if (!read)
        {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
    }
    std::vector<KeyChange> changes;
    std::string why;
    std::ofstream(dir.Path() / "Script.keys", std::ios::trunc) << "7 Left down\n9 Left up\n";
    ASSERT_TRUE(ReadScript(dir.Path() / "Script.keys", changes, why));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].frame, 7);
    // 37 is the virtual key code of the left arrow. Script lines are counted from 1.
    EXPECT_EQ(changes[0].key, 37);
    EXPECT_TRUE(changes[0].down);
    EXPECT_EQ(changes[1].line, 2);
    EXPECT_FALSE(changes[1].down);
}
