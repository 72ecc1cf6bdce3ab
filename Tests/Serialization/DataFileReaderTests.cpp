// What the data-file readers leave in their records on the paths that are easy to get wrong:
// missing files, partly readable files, value types, counts and defaults.

#include "Serialization/AnimationFiles.h"
#include "Serialization/AudioFiles.h"
#include "Serialization/GameTagList.h"
#include "Serialization/RecordingFiles.h"
#include "Serialization/SceneListFile.h"
#include "Serialization/Serializer.h"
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

    // The parts are joined with no separator added, so TESTS_SOURCE_DIR has to end in one.
    std::string GoldenPath(const std::string& name)
    {
        return std::string(TESTS_SOURCE_DIR) + "Serialization/Golden/" + name;
    }

    // Runs body with standard output captured and returns what it printed.
    std::string Printed(const std::function<void()>& body)
    {
        // Google Test allows one stdout capture at a time, so body must not call Printed itself.
        // An ASSERT that fails inside body returns from that lambda only; the capture is still
        // closed here and the test goes on.
        testing::internal::CaptureStdout();
        body();
        return testing::internal::GetCapturedStdout();
    }
}

TEST(DataFileAnimation, GraphSaveRenamesTheAnyStateOnceAndValuesKeepTheirTypes)
{
    DataFileRoot root;
    AnimationGraph graph;
    // Kept as a lambda so that each save case can start again from the plain "Any State" name.
    const auto states = [](AnimationGraph::Contents& c) { c.stateNames = {"Any State", "Idle"}; };
    graph.Change(states);
    Serializer::WriteAnimGraphFile(graph, "Player.animgraph", "Player"); // no extension: whole name
    EXPECT_EQ(graph.StateNames()[0], "Any State_Player");

    // Puts the plain name back. Without this the graph would still carry the "_Player" suffix from
    // the first save.
    graph.Change(states);
    // Here the name has an extension, and only the part before it becomes the suffix:
    // "Boss.animgraph" gives "_Boss". The save renames the state in the graph that is passed in,
    // so the second save starts from "Any State_Boss" and must not make it "Any State_Boss_Boss".
    ASSERT_FALSE(Serializer::WriteAnimGraphFile(graph, "Boss.animgraph", "Boss.animgraph").empty());
    ASSERT_FALSE(Serializer::WriteAnimGraphFile(graph, "Boss.animgraph", "Boss.animgraph").empty());
    EXPECT_EQ(graph.StateNames()[0], "Any State_Boss") << "a second save keeps the name";

    AnimationGraph read;
    ASSERT_TRUE(Serializer::ReadAnimGraphFile(read, GoldenPath("Boss.animgraph")));
    // Stops the test before the outer indices 0 to 3 below could run past the list.
    ASSERT_EQ(read.EdgeConditions().size(), 4u);
    const EdgeCondition& trigger = read.EdgeConditions()[0][0];
    EXPECT_EQ(trigger.type, MECHANIM_TRIGGER);
    EXPECT_EQ(trigger.GetTrigger(), 1);
    EXPECT_EQ(trigger.comparator, 6);
    const EdgeCondition& half = read.EdgeConditions()[1][1];
    EXPECT_EQ(half.type, MECHANIM_FLOAT);
    // 0.5 has an exact binary form, as does 40.25 further down, so exact comparison is sound here.
    EXPECT_EQ(half.GetFloat(), 0.5f);
    EXPECT_EQ(read.EdgeConditions()[2][0].type, MECHANIM_BOOL);
    EXPECT_TRUE(read.EdgeConditions()[2][0].GetBool());
    EXPECT_EQ(read.EdgeConditions()[2][1].GetUint(), 7u);
    // The edge keeps an empty list of its own rather than being left out, so four condition lists
    // stand beside four edges and an index means the same edge in both.
    EXPECT_TRUE(read.EdgeConditions()[3].empty()) << "an edge without conditions";
    EXPECT_EQ(read.Graph().edges.size(), 4u);
    EXPECT_EQ(read.Graph().anyStates, std::vector<std::uint32_t>{2});
    EXPECT_EQ(read.NodePositions()[2].y, 40.25f);
    EXPECT_EQ(read.ParameterTypes(), (std::vector<std::int32_t>{MECHANIM_TRIGGER, MECHANIM_FLOAT}));

    // The graph's file stays in the shared document.
    auto lock = Serializer::LockShared();
    // Checked with ASSERT because HasMember may only be asked of a JSON object. The lock lives to
    // the end of the test and so covers all three checks.
    ASSERT_TRUE(Serializer::GetDocument()->IsObject());
    EXPECT_TRUE(Serializer::GetDocument()->HasMember("Edge Conditions"));
    EXPECT_EQ(Serializer::CurrentReader, nullptr);
}

TEST(DataFileAnimation, MissingAndPartlyReadableFiles)
{
    DataFileRoot root;
    // A missing clip changes nothing; a missing state keeps names and flags, empties lists.
    AnimMetaDataType clip;
    // The records start with values that differ from the defaults; otherwise "left alone" and
    // "reset" would look the same afterwards.
    clip.totalTime = 3.0f;
    clip.frameIndices = {4};
    AnimState state;
    state.audioClip = "Kept.audio";
    state.loop = true;
    state.entryWaits = {1.0f};
    state.timelines = {"Old.timeline"};
    const std::string out = Printed([&] {
        EXPECT_FALSE(Serializer::ReadAnimationClipFile(clip, root.PathOf("None.anim")));
        EXPECT_FALSE(Serializer::ReadAnimStateFile(state, root.PathOf("None.animstate")));
    });
    EXPECT_EQ(clip.totalTime, 3.0f);
    EXPECT_EQ(clip.frameIndices, std::vector<int>{4});
    EXPECT_EQ(state.audioClip, "Kept.audio");
    EXPECT_TRUE(state.loop);
    EXPECT_TRUE(state.entryWaits.empty());
    EXPECT_TRUE(state.timelines.empty());
    // Only the end of the path is searched for, since the folder in front of it depends on where
    // the root lies.
    EXPECT_NE(out.find("None.anim\": the file cannot be opened"), std::string::npos) << out;

    // Five timings: one edge, then the read stops at the array's end.
    const std::string path = root.Write("Odd.animstate", R"({"Spritesheet Texture":"A","Spritesheet Animation":"B",
        "Audio Clip":"C","Edge Transition Timings":[1,2,3,4,5],"Loop":false,"Animation Finish Playing":true,
        "List Of Timeline":["T"]})");
    AnimState odd;
    // Set to the opposite of the file's "Loop":false, so that a value still true shows the key was
    // not applied.
    odd.loop = true;
    const std::string oddOut = Printed([&] { EXPECT_FALSE(Serializer::ReadAnimStateFile(odd, path)); });
    // Four numbers make up one edge. From [1,2,3,4,5] the second, 2, is the exit time and the
    // fourth, 4, the clip start time. The 5 would open a second edge that has no further numbers,
    // so neither list gets a second element.
    EXPECT_EQ(odd.exitTimes, std::vector<float>{2.0f});
    EXPECT_EQ(odd.clipStartTimes, std::vector<float>{4.0f});
    EXPECT_TRUE(odd.loop) << "not read after the failure";
    // The file says true, so false here means the key was not read, just as the timeline "T" was
    // not.
    EXPECT_FALSE(odd.finishPlaying);
    EXPECT_TRUE(odd.timelines.empty());
    EXPECT_NE(oddOut.find("\"Edge Transition Timings\" holds a value of the wrong type or count"), std::string::npos)
        << oddOut;

    // A clip with empty lists still gives looping and total time.
    AnimMetaDataType empty;
    const std::string emptyPath = root.Write(
        "Empty.anim", R"({"Animation Looping":true,"Animation Total Time":2,"Frame Timing":[],"Frame Index":[]})");
    // Empty lists do not count as a failure. The total time is written as the integer 2 and still
    // has to arrive as the float 2.0.
    EXPECT_TRUE(Serializer::ReadAnimationClipFile(empty, emptyPath));
    EXPECT_TRUE(empty.looping);
    EXPECT_EQ(empty.totalTime, 2.0f);
    EXPECT_TRUE(empty.frameTimings.empty());
}

TEST(DataFileSprite, EmptySheetTileBitsAndLayerOrder)
{
    DataFileRoot root;
    const std::string sheet = Serializer::WriteSpriteMetaFile({}, 0, "Blank.DDS", "Blank.sprite");
    // Compares the text to the closing brace, so it also fixes the four-space indent, the empty
    // array on one line and the absence of a final line break.
    EXPECT_NE(root.Read("Blank.sprite").find("\"UV Frames Count\":0,\n    \"UV Frames\":[]\n}"), std::string::npos);
    // One frame is already present. The reader adds to the list without clearing it, so a caller
    // who reuses a vector keeps the old frames in front.
    std::vector<UVRectangle> frames(1);
    // Starts at 9 so that the 0 checked below can only have come from the file.
    std::uint32_t id = 9;
    std::string texture;
    EXPECT_TRUE(Serializer::ReadSpriteMetaFile(frames, id, texture, sheet));
    EXPECT_EQ(frames.size(), 1u) << "appended to, nothing added";
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(texture, "Blank.DDS");

    struct BitsCase
    {
        const char* text;
        unsigned long long bits;
        bool read;
    };
    // The leftmost character is the highest bit: "101" sets bits 2 and 0, which is 5. In the third
    // row the first character reaches bit 63 and the last is bit 0. The rows that fail expect 0,
    // so neither the earlier bits nor a readable start such as the 1 in "1x" may remain.
    const BitsCase bitsCases[] = {
        {"101", 0b101, true},                                     // a short text sets the low bits
        {"", 0, true},                                            // clears every bit
        {"1000000000000000000000000000000000000000000000000000000000000001", 0x8000000000000001ull, true},
        {"10000000000000000000000000000000000000000000000000000000000000012", 0, false}, // unused bad char
        {"1x", 0, false},
    };
    for (const BitsCase& c : bitsCases)
    {
        SCOPED_TRACE(c.text);
        TilemapData tilemap;
        // Bit 7 is set in none of the expected values, so each row also shows that the old bits
        // were dropped.
        tilemap.filledTiles.set(7);
        tilemap.files[1] = "Kept.sprite";
        const std::string path =
            root.Write("Bits.tilemap", std::string(R"({"Filled Tiles":")") + c.text + R"(","Tile Info":[]})");
        const std::string out = Printed([&] { EXPECT_EQ(Serializer::ReadTilemapFile(tilemap, path), c.read); });
        EXPECT_EQ(tilemap.filledTiles.to_ullong(), c.bits);
        // "Tile Info" is empty in each case, so no entry is replaced, whether the read succeeds or
        // fails.
        EXPECT_EQ(tilemap.files[1], "Kept.sprite");
        // Something is printed exactly when the read fails.
        EXPECT_EQ(out.empty(), c.read) << out;
    }

    // A missing tile map clears the filled tiles and keeps the tile entries.
    TilemapData missing;
    missing.filledTiles.set(3);
    missing.files[3] = "Kept.sprite";
    Printed([&] { Serializer::ReadTilemapFile(missing, root.PathOf("None.tilemap")); });
    EXPECT_TRUE(missing.filledTiles.none());
    EXPECT_EQ(missing.files[3], "Kept.sprite");

    // Layers: added to the set in (From, To) order; a repeated pair keeps the first value.
    std::set<LayerValueRange> layers = {{-9, -9, 2.0f}};
    // The file lists 4 to 9 before 0 to 5, so the order checked below must come from the set and
    // not from the file.
    const std::string layerPath = root.Write("Dup.layers", R"({"All Layer Information":[
        {"From":4,"To":9,"Value":0.5},{"From":0,"To":5,"Value":0.25},{"From":0,"To":5,"Value":0.75}]})");
    EXPECT_TRUE(Serializer::ReadLayerFile(layers, layerPath));
    // One range present before plus three in the file, less the repeated 0 to 5 pair, gives 3. The
    // value takes no part in the comparison, so 0.75 counts as a duplicate and 0.25 stays.
    ASSERT_EQ(layers.size(), 3u);
    auto it = layers.begin();
    EXPECT_EQ(it->from, -9);
    ++it;
    EXPECT_EQ(it->from, 0);
    EXPECT_EQ(it->value, 0.25f);
    EXPECT_EQ((++it)->from, 4);
}

TEST(DataFileTimeline, KeyValuesCountsAndDefaults)
{
    DataFileRoot root;
    TimelineData timeline;
    ASSERT_TRUE(Serializer::ReadTimelineFile(timeline, GoldenPath("Zuz_Glow.timeline")));
    // Guards the indices 0 to 4 used below.
    ASSERT_EQ(timeline.values.size(), 5u);
    EXPECT_EQ(timeline.frameCount, 5u);
    EXPECT_EQ(std::get<TIMELINE_VALUE_FLOAT>(timeline.values[0]), 0.5f);
    // The TIMELINE_VALUE constants are positions in the variant: they are compared with index()
    // and also passed to std::get. Reordering the alternatives without the constants would break
    // both uses.
    EXPECT_EQ(timeline.values[1].index(), TIMELINE_VALUE_UINT);
    EXPECT_EQ(std::get<TIMELINE_VALUE_UINT>(timeline.values[1]), 7u);
    EXPECT_EQ(timeline.values[2].index(), TIMELINE_VALUE_FUNCTION_ARGUMENT);
    EXPECT_EQ(timeline.values[3].index(), TIMELINE_VALUE_TEXT);
    // An empty text is still a text; it must stay distinct from the empty alternative that the
    // next value holds.
    EXPECT_EQ(std::get<TIMELINE_VALUE_TEXT>(timeline.values[3]), "");
    EXPECT_EQ(timeline.values[4].index(), TIMELINE_VALUE_EMPTY) << "an empty key reads back empty";
    EXPECT_EQ(timeline.componentSource, 12);
    EXPECT_EQ(timeline.timelineName, "Zuz_Glow");

    // Values beyond the key frames are not stored; the rest of the file still reads.
    const std::string extra = root.Write("Extra.timeline", R"({"Timeline NumOfFrame":1,"Timeline Timing":[0.5],
        "Timeline Index":[3],"Timeline Value":[{"Variant Type":1,"Value":4},{"Variant Type":1,"Value":5}],
        "Total Timeline Time":1,"Timeline Start Time":0,"Looping":true,"Timeline Type":1,"Component Source":65537,
        "Variable Name":"V","Toplvl Variable Name":"T","Timeline Name":"N"})");
    TimelineData read;
    // The read reports failure because of the surplus value, yet the checks below expect the
    // record to be filled.
    const std::string out = Printed([&] { EXPECT_FALSE(Serializer::ReadTimelineFile(read, extra)); });
    ASSERT_EQ(read.values.size(), 1u);
    // The first value, 4, belongs to the single key frame; the 5 has no key frame and is dropped.
    EXPECT_EQ(std::get<TIMELINE_VALUE_INT>(read.values[0]), 4);
    // 65537 is 65536 + 1, so the low 16 bits leave 1.
    EXPECT_EQ(read.componentSource, 1) << "low 16 bits";
    // "Timeline Name" is the last key in the file and comes after the surplus value, which shows
    // that reading went on past it.
    EXPECT_EQ(read.timelineName, "N");
    EXPECT_NE(out.find("holds 2 values for 1 key frames"), std::string::npos) << out;

    // Without "Timeline NumOfFrame": no key frames, type and source 0, the names kept.
    TimelineData kept;
    kept.frameTimings = {1.0f};
    kept.timelineType = 3;
    kept.componentSource = 9;
    kept.timelineName = "Kept";
    const std::string noCount = root.Write("NoCount.timeline", R"({"Timeline Timing":[1.0]})");
    Printed([&] { EXPECT_FALSE(Serializer::ReadTimelineFile(kept, noCount)); });
    // Neither the old timing nor the 1.0 in the file is kept, since no count says how many key
    // frames there are.
    EXPECT_TRUE(kept.frameTimings.empty());
    EXPECT_TRUE(kept.values.empty());
    EXPECT_EQ(kept.timelineType, 0);
    EXPECT_EQ(kept.componentSource, 0);
    EXPECT_EQ(kept.timelineName, "Kept");
}

TEST(DataFileAudio, VolumeAlwaysReceivesAValue)
{
    DataFileRoot root;
    // All three reads below share these variables, so each one starts from what the one before
    // left behind.
    std::int32_t group = 1;
    std::string name = "kept.wav";
    bool looping = true, is3D = true;
    float volume = 0.2f;
    Printed([&] { Serializer::ReadAudioMetaFile(group, name, root.PathOf("None.audio"), looping, volume, is3D); });
    EXPECT_EQ(volume, Serializer::DEFAULT_AUDIO_VOLUME);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(name, "kept.wav");

    // "Volume" is left out. The name is read before the failure and the channel group after it,
    // which is why the name changes below while the group stays 1 despite the 3 in the file.
    const std::string path = root.Write("NoVolume.audio", R"({"Meta Data Type":"Audio Data","Audio Name":"A.wav",
        "Is Looping":false,"Channel Group":3,"3D Audio":false})");
    // The first read has already put the default here. Without the reset the next check could pass
    // even if the reader left the volume untouched.
    volume = 0.2f;
    Printed([&] { EXPECT_FALSE(Serializer::ReadAudioMetaFile(group, name, path, looping, volume, is3D)); });
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(name, "A.wav");
    EXPECT_EQ(group, 1) << "not read after the failure";

    const std::string written = Serializer::WriteAudioMetaFile(2, "B.wav", "B.audio", false, 0.75f, false);
    EXPECT_TRUE(Serializer::ReadAudioMetaFile(group, name, written, looping, volume, is3D));
    EXPECT_EQ(volume, 0.75f);
    EXPECT_EQ(group, 2);
}

TEST(DataFileRecording, RoundTripEmptyRecordingAndShortLists)
{
    DataFileRoot root;
    InputRecordingData recording;
    // One recorded entry: the five lists below run in parallel, one element each, and the group
    // size of 1 covers that entry.
    recording.groupSizes = {1};
    recording.kinds = {3};
    // 250 is above 127, so it would not survive a trip through a signed 8-bit value.
    recording.codes = {250};
    recording.states = {1};
    recording.values = {0.0f};
    // One third has no finite decimal form. The writer must give enough digits for the same double
    // to come back, because the comparison below is exact.
    recording.timeStamps = {1.0 / 3.0};
    const std::string out = Printed([&] { ASSERT_TRUE(Serializer::WriteRecordingFile(recording, "Take.recording")); });
    EXPECT_EQ(out, "Take.recording\n");
    InputRecordingData read;
    // The file was written under its bare name, but it is read with the folder: the writer puts
    // recordings into "Recordings/" and the reader does not add it.
    ASSERT_TRUE(Serializer::ReadRecordingFile(read, "Recordings/Take.recording"));
    EXPECT_EQ(read.codes, std::vector<std::uint8_t>{250});
    EXPECT_EQ(read.timeStamps, std::vector<double>{1.0 / 3.0});
    EXPECT_EQ(read.groupSizes, std::vector<std::uint64_t>{1});

    Printed([&] { ASSERT_TRUE(Serializer::WriteRecordingFile(InputRecordingData(), "Empty.recording")); });
    EXPECT_EQ(root.Read("Recordings/Empty.recording"),
              "{\n    \"Number of Unique KeyLog\":0,\n    \"Sources Per KeyLog\":[],\n    \"All Loggings\":[]\n}");
    // read still holds the entry from the first recording, so the empty lists below show that old
    // content is cleared.
    EXPECT_TRUE(Serializer::ReadRecordingFile(read, "Recordings/Empty.recording"));
    EXPECT_TRUE(read.kinds.empty());
    EXPECT_TRUE(read.groupSizes.empty());

    // Seven numbers: one entry, the rest fails at the array's end.
    root.Write("Recordings/Seven.recording",
               R"({"Number of Unique KeyLog":1,"Sources Per KeyLog":[1],"All Loggings":[1,65,2,1.0,0.25,3,4]})");
    Printed([&] { EXPECT_FALSE(Serializer::ReadRecordingFile(read, "Recordings/Seven.recording")); });
    // Five numbers make one entry: 1 is the kind and the fifth, 0.25, the time stamp. The 3 and 4
    // left over cannot fill a second entry and add nothing to these lists.
    EXPECT_EQ(read.kinds, std::vector<std::uint8_t>{1});
    EXPECT_EQ(read.timeStamps, std::vector<double>{0.25});

    // A missing file leaves every list empty.
    Printed([&] { EXPECT_FALSE(Serializer::ReadRecordingFile(read, "Recordings/None.recording")); });
    EXPECT_TRUE(read.kinds.empty());
    EXPECT_TRUE(read.groupSizes.empty());
}

TEST(DataFileFixedFiles, SceneListAndTextureTableWithMissingAndShortData)
{
    DataFileRoot root;
    ASSERT_TRUE(Serializer::WriteSceneManagerFile({}));
    EXPECT_EQ(root.Read(Serializer::SCENE_LIST_FILE), "{\n    \"Common Scenes\":[]\n}");
    // The old name must go: this reader replaces the list, unlike the sprite and layer readers,
    // which add to theirs.
    std::vector<std::string> scenes = {"old"};
    EXPECT_TRUE(Serializer::ReadSceneManagerFile(scenes));
    EXPECT_TRUE(scenes.empty());

    // Every output starts filled, so the empty results below prove that a missing file clears them
    // all.
    std::vector<std::string> requested = {"x"}, resolved = {"x"}, paths = {"x"}, sceneNames = {"x"};
    std::vector<Serializer::TextureRange> ranges = {{1, 2}};
    std::uint64_t reduced = 77;
    Printed([&] {
        EXPECT_FALSE(Serializer::ReadLightWeightTextureFile(requested, resolved, paths, sceneNames, ranges, reduced));
    });
    EXPECT_TRUE(requested.empty() && resolved.empty() && paths.empty() && sceneNames.empty() && ranges.empty());
    EXPECT_EQ(reduced, 0u);

    // Two textures but four strings: what is there is read, the rest stays empty.
    root.Write(Serializer::TEXTURE_TABLE_FILE, R"({"Number of Unique Texture":2,"Number of Texture Reduced":5,
        "Scenes":["Menu"],"Texture Range":[0,2],"Texture and Filepath Pairs":["a","b","c","d"]})");
    Printed([&] {
        EXPECT_FALSE(Serializer::ReadLightWeightTextureFile(requested, resolved, paths, sceneNames, ranges, reduced));
    });
    // Strings are taken in threes: requested name, resolved name, path. "a","b","c" fill the first
    // texture and "d" only begins the second. The lists still have two elements, as the count
    // says, so the second resolved name is an empty string.
    EXPECT_EQ(requested, (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(resolved, (std::vector<std::string>{"b", ""}));
    EXPECT_EQ(sceneNames, std::vector<std::string>{"Menu"});
    EXPECT_EQ(reduced, 5u);

    // An odd range list gives its pairs, then the read stops at the array's end.
    root.Write(Serializer::TEXTURE_TABLE_FILE, R"({"Number of Unique Texture":1,"Number of Texture Reduced":0,
        "Scenes":["Menu"],"Texture Range":[0,1,7],"Texture and Filepath Pairs":["a","b","c"]})");
    const std::string out = Printed([&] {
        EXPECT_FALSE(Serializer::ReadLightWeightTextureFile(requested, resolved, paths, sceneNames, ranges, reduced));
    });
    ASSERT_EQ(ranges.size(), 1u);
    // 0 and 1 form the pair; the 7 has no partner and gives no range.
    EXPECT_EQ(ranges[0], Serializer::TextureRange(0, 1));
    // The count of 1 gives the list its one element, but the strings are not read after the range
    // list fails. The "a" and "d" of the previous read are gone as well.
    EXPECT_EQ(requested, std::vector<std::string>{""});
    EXPECT_NE(out.find("\"Texture Range\" holds a value of the wrong type or count"), std::string::npos) << out;
}

TEST(DataFileWriters, AFailedWriteIsReportedNotReturnedAsSuccess)
{
    DataFileRoot root;
    // Every name resolves into a folder that does not exist.
    const std::string base = root.PathOf("Missing") + "/";
    // Both functions hold their own copy of base, because they are kept and called later by the
    // writers.
    Serializer::SetDataFilePathResolvers([base](const std::string& n) { return base + n; },
                                         [base](const std::string& n) { return base + n; });
    AnimationGraph graph;
    GameTagList tags;
    // The writers report failure in two ways, some with an empty path and others with false. Each
    // lambda turns its own into "true means written", so one loop can check them all. A new writer
    // belongs in this list in the same form.
    const std::vector<std::pair<const char*, std::function<bool()>>> writers = {
        {"clip", [] { return !Serializer::WriteAnimationClipFile({}, "Walk.anim").empty(); }},
        {"state", [] { return !Serializer::WriteAnimStateFile({}, "S.animstate").empty(); }},
        {"graph", [&] { return !Serializer::WriteAnimGraphFile(graph, "G.animgraph", "G").empty(); }},
        {"sprite", [] { return !Serializer::WriteSpriteMetaFile({}, 0, "", "S.sprite").empty(); }},
        {"tilemap", [] { return !Serializer::WriteTilemapFile({}, "T.tilemap").empty(); }},
        {"layers", [] { return !Serializer::WriteLayerFile({}, "L.layers").empty(); }},
        {"timeline", [] { return Serializer::WriteTimelineFile({}, "T.timeline"); }},
        {"audio", [] { return !Serializer::WriteAudioMetaFile(0, "", "A.audio", false, 1.0f, false).empty(); }},
        {"recording", [] { return Serializer::WriteRecordingFile({}, "R.recording"); }},
        {"scene list", [] { return Serializer::WriteSceneManagerFile({}); }},
        {"texture table", [] { return Serializer::WriteLightWeightTextureFile({}, {}, {}, {}, {}, 0); }},
        {"tags", [&] { return tags.Save(); }},
    };
    for (const auto& writer : writers)
    {
        SCOPED_TRACE(writer.first);
        const std::string out = Printed([&] { EXPECT_FALSE(writer.second()); });
        // Finding base in the message shows that the writer took its path from the resolver set
        // above.
        EXPECT_NE(out.find("[Serializer]: Cannot write \"" + base), std::string::npos) << out;
    }
}
