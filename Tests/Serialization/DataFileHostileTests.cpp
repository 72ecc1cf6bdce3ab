// Hostile data files: each fixture gives exactly one diagnostic line that names the file and
// what was wrong, leaves the program running, and keeps what it may not change.

#include "Serialization/AnimationFiles.h"
#include "Serialization/AudioFiles.h"
#include "Serialization/GameTagList.h"
#include "Serialization/RecordingFiles.h"
#include "Serialization/SceneFileHeader.h"
#include "Serialization/SceneListFile.h"
#include "Serialization/SpriteFiles.h"
#include "Serialization/TextureTableFile.h"
#include "Serialization/TimelineFiles.h"
#include "Support/DataFileRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    using TestSupport::DataFileRoot;
    using TestSupport::TempDir;

    // One bad file, the message expected for it, and a check of the record afterwards. The read
    // function seeds the record first where it matters, because an untouched value, a cleared one
    // and one taken from the file can only be told apart if they differ.
    struct HostileCase
    {
        const char* fixture;  // file below Hostile/
        const char* fixedAs;  // for the fixed data files: where the program keeps it; else null
        const char* expected; // part of the diagnostic
        // Reads the file (at path, or at its fixed place) and checks what the record holds.
        std::function<void(const std::string& path)> read;
    };

    // The texture table at its fixed place, read once.
    struct TextureTableRead
    {
        // The read is done in the body and not by an initialiser, because the vectors declared
        // below have to be constructed before they can be filled. The default of read is applied
        // before the body too, so it cannot overwrite the result.
        TextureTableRead() { read = Serializer::ReadLightWeightTextureFile(requested, resolved, paths, scenes, ranges, reduced); }

        std::vector<std::string> requested, resolved, paths, scenes;
        std::vector<Serializer::TextureRange> ranges;
        std::uint64_t reduced = 0;
        bool read = false;
    };

    // The cases show two kinds of failure. If the text cannot be opened or parsed, or its root is
    // not an object, the record stays as the caller passed it. If a single value is wrong, the
    // parts that could be read are kept, and the checks state how far reading went.
    std::vector<HostileCase> Cases()
    {
        return {
            {"Truncated.anim", nullptr, "json parse error",
             [](const std::string& path) {
                 AnimMetaDataType clip;
                 // The text breaks off, so nothing is stored, not even from the part before the
                 // break. The 9 would be gone if the reader cleared or filled the record before
                 // the parse had succeeded.
                 clip.frameIndices = {9};
                 EXPECT_FALSE(Serializer::ReadAnimationClipFile(clip, path));
                 EXPECT_EQ(clip.frameIndices, std::vector<int>{9}) << "untouched";
                 EXPECT_TRUE(clip.frameTimings.empty());
             }},
            {"NotJson.animstate", nullptr, "json parse error",
             [](const std::string& path) {
                 AnimState state;
                 // Seeded so that a reader which resets the state before parsing would be noticed.
                 state.timelines = {"Kept.timeline"};
                 EXPECT_FALSE(Serializer::ReadAnimStateFile(state, path));
                 EXPECT_EQ(state.timelines, std::vector<std::string>{"Kept.timeline"});
             }},
            {"Empty.sprite", nullptr, "json parse error",
             [](const std::string& path) {
                 std::vector<UVRectangle> frames;
                 std::uint32_t id = 3;
                 // A file with no content is not valid JSON, so it counts as a parse error and not
                 // as a sheet with no frames. The name must survive it.
                 std::string texture = "kept";
                 EXPECT_FALSE(Serializer::ReadSpriteMetaFile(frames, id, texture, path));
                 EXPECT_EQ(texture, "kept");
             }},
            {"RootArray.anim", nullptr, "does not hold a JSON object",
             [](const std::string& path) {
                 AnimMetaDataType clip;
                 // An array is valid JSON, so the parse succeeds and a separate check of the root
                 // has to refuse it before any key is looked up.
                 clip.totalTime = 4.0f;
                 EXPECT_FALSE(Serializer::ReadAnimationClipFile(clip, path));
                 EXPECT_EQ(clip.totalTime, 4.0f);
             }},
            {"WrongType.anim", nullptr, "\"Frame Timing\" holds a value of the wrong type or count",
             [](const std::string& path) {
                 AnimMetaDataType clip;
                 EXPECT_FALSE(Serializer::ReadAnimationClipFile(clip, path));
                 // The total time comes before the faulty key and has been stored; the frame
                 // indices come after it and are not. The order in which the reader asks for its
                 // keys thus decides what a failed read leaves.
                 EXPECT_EQ(clip.totalTime, 1.5f);
                 EXPECT_TRUE(clip.frameIndices.empty()) << "not read after the failure";
             }},
            {"WrongType.timeline", nullptr, "\"Timeline NumOfFrame\" holds a value of the wrong type",
             [](const std::string& path) {
                 TimelineData timeline;
                 EXPECT_FALSE(Serializer::ReadTimelineFile(timeline, path));
                 // With no usable count, no timings are taken over either.
                 EXPECT_TRUE(timeline.frameTimings.empty());
             }},
            {"CountLarger.sprite", nullptr, "\"UV Frames Count\" is 5 but \"UV Frames\" holds 2 frames",
             [](const std::string& path) {
                 std::vector<UVRectangle> frames;
                 std::uint32_t id = 0;
                 std::string texture;
                 EXPECT_FALSE(Serializer::ReadSpriteMetaFile(frames, id, texture, path));
                 // The frames present decide, not the count of 5, so both are kept although the
                 // read fails. The ASSERT guards the index on the next line.
                 ASSERT_EQ(frames.size(), 2u);
                 EXPECT_EQ(frames[1].min.x, 0.5f);
             }},
            {"HugeCount.sprite", nullptr, "\"UV Frames Count\" is 4294967295 but \"UV Frames\" holds 1 frames",
             [](const std::string& path) {
                 std::vector<UVRectangle> frames;
                 std::uint32_t id = 0;
                 std::string texture;
                 EXPECT_FALSE(Serializer::ReadSpriteMetaFile(frames, id, texture, path));
                 // 4294967295 is the largest 32-bit unsigned value. Had the vector been sized from
                 // it, the test would ask for billions of frames; it has the single one in the
                 // file.
                 EXPECT_EQ(frames.size(), 1u);
             }},
            {"NegativeCount.sprite", nullptr, "\"UV Frames Count\" holds a value of the wrong type",
             [](const std::string& path) {
                 std::vector<UVRectangle> frames;
                 std::uint32_t id = 0;
                 std::string texture;
                 EXPECT_FALSE(Serializer::ReadSpriteMetaFile(frames, id, texture, path));
                 // A negative number does not fit the unsigned count and is refused rather than
                 // wrapped to a huge one. No frames are taken, yet the texture name is still read.
                 EXPECT_TRUE(frames.empty());
                 EXPECT_EQ(texture, "Zuz.DDS");
             }},
            {"HugeCount.timeline", nullptr, "\"Timeline NumOfFrame\" is 4000000000 but \"Timeline Timing\" holds 2",
             [](const std::string& path) {
                 TimelineData timeline;
                 EXPECT_FALSE(Serializer::ReadTimelineFile(timeline, path));
                 // The count is corrected to the 2 timings that exist, so code that loops up to
                 // frameCount stays inside the lists. 4000000000 fits 32 unsigned bits but is
                 // beyond a signed int, whose limit is 2147483647.
                 EXPECT_EQ(timeline.frameCount, 2u);
                 ASSERT_EQ(timeline.values.size(), 2u);
                 // std::get throws if the key holds another alternative, so this checks the kind
                 // as well as the number.
                 EXPECT_EQ(std::get<TIMELINE_VALUE_FLOAT>(timeline.values[1]), 1.0f);
                 EXPECT_EQ(timeline.timelineName, "N") << "the rest of the file is read";
             }},
            {"HugeCount.recording", nullptr, "\"Number of Unique KeyLog\" is 4294967295",
             [](const std::string& path) {
                 InputRecordingData recording;
                 EXPECT_FALSE(Serializer::ReadRecordingFile(recording, path));
                 // The one group really in the file is kept, and the claimed number of groups is
                 // not used to size anything.
                 EXPECT_EQ(recording.groupSizes, std::vector<std::uint64_t>{1});
                 EXPECT_EQ(recording.codes, std::vector<std::uint8_t>{65});
             }},
            {"CodeOutOfRange.recording", nullptr, "entry 2 of \"All Loggings\" has code 300, outside 0 to 255",
             [](const std::string& path) {
                 InputRecordingData recording;
                 EXPECT_FALSE(Serializer::ReadRecordingFile(recording, path));
                 // The entry before the bad one stays. The bad one adds nothing to the codes or
                 // the time stamps, so those lists remain equally long, while both group sizes are
                 // still there.
                 EXPECT_EQ(recording.codes, std::vector<std::uint8_t>{65}) << "300 is not read as 44";
                 EXPECT_EQ(recording.timeStamps.size(), 1u);
                 EXPECT_EQ(recording.groupSizes.size(), 2u);
             }},
            {"NegativeCount.recording", nullptr, "\"Number of Unique KeyLog\" holds a value of the wrong type",
             [](const std::string& path) {
                 InputRecordingData recording;
                 // Unlike after a parse error, the old entry must be gone: the text was valid, so
                 // the record is emptied before its values are read, and the count then fails.
                 recording.kinds = {1};
                 EXPECT_FALSE(Serializer::ReadRecordingFile(recording, path));
                 EXPECT_TRUE(recording.kinds.empty());
                 EXPECT_TRUE(recording.groupSizes.empty());
             }},
            {"HugeCount.texturetable", Serializer::TEXTURE_TABLE_FILE, "\"Number of Unique Texture\" is 4294967295",
             [](const std::string&) {
                 const TextureTableRead table;
                 EXPECT_FALSE(table.read);
                 // The single texture present is kept in the lists, whatever number the file
                 // claims.
                 EXPECT_EQ(table.requested, std::vector<std::string>{"a.png"});
                 EXPECT_EQ(table.paths, std::vector<std::string>{"Sprites/a.DDS"});
             }},
            {"RangeOutOfTable.texturetable", Serializer::TEXTURE_TABLE_FILE, "reaches past the 1 textures",
             [](const std::string&) {
                 const TextureTableRead table;
                 EXPECT_FALSE(table.read);
                 ASSERT_EQ(table.ranges.size(), 1u);
                 // The end is cut back to the table size. With 1 texture, the range becomes (0,
                 // 1), which covers just that one, so using it as an index range stays within the
                 // lists.
                 EXPECT_EQ(table.ranges[0], Serializer::TextureRange(0, 1));
             }},
            {"ReversedRange.texturetable", Serializer::TEXTURE_TABLE_FILE, "(2 to 1) is reversed",
             [](const std::string&) {
                 const TextureTableRead table;
                 EXPECT_FALSE(table.read);
                 ASSERT_EQ(table.ranges.size(), 1u);
                 // Only the equality is checked, not which position the range was set to. A loop
                 // from first to second then runs zero times, where 2 to 1 would never meet its
                 // end by counting up.
                 EXPECT_EQ(table.ranges[0].first, table.ranges[0].second) << "an empty range";
             }},
            {"NegativeCount.scene", nullptr, "\"Number of Entity\" is negative (-5)",
             [](const std::string& path) {
                 std::string name;
                 std::size_t count = 7;
                 EXPECT_FALSE(Serializer::ReadSceneFileHeader(path, name, count));
                 // The 7 stays: -5 converted to std::size_t would be an enormous count. The name
                 // is not affected by it and is read.
                 EXPECT_EQ(count, 7u);
                 EXPECT_EQ(name, "Level1");
             }},
            {"WrongType.scene", nullptr, "\"Game World\" is not a string",
             [](const std::string& path) {
                 std::string name = "kept";
                 std::size_t count = 7;
                 EXPECT_FALSE(Serializer::ReadSceneFileHeader(path, name, count));
                 EXPECT_EQ(name, "kept");
                 // The two header values fail separately. The name keeps its old text, while the
                 // count goes from 7 to 0, so a bad name does not stop the count from being read.
                 EXPECT_EQ(count, 0u);
             }},
            {"StartOutOfRange.animgraph", nullptr, "\"Starting Index\" 9 names no state",
             [](const std::string& path) {
                 AnimationGraph graph;
                 EXPECT_FALSE(Serializer::ReadAnimGraphFile(graph, path));
                 // The 9 is replaced by 1, an index that the three states do have. The states
                 // themselves are kept.
                 EXPECT_EQ(graph.StartingIndex(), 1u);
                 EXPECT_EQ(graph.StateNames().size(), 3u);
             }},
            {"EdgeOutOfRange.animgraph", nullptr, "edge 0 (0 to 7) names a node the graph does not have",
             [](const std::string& path) {
                 AnimationGraph graph;
                 // Only the result and the message are checked here; what the graph holds
                 // afterwards is left open.
                 EXPECT_FALSE(Serializer::ReadAnimGraphFile(graph, path));
             }},
            {"VariantOutOfRange.animgraph", nullptr, "\"Variant Type\" 9, which is not a parameter type",
             [](const std::string& path) {
                 AnimationGraph graph;
                 EXPECT_FALSE(Serializer::ReadAnimGraphFile(graph, path));
                 // The condition is kept, not dropped, so the edge still has one condition. The
                 // two ASSERTs guard the nested indexing that follows.
                 ASSERT_EQ(graph.EdgeConditions().size(), 1u);
                 ASSERT_EQ(graph.EdgeConditions()[0].size(), 1u);
                 const EdgeCondition& condition = graph.EdgeConditions()[0][0];
                 EXPECT_EQ(condition.comparator, 1);
                 EXPECT_EQ(condition.type, MECHANIM_INT) << "the condition keeps its value";
                 // With an unknown type the value cannot be interpreted, so the condition stays an
                 // integer of 0, while the comparator 1 is still taken from the file.
                 EXPECT_EQ(condition.value, 0u);
             }},
            {"VariantOutOfRange.timeline", nullptr, "\"Variant Type\" 9, which is not a key value type",
             [](const std::string& path) {
                 TimelineData timeline;
                 EXPECT_FALSE(Serializer::ReadTimelineFile(timeline, path));
                 ASSERT_EQ(timeline.values.size(), 1u);
                 // The key keeps its place with an empty value. Dropping it would shift the later
                 // values against their timings.
                 EXPECT_EQ(timeline.values[0].index(), TIMELINE_VALUE_EMPTY);
                 EXPECT_EQ(timeline.timelineName, "N");
             }},
            {"ChannelOutOfRange.audio", nullptr, "\"Channel Group\" 9 is not a channel group",
             [](const std::string& path) {
                 // Group 1 must survive because 9 is refused. The start values of is3D and volume
                 // differ from the file's, which makes it visible that both are still read.
                 std::int32_t group = 1;
                 std::string name;
                 bool looping = false, is3D = true;
                 float volume = 0.0f;
                 EXPECT_FALSE(Serializer::ReadAudioMetaFile(group, name, path, looping, volume, is3D));
                 EXPECT_EQ(group, 1);
                 EXPECT_EQ(volume, 0.5f);
                 EXPECT_FALSE(is3D) << "the rest of the file is read";
             }},
            {"BadBits.tilemap", nullptr, "\"Filled Tiles\" holds a character other than",
             [](const std::string& path) {
                 TilemapData tilemap;
                 // Set beforehand to show that the old bits do not survive a bad string, and that
                 // its valid characters do not leave a partly filled map either.
                 tilemap.filledTiles.set(2);
                 EXPECT_FALSE(Serializer::ReadTilemapFile(tilemap, path));
                 EXPECT_TRUE(tilemap.filledTiles.none());
                 EXPECT_EQ(tilemap.files[0], "");
             }},
            {"TooManyTiles.tilemap", nullptr, "\"Tile Info\" holds 65 tiles",
             [](const std::string& path) {
                 TilemapData tilemap;
                 EXPECT_FALSE(Serializer::ReadTilemapFile(tilemap, path));
                 // The map has room for tiles 0 to 63. The last one that fits is read, and the
                 // 65th, which would need index 64, is left out.
                 EXPECT_EQ(tilemap.files[63], "T63.sprite");
                 EXPECT_TRUE(tilemap.filledTiles.test(0));
             }},
            {"WrongType.layers", nullptr, "\"All Layer Information\" holds a value of the wrong type",
             [](const std::string& path) {
                 std::set<LayerValueRange> layers;
                 EXPECT_FALSE(Serializer::ReadLayerFile(layers, path));
                 ASSERT_EQ(layers.size(), 1u) << "entries before the failure only";
                 // Shows that the surviving entry came from the file, as the set started empty.
                 EXPECT_EQ(layers.begin()->to, 5);
             }},
            {"TooDeep.layers", nullptr, "json parse error",
             [](const std::string& path) {
                 std::set<LayerValueRange> layers = {{1, 2, 3.0f}};
                 EXPECT_FALSE(Serializer::ReadLayerFile(layers, path));
                 // The nesting is refused by the parser, so this counts as a parse error and the
                 // seeded range remains.
                 EXPECT_EQ(layers.size(), 1u);
             }},
            {"WrongType.tags", GameTagList::TAGS_FILE, "\"List Of Tags\" holds a value of the wrong type",
             [](const std::string&) {
                 GameTagList tags;
                 tags.SetTag("Old1", 1);
                 tags.SetTag("Old2", 2);
                 EXPECT_FALSE(Serializer::ReadGameTagsFile(tags));
                 // SetTag and GetTagName count differently: index 0 of SetTag is index 3 here, so
                 // "Old1", set at 1, is found at 4. The first element of the file has replaced
                 // slot 3, and the slots from the bad element on keep their names.
                 EXPECT_EQ(tags.GetTagName(3), "Enemy");
                 EXPECT_EQ(tags.GetTagName(4), "Old1") << "a bad element never empties a slot";
                 EXPECT_EQ(tags.GetTagName(5), "Old2");
             }},
            {"WrongType.scenelist", Serializer::SCENE_LIST_FILE, "\"Common Scenes\" holds a value of the wrong type",
             [](const std::string&) {
                 std::vector<std::string> scenes = {"old"};
                 EXPECT_FALSE(Serializer::ReadSceneManagerFile(scenes));
                 // The old list is gone although nothing could be read, so after a failure the
                 // caller has no scenes rather than outdated ones.
                 EXPECT_TRUE(scenes.empty());
             }},
            {"Missing.anim", nullptr, "the file cannot be opened",
             [](const std::string& path) {
                 AnimMetaDataType clip;
                 // The opposite of the default would not be noticed otherwise: a file that cannot
                 // be opened must leave the flag as it was.
                 clip.looping = true;
                 EXPECT_FALSE(Serializer::ReadAnimationClipFile(clip, path));
                 EXPECT_TRUE(clip.looping);
             }},
        };
    }

    // Counts the tag that starts a diagnostic, not line breaks, so two messages run together on
    // one line count as two and other output is ignored.
    int CountDiagnostics(const std::string& out)
    {
        int lines = 0;
        // Each search begins one character past the last match; starting at the match itself would
        // find it again without end.
        for (std::size_t at = out.find("[Serializer]"); at != std::string::npos; at = out.find("[Serializer]", at + 1))
            ++lines;
        return lines;
    }
}

TEST(DataFileHostile, EachFixtureGivesOneDiagnosticNamingTheFile)
{
    const std::string hostile = std::string(TESTS_SOURCE_DIR) + "Serialization/Hostile/";
    for (const HostileCase& c : Cases())
    {
        SCOPED_TRACE(c.fixture);
        // New for each case, so a copy placed for one fixture cannot be read by the next.
        DataFileRoot root;
        std::string path = hostile + c.fixture;
        // Files with a fixed place are copied there, since their readers take no path. The path
        // then becomes that of the copy, because that is the name the diagnostic has to give.
        if (c.fixedAs != nullptr)
            path = root.Write(c.fixedAs, TempDir::ReadFile(path));
        else if (std::string(c.fixture).find(".recording") != std::string::npos)
            path = root.Write(c.fixture, TempDir::ReadFile(path)); // read by resource name

        testing::internal::CaptureStdout();
        // A recording is passed by its bare name, which its reader resolves into the root, while
        // path keeps the full name for the check below. An ASSERT that fails inside the function
        // leaves only that function, so the capture is still ended on the next line.
        c.read(std::string(c.fixture).find(".recording") != std::string::npos ? c.fixture : path);
        const std::string out = testing::internal::GetCapturedStdout();
        // Exactly one: none would mean a silent failure, and several would mean that one fault is
        // reported again by a later step.
        EXPECT_EQ(CountDiagnostics(out), 1) << out;
        // The quotes are part of the search, so the message must give the full path and not just
        // contain it within a longer one.
        EXPECT_NE(out.find("\"" + path + "\""), std::string::npos) << out;
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    }
}
