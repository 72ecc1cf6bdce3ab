// Every data file kind: a sample record writes the golden text byte for byte, and reading the
// golden file and writing it again gives the same bytes.

#include "Serialization/AnimationFiles.h"
#include "Serialization/AudioFiles.h"
#include "Serialization/GameTagList.h"
#include "Serialization/RecordingFiles.h"
#include "Serialization/SceneFileHeader.h"
#include "Serialization/SceneListFile.h"
#include "Serialization/Serializer.h"
#include "Serialization/SpriteFiles.h"
#include "Serialization/TextureTableFile.h"
#include "Serialization/TimelineFiles.h"
#include "Support/DataFileRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
    using TestSupport::DataFileRoot;
    using TestSupport::TempDir;

    // The directory macro is joined directly to the folder name, so it has to end with a path
    // separator.
    std::string GoldenPath(const std::string& name)
    {
        return std::string(TESTS_SOURCE_DIR) + "Serialization/Golden/" + name;
    }

    // The main test asserts that this text is not empty, so a golden file that yields no text is
    // not mistaken for a match with an empty output.
    std::string Golden(const std::string& name)
    {
        return TempDir::ReadFile(GoldenPath(name));
    }

    // A looping three-frame walk clip of 1.5 s.
    AnimMetaDataType SampleClip()
    {
        // The times have exact binary forms, so the golden text can hold them as 0.0, 0.5, 1.0 and
        // 1.5 without rounding. The third frame starts at 1.0 and has the last 0.5 s of the clip.
        AnimMetaDataType clip;
        clip.looping = true;
        clip.totalTime = 1.5f;
        clip.frameTimings = {0.0f, 0.5f, 1.0f};
        clip.frameIndices = {0, 1, 2};
        return clip;
    }

    // The four time lists have three entries each and the timelines two, so a writer that used one
    // length for all of them would show. The lists also differ in content, so two exchanged keys
    // would change the text.
    AnimState SampleState()
    {
        AnimState state;
        state.spriteSheetTexture = "SS_Zuz_Run.sprite";
        state.spriteSheetAnimation = "SS_Zuz_Run-WHITE2.anim";
        state.audioClip = "ThrowSFX.audio";
        state.entryWaits = {0.0f, 0.25f, 1.0f};
        state.exitTimes = {0.5f, 0.75f, 0.0f};
        state.transitionDelays = {-1.0f, 0.0f, 0.125f};
        // 0.1f has no exact binary form. Written as a double it would become 0.10000000149011612,
        // so this entry shows whether the text keeps to float precision.
        state.clipStartTimes = {0.0f, 0.1f, 2.0f};
        state.loop = true;
        state.finishPlaying = false;
        state.timelines = {"Zuz_Glow.timeline", "Zuz_Fade.timeline"};
        return state;
    }

    // Builds one condition in a single expression, so that the nested lists below can be written
    // in place. The comparator is stored first and the callback then sets the typed value through
    // one of the EdgeCondition setters.
    EdgeCondition Condition(std::int32_t comparator, const std::function<void(EdgeCondition&)>& set)
    {
        EdgeCondition condition;
        condition.comparator = comparator;
        set(condition);
        return condition;
    }

    // A graph whose lists depend on each other by index: three names, nodes and positions for the
    // states, and four edges with four condition lists. Change one list and its partners have to
    // follow, or the graph no longer describes itself consistently. The conditions cover trigger,
    // float, bool and unsigned values.
    AnimationGraph SampleGraph()
    {
        AnimationGraph graph;
        // Inside the lambda, graph is the Contents being edited and hides the outer AnimationGraph
        // of the same name.
        graph.Change([](AnimationGraph::Contents& graph) {
            graph.stateNames = {"Any State", "Idle", "Attack"};
            graph.parameterNames = {"Attack", "Speed"};
            graph.parameterTypes = {MECHANIM_TRIGGER, MECHANIM_FLOAT};
            graph.graph.nodes = {DirectedGraph::Node(0), DirectedGraph::Node(1), DirectedGraph::Node(2)};
            // Has to agree with the edges on the next line: node 0 leads to 2 and then 1, in the
            // order in which edges 0 and 3 appear, node 1 leads to 2, and node 2 leads to 1.
            graph.graph.adjacency = {{2, 1}, {2}, {1}};
            graph.graph.edges = {{0, 2}, {1, 2}, {2, 1}, {0, 1}};
            graph.graph.anyStates = {2};
            // Entry i belongs to edge i, so the empty list at the end is the one for the edge from
            // 0 to 1. It has to be there to keep the two lists the same length.
            graph.edgeConditions = {
                {Condition(6, [](EdgeCondition& c) { c.SetTrigger(1); }),
                 Condition(0, [](EdgeCondition& c) { c.SetFloat(0.0f); })},
                {Condition(0, [](EdgeCondition& c) { c.SetTrigger(0); }),
                 Condition(1, [](EdgeCondition& c) { c.SetFloat(0.5f); })},
                {Condition(4, [](EdgeCondition& c) { c.SetBool(true); }),
                 Condition(3, [](EdgeCondition& c) { c.SetUint(7); })},
                {}, // an edge without conditions
            };
            graph.nodePositions = {{0.0f, 0.0f}, {150.5f, -20.0f}, {300.0f, 40.25f}};
            // Index 1 is "Idle"; index 0 is the "Any State" entry.
            graph.startingIndex = 1;
        });
        return graph;
    }

    // A sheet of two frames side by side.
    std::vector<UVRectangle> SampleFrames()
    {
        return {{{0.0f, 0.0f}, {0.5f, 1.0f}}, {{0.5f, 0.0f}, {1.0f, 1.0f}}};
    }

    // Tiles 0 and 63 are the two ends of the 64 tiles, so a bit string written in the wrong
    // direction or one tile short would change the text or the tiles read back.
    TilemapData SampleTilemap()
    {
        TilemapData tilemap;
        tilemap.filledTiles.set(0).set(63);
        tilemap.files[0] = "Grass.sprite";
        tilemap.frames[0] = 1;
        tilemap.files[63] = "Stone.sprite";
        tilemap.frames[63] = 3;
        // Tile 5 has a name but its bit is not set, and the name is a bare extension. The golden
        // text thereby fixes what is written for a tile that is not filled.
        tilemap.files[5] = ".sprite";
        return tilemap;
    }

    // A std::set orders its elements by their own comparison, so the order of this listing has no
    // influence on the order in the file.
    std::set<LayerValueRange> SampleLayers()
    {
        return {{6, 10, 0.25f}, {0, 5, 0.5f}, {-3, -1, 1.0f}};
    }

    // One key for each kind of value: float, unsigned, function argument, text and empty. Timings,
    // indices and values have five entries each and belong together by position.
    TimelineData SampleTimeline()
    {
        TimelineData timeline;
        timeline.frameTimings = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
        timeline.frameIndices = {0, 1, 2, 3, 4};
        // The resize comes before the indexed writes below, and gives each key a default value.
        // Each emplace then picks its alternative by index, so the stored kind does not hang on a
        // conversion of the argument.
        timeline.values.resize(5);
        timeline.values[0].emplace<TIMELINE_VALUE_FLOAT>(0.5f);
        timeline.values[1].emplace<TIMELINE_VALUE_UINT>(7u);
        timeline.values[2].emplace<TIMELINE_VALUE_FUNCTION_ARGUMENT>(3u);
        // A text of no characters is still a text, and has to stay distinct from the empty value
        // of the next key after a round trip.
        timeline.values[3].emplace<TIMELINE_VALUE_TEXT>("");
        // values[4] stays empty
        timeline.totalTime = 2.0f;
        timeline.startTime = 0.25f;
        timeline.looping = true;
        timeline.timelineType = 3;
        timeline.componentSource = 12;
        timeline.variableName = "Color";
        timeline.topLevelVariableName = "Sprite";
        timeline.timelineName = "Zuz_Glow";
        return timeline;
    }

    // Two samples of one and three entries.
    InputRecordingData SampleRecording()
    {
        InputRecordingData recording;
        // The sizes add up to the length of the lists below, 1 + 3 = 4. Entry 0 forms the first
        // sample, and entries 1 to 3 the second.
        recording.groupSizes = {1, 3};
        recording.kinds = {1, 3, 3, 2};
        // 255 is the largest code a byte can hold, the upper limit that the reader has to accept.
        recording.codes = {65, 200, 255, 1};
        recording.states = {2, 2, 1, 2};
        recording.values = {1.0f, 1.0f, 0.0f, 1.0f};
        // The sixteen digits need a double; passing through float on the way to the file or back
        // would change them. Entries 1 and 2 share a time, so equal stamps must not be merged.
        recording.timeStamps = {0.0, 0.1234567890123456, 0.1234567890123456, 0.5};
        return recording;
    }

    // Fifteen names make a change of order visible: sorted as text, "Scene10.scene" would come
    // before "Scene2.scene".
    std::vector<std::string> SampleSceneList()
    {
        std::vector<std::string> scenes;
        for (int i = 1; i <= 15; ++i)
            scenes.push_back("Scene" + std::to_string(i) + ".scene");
        return scenes;
    }

    // The arguments of the texture table functions held together. Entry i of requested, resolved
    // and paths describes one texture, and entry i of ranges gives the textures of scene i.
    struct TextureTable
    {
        std::vector<std::string> requested, resolved, paths, scenes;
        std::vector<Serializer::TextureRange> ranges;
        std::uint64_t reduced = 0;
    };

    // Two scenes sharing a table of 30 textures: 0 to 12 and 12 to 30.
    TextureTable SampleTextureTable()
    {
        TextureTable table;
        table.scenes = {"Main Menu", "Level 1 Village"};
        // The end of a range is not part of it: the first covers textures 0 to 11 and the second
        // 12 to 29. An end of 30 is therefore valid in a table of 30.
        table.ranges = {{0, 12}, {12, 30}};
        table.reduced = 4;
        for (int i = 0; i < 30; ++i)
        {
            char name[32];
            // Two digits with a leading zero, so texture 7 is "Tex07". The name takes five
            // characters and a terminator, well within the buffer, and snprintf would cut a longer
            // one rather than write past the end.
            std::snprintf(name, sizeof name, "Tex%02d", i);
            table.requested.push_back(std::string(name) + ".png");
            table.resolved.push_back(std::string(name) + ".DDS");
            table.paths.push_back(std::string("Sprites/") + name + ".DDS");
        }
        return table;
    }

    void SetSampleTags(GameTagList& tags)
    {
        tags.SetTag("Enemy", 0);
        tags.SetTag("Collectible", 1);
    }

    // One data file kind with its two directions. Both functions write to the same place, so the
    // test compares that one file after each of them. The golden name and the written place differ
    // for kinds that the writer puts into a folder of its own.
    struct GoldenCase
    {
        const char* golden;  // file below Golden/
        const char* written; // where the writer puts it, below the data-file root
        std::function<void()> writeSample;
        // Reads the file at path and writes what it read to written.
        std::function<bool(const std::string& path)> rewrite;
    };

    // The rewrite functions start from a default record, so what they write can come only from the
    // file just read. Each returns true only if both halves succeed, and && keeps a failed read
    // from being written out. Some writers report success with a bool, others with a string that
    // is empty on failure, hence the two forms of the check.
    std::vector<GoldenCase> Cases()
    {
        return {
            {"Walk.anim", "Walk.anim", [] { Serializer::WriteAnimationClipFile(SampleClip(), "Walk.anim"); },
             [](const std::string& path) {
                 AnimMetaDataType clip;
                 return Serializer::ReadAnimationClipFile(clip, path) &&
                        !Serializer::WriteAnimationClipFile(clip, "Walk.anim").empty();
             }},
            {"Zuz_Run.animstate", "Zuz_Run.animstate",
             [] { Serializer::WriteAnimStateFile(SampleState(), "Zuz_Run.animstate"); },
             [](const std::string& path) {
                 AnimState state;
                 return Serializer::ReadAnimStateFile(state, path) &&
                        !Serializer::WriteAnimStateFile(state, "Zuz_Run.animstate").empty();
             }},
            {"Boss.animgraph", "Boss.animgraph",
             [] {
                 AnimationGraph graph = SampleGraph();
                 Serializer::WriteAnimGraphFile(graph, "Boss.animgraph", "Boss.animgraph");
             },
             [](const std::string& path) {
                 AnimationGraph graph;
                 return Serializer::ReadAnimGraphFile(graph, path) &&
                        !Serializer::WriteAnimGraphFile(graph, "Boss.animgraph", "Boss.animgraph").empty();
             }},
            {"ZuzSheet.sprite", "ZuzSheet.sprite",
             [] { Serializer::WriteSpriteMetaFile(SampleFrames(), 7, "Zuz.DDS", "ZuzSheet.sprite"); },
             [](const std::string& path) {
                 // All three parts that the reader fills are handed back to the writer. An id or
                 // texture name lost in reading would show up as a difference in the bytes.
                 std::vector<UVRectangle> frames;
                 std::uint32_t id = 0;
                 std::string texture;
                 return Serializer::ReadSpriteMetaFile(frames, id, texture, path) &&
                        !Serializer::WriteSpriteMetaFile(frames, id, texture, "ZuzSheet.sprite").empty();
             }},
            {"Village.tilemap", "Village.tilemap", [] { Serializer::WriteTilemapFile(SampleTilemap(), "Village.tilemap"); },
             [](const std::string& path) {
                 TilemapData tilemap;
                 return Serializer::ReadTilemapFile(tilemap, path) &&
                        !Serializer::WriteTilemapFile(tilemap, "Village.tilemap").empty();
             }},
            {"LayerData.layers", "LayerData.layers",
             [] { Serializer::WriteLayerFile(SampleLayers(), "LayerData.layers"); },
             [](const std::string& path) {
                 std::set<LayerValueRange> layers;
                 return Serializer::ReadLayerFile(layers, path) &&
                        !Serializer::WriteLayerFile(layers, "LayerData.layers").empty();
             }},
            {"Zuz_Glow.timeline", "Zuz_Glow.timeline",
             [] { Serializer::WriteTimelineFile(SampleTimeline(), "Zuz_Glow.timeline"); },
             [](const std::string& path) {
                 TimelineData timeline;
                 return Serializer::ReadTimelineFile(timeline, path) &&
                        Serializer::WriteTimelineFile(timeline, "Zuz_Glow.timeline");
             }},
            {"ThrowSFX.audio", "ThrowSFX.audio",
             [] { Serializer::WriteAudioMetaFile(2, "Throw.wav", "ThrowSFX.audio", false, 0.75f, true); },
             [](const std::string& path) {
                 // Group, volume and is3D start with values other than the sample's 2, 0.75 and
                 // true, so a key the reader skipped would change the rewritten text.
                 std::int32_t group = 0;
                 std::string name;
                 bool looping = false, is3D = false;
                 float volume = 0.0f;
                 return Serializer::ReadAudioMetaFile(group, name, path, looping, volume, is3D) &&
                        !Serializer::WriteAudioMetaFile(group, name, "ThrowSFX.audio", looping, volume, is3D).empty();
             }},
            {"Session.recording", "Recordings/Session.recording",
             [] { Serializer::WriteRecordingFile(SampleRecording(), "Session.recording"); },
             [](const std::string&) {
                 // Read by resource name (resolved into the root), written into "Recordings/".
                 InputRecordingData recording;
                 return Serializer::ReadRecordingFile(recording, "Recordings/Session.recording") &&
                        Serializer::WriteRecordingFile(recording, "Session.recording");
             }},
            {"GameSceneManager.json", "Data/GameSceneManager.json",
             [] { Serializer::WriteSceneManagerFile(SampleSceneList()); },
             [](const std::string&) {
                 // Reader and writer take no path, as this file has a fixed place. The path
                 // argument is therefore ignored, and the test has to put the golden text there
                 // beforehand.
                 std::vector<std::string> scenes;
                 return Serializer::ReadSceneManagerFile(scenes) && Serializer::WriteSceneManagerFile(scenes);
             }},
            {"LightWeightTexture.json", "Data/LightWeightTexture.json",
             [] {
                 const TextureTable t = SampleTextureTable();
                 // Four of the six arguments have the same type, so two exchanged ones would still
                 // compile. The names, extensions and folders of the sample differ between the
                 // lists, which makes such an exchange visible in the text.
                 Serializer::WriteLightWeightTextureFile(t.requested, t.resolved, t.paths, t.scenes, t.ranges, t.reduced);
             },
             [](const std::string&) {
                 TextureTable t;
                 return Serializer::ReadLightWeightTextureFile(t.requested, t.resolved, t.paths, t.scenes, t.ranges,
                                                               t.reduced) &&
                        Serializer::WriteLightWeightTextureFile(t.requested, t.resolved, t.paths, t.scenes, t.ranges,
                                                                t.reduced);
             }},
            {"GameTags.json", "Data/GameTags.json",
             [] {
                 GameTagList tags;
                 SetSampleTags(tags);
                 Serializer::WriteGameTagsFile(tags);
             },
             [](const std::string&) {
                 // A new list, so the tags set by the sample writer cannot stand in for ones that
                 // were not read.
                 GameTagList tags;
                 return Serializer::ReadGameTagsFile(tags) && Serializer::WriteGameTagsFile(tags);
             }},
        };
    }
}

TEST(DataFileGolden, EachKindWritesItsGoldenTextAndRoundTripsByteForByte)
{
    for (const GoldenCase& c : Cases())
    {
        SCOPED_TRACE(c.golden);
        // A new root for each case, so no file written for an earlier kind can be found by a later
        // one.
        DataFileRoot root;
        const std::string golden = Golden(c.golden);
        // As an ASSERT this ends the whole test, so the kinds after a missing golden file are not
        // run.
        ASSERT_FALSE(golden.empty());

        testing::internal::CaptureStdout(); // the recording writer prints its file name
        c.writeSample();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(root.Read(c.written), golden);

        // Fixed-path files are read from where the program keeps them.
        const std::string input = root.Write(c.written, golden);
        testing::internal::CaptureStdout();
        // The result matters as much as the comparison below: the file already holds the golden
        // text, so a rewrite that wrote nothing would leave it matching.
        EXPECT_TRUE(c.rewrite(input));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(root.Read(c.written), golden);
        EXPECT_EQ(out.find("[Serializer]"), std::string::npos) << out; // nothing reported
    }
}

TEST(DataFileGolden, GoldenFilesKeepTheWrittenFormsOfTheirKinds)
{
    // A clip: one key per line, number lists on one line.
    EXPECT_EQ(Golden("Walk.anim"), "{\n"
                                   "    \"Animation Looping\":true,\n"
                                   "    \"Animation Total Time\":1.5,\n"
                                   "    \"Frame Timing\":[0.0,0.5,1.0],\n"
                                   "    \"Frame Index\":[0,1,2]\n"
                                   "}");
    // Objects in a list are spread over several lines, while their number pairs stay on one. The
    // closing bracket follows the last object without a line break.
    EXPECT_NE(Golden("ZuzSheet.sprite")
                  .find("    \"UV Frames\":[\n"
                        "        {\n"
                        "            \"Min\":[0.0,0.0],\n"
                        "            \"Max\":[0.5,1.0]\n"
                        "        },\n"
                        "        {\n"
                        "            \"Min\":[0.5,0.0],\n"
                        "            \"Max\":[1.0,1.0]\n"
                        "        }]"),
              std::string::npos);
    const std::string table = Golden("LightWeightTexture.json");
    // Pairs are written flat, first and end in turn, so (0, 12) and (12, 30) become [0,12,12,30].
    // A list of texts instead has one entry per line.
    EXPECT_NE(table.find("    \"Scenes\":[\n"
                         "        \"Main Menu\",\n"
                         "        \"Level 1 Village\"],\n"
                         "    \"Texture Range\":[0,12,12,30],\n"),
              std::string::npos);
    // This key is followed by a space after its colon, unlike "Scenes" above. The byte comparison
    // depends on such details, so they are fixed here in readable form.
    EXPECT_NE(table.find("    \"Texture and Filepath Pairs\": [\n        \"Tex00.png\",\n"), std::string::npos);
    // The expected end is 8 characters: a line break, four spaces, a bracket, a line break and a
    // brace. The file therefore ends without a final line break.
    EXPECT_EQ(table.substr(table.size() - 8), "\n    ]\n}");
}

TEST(DataFileGolden, SceneHeaderOfAnEmptyWorld)
{
    DataFileRoot root;
    std::string text;
    {
        // The writer is shared, so the lock is held from the reset until the text has been copied
        // out. The scope ends before the header is read back below.
        auto lock = Serializer::LockShared();
        // Discards whatever an earlier use left in the shared writer; it would otherwise precede
        // this header.
        Serializer::ResetWriter();
        JsonWriter& writer = *Serializer::GetWriter();
        writer.WriteWorldHeader("Level1", 0);
        // WriteWorldHeader leaves this object open for the entities, so the caller has to close
        // it, even for a world with none.
        writer.EndObject(true); // "Contents"
        text = writer.GetString();
    }
    EXPECT_EQ(text, Golden("Level1.scene"));
    EXPECT_EQ(text, "{\n    \"Game World\":\"Level1\",\n    \"Number of Entity\":0,\n    \"Contents\": {}\n}");

    // Both start with values that the file does not hold, so the checks prove that the reader
    // replaced them, including the count that becomes 0.
    std::string name = "kept";
    std::size_t count = 99;
    EXPECT_TRUE(Serializer::ReadSceneFileHeader(GoldenPath("Level1.scene"), name, count));
    EXPECT_EQ(name, "Level1");
    EXPECT_EQ(count, 0u);

    // A header without "Number of Entity" keeps the caller's count.
    const std::string partial = root.Write("Partial.scene", R"({"Game World":"Level2","Contents":{}})");
    count = 42;
    testing::internal::CaptureStdout();
    // The result is false although the name has been replaced: a failed read may leave some of its
    // outputs changed, and a caller cannot take false to mean untouched.
    EXPECT_FALSE(Serializer::ReadSceneFileHeader(partial, name, count));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(name, "Level2");
    EXPECT_EQ(count, 42u);
    EXPECT_NE(out.find("\"Number of Entity\" is missing"), std::string::npos) << out;
}
