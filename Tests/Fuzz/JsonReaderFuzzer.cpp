// libFuzzer target over the JSON reader and every data-file reader.
//
// The input is a text: its first bytes, taken as steps, also drive a JsonReader over it, so the
// golden files stay whole data files as seeds. The text is handed, as a file, to every
// data-file reader; whatever a reader makes of it must write back to a file that reads and
// writes again to the same bytes.

#include "Serialization/AnimationFiles.h"
#include "Serialization/AudioFiles.h"
#include "Serialization/DataFilePaths.h"
#include "Serialization/GameTagList.h"
#include "Serialization/JsonReader.h"
#include "Serialization/RecordingFiles.h"
#include "Serialization/SceneFileHeader.h"
#include "Serialization/SceneListFile.h"
#include "Serialization/Serializer.h"
#include "Serialization/SpriteFiles.h"
#include "Serialization/TextureTableFile.h"
#include "Serialization/TimelineFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
    // Caps the calls RunSteps makes, not the text: a 1000-byte input gives 64 steps and a 10-byte
    // one gives 10, while the reader and the data-file readers still get the whole input.
    constexpr std::size_t MAX_STEPS = 64;

    // RunSteps picks a name by its position here, so inserting or reordering entries changes which
    // calls a saved input replays.
    const char* const KEYS[] = {
        "Animation Looping", "Frame Timing", "Frame Index", "Edge Transition Timings", "List Of Timeline",
        "All Anim States", "Anim Graph", "Nodes", "Edge List", "From", "To", "Edge Conditions", "Variant Type", "Value",
        "UV Frames Count", "UV Frames", "Min", "Max", "Filled Tiles", "Tile Info", "All Layer Information",
        "Timeline NumOfFrame", "Timeline Value", "Volume", "All Loggings", "Common Scenes", "Texture Range",
        "List Of Tags", "Game World", "Number of Entity", "Contents", "a", "",
    };

    // Ends in a slash, because paths are made by plain concatenation such as g_root + "input".
    // Setup fills it before the first input is read.
    std::string g_root;

    // Runs once per process. The folder carries the process id, so fuzzing jobs that run side by
    // side do not overwrite each other's files.
    void Setup()
    {
        // A memory file system where there is one: every input writes a few files. libFuzzer
        // may end without running exit handlers, so folders of ended runs are removed here.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        const std::string prefix = "brevitane-fuzz-";
        // With an error code passed in, exists and remove_all report a failure here instead of
        // throwing, so a leftover folder that cannot be deleted is passed over.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(base, ignored))
        {
            const std::string name = entry.path().filename().string();
            // The min keeps substr from throwing on names shorter than the prefix: such a name
            // gives an empty id, while the prefix followed by "4242" gives "4242".
            const std::string pid = name.substr(std::min(name.size(), prefix.size()));
            // rfind with position 0 is a starts-with test and guards the removal, so other
            // programs' folders in the shared base stay. A live process has an entry in /proc,
            // which keeps the folder of a job still running.
            if (name.rfind(prefix, 0) == 0 && !std::filesystem::exists("/proc/" + pid, ignored))
                std::filesystem::remove_all(entry.path(), ignored);
        }
        const std::filesystem::path folder = base / (prefix + std::to_string(getpid()));
        // No error code is passed here, so a folder that cannot be created throws and the run does
        // not go on without a place to write.
        std::filesystem::create_directories(folder);
        g_root = folder.string() + "/";
        // An ofstream creates files but not folders, so the subfolders have to exist before
        // anything is written into them.
        std::filesystem::create_directories(g_root + "Data");
        std::filesystem::create_directories(g_root + "Recordings");
        // A variable with static storage cannot be captured by a lambda, so the resolvers hold a
        // copy of this local. A later change to g_root would not reach them.
        const std::string root = g_root;
        // Both resolvers put the root in front of the name, so "rt.anim" becomes the very file
        // that RoundTrip opens as g_root + "rt.anim".
        Serializer::SetDataFilePathResolvers([root](const std::string& n) { return root + n; },
                                             [root](const std::string& n) { return root + n; });
        // Every hostile input is reported on standard output; keep the fuzzer's log readable.
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
            std::abort();
    }

    void WriteFile(const std::string& path, const std::string& text)
    {
        // The temporary stream is flushed and closed at the end of this statement, so a reader
        // called next sees the whole text. Binary mode and the string's own length keep line ends
        // and zero bytes as they are.
        std::ofstream(path, std::ios::binary) << text;
    }

    // A file that is missing or empty gives an empty string, not an error.
    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The bytes choose calls with no regard to nesting, so an EndObject may come with nothing open
    // or a ReadInt may meet a string. What the calls read is not checked; the target looks for
    // crashes inside the reader.
    void RunSteps(const std::uint8_t* steps, std::size_t count, const std::string& text)
    {
        // c_str passes no length, so a zero byte ends the text for this reader, while the files
        // written later hold the bytes after it too.
        JsonReader reader(text.c_str());
        int i = 0;
        unsigned u = 0;
        float f = 0.0f, g = 0.0f;
        double d = 0.0;
        bool b = false;
        std::string s;
        std::size_t n = 0;
        for (std::size_t k = 0; k < count; ++k)
        {
            const std::uint8_t step = steps[k];
            // The remainder selects the call. The character '{' is 123, and 123 % 12 is 3, so a
            // text opening with it starts with StartArray; the default case takes remainder 11
            // only.
            switch (step % 12)
            {
            case 0: reader.StartObject(); break;
            // The quotient picks the name: byte 13 has remainder 1 and quotient 1, which asks for
            // "Frame Timing". The modulo by the array's length keeps the index inside KEYS.
            case 1: reader.Member(KEYS[(step / 12) % (sizeof KEYS / sizeof KEYS[0])]); break;
            case 2: reader.EndObject(); break;
            // The top bit decides whether the element count is asked for: byte 135 passes &n and
            // byte 123 passes null, so both forms of the call are run.
            case 3: reader.StartArray(step & 0x80 ? &n : nullptr); break;
            case 4: reader.EndArray(); break;
            case 5: reader.ReadInt(&i); break;
            case 6: reader.ReadUint(&u); break;
            case 7: reader.ReadFloat(&f); break;
            case 8: reader.ReadDouble(&d); break;
            case 9: reader.ReadString(&s); break;
            case 10: reader.ReadBool(&b); break;
            default: reader.ReadVec2(&f, &g); break;
            }
        }
    }

    // The current input, kept where RoundTrip can search it without taking it as a parameter at
    // each call.
    std::string g_text;

    // Writes under name, reads that file back and writes it again: both texts must agree. Only
    // for inputs that hold the kind's key, since every round trip costs three parses.
    void RoundTrip(const char* key, const std::string& name, const std::function<bool()>& write,
                   const std::function<bool()>& readWrite)
    {
        // The quotes are part of the search, so a longer name that merely contains the key does
        // not match. This is a text search and not a parse: the key may stand anywhere, even as a
        // value.
        if (g_text.find(std::string("\"") + key + "\"") == std::string::npos)
            return;
        // A writer may refuse what the reader made of a hostile text. That ends the check and does
        // not count as a failure.
        if (!write())
            return;
        // Has to be read now, because readWrite writes to the same name and replaces this text.
        const std::string first = ReadFile(g_root + name);
        if (!readWrite())
            return;
        // The trap kills the process with a signal, which libFuzzer reports as a crash and saves
        // the input for.
        if (ReadFile(g_root + name) != first)
            __builtin_trap();
    }

    // Runs each reader over the same text, whatever kind of file it resembles. The readers'
    // results are not tested: the object is offered to the writer in whatever state reading left
    // it.
    void ReadEveryKind(const std::string& text)
    {
        const std::string path = g_root + "input";
        WriteFile(path, text);
        // Three readers below take no path and open a fixed name, so the text is put there as
        // well. This is repeated for each input because their round trips overwrite these files.
        WriteFile(g_root + Serializer::SCENE_LIST_FILE, text);
        WriteFile(g_root + Serializer::TEXTURE_TABLE_FILE, text);
        WriteFile(g_root + GameTagList::TAGS_FILE, text);

        std::string name;
        std::size_t count = 0;
        Serializer::ReadSceneFileHeader(path, name, count);
        {
            // The document is reached through Serializer and shared, and the values taken from it
            // are references into it, so the lock is held for the whole block and released before
            // the file readers run.
            auto lock = Serializer::LockShared();
            Serializer::ResetDocument();
            rapidjson::Document& document = *Serializer::GetDocument();
            if (Serializer::ParseJson(document, text, "fuzz input"))
            {
                Serializer::ReadWorldHeader(document, name, count);
                float a = 0, b = 0, c = 0, d = 0;
                // One path ends in a slash and the other does not, so GetValueByPath meets both
                // spellings. The text may hold any type at these places or nothing at all, and the
                // array helpers have to cope with what comes back.
                const rapidjson::Value& value = Serializer::GetValueByPath(document, "/Anim Graph/Nodes/");
                Serializer::ArrayToFloat4(value, a, b, c, d, 0);
                Serializer::ArrayToFloat2(Serializer::GetValueByPath(document, "/Frame Timing"), a, b, 1);
            }
        }

        AnimMetaDataType clip;
        Serializer::ReadAnimationClipFile(clip, path);
        // The writer gets the bare name and the reader the full path; they meet in one file
        // through the resolvers set in Setup. An empty result from the writer is taken as "not
        // written".
        RoundTrip("Animation Looping", "rt.anim", [&] { return !Serializer::WriteAnimationClipFile(clip, "rt.anim").empty(); },
                  [&] {
                      // A fresh object holds only what the file gave it, so the second text
                      // depends on the first file alone and not on clip. The other kinds below
                      // follow the same pattern.
                      AnimMetaDataType again;
                      Serializer::ReadAnimationClipFile(again, g_root + "rt.anim");
                      return !Serializer::WriteAnimationClipFile(again, "rt.anim").empty();
                  });

        AnimState state;
        Serializer::ReadAnimStateFile(state, path);
        RoundTrip("Spritesheet Texture", "rt.animstate", [&] { return !Serializer::WriteAnimStateFile(state, "rt.animstate").empty(); },
                  [&] {
                      AnimState again;
                      Serializer::ReadAnimStateFile(again, g_root + "rt.animstate");
                      return !Serializer::WriteAnimStateFile(again, "rt.animstate").empty();
                  });

        AnimationGraph graph;
        Serializer::ReadAnimGraphFile(graph, path);
        RoundTrip("All Anim States", "rt.animgraph",
                  [&] { return !Serializer::WriteAnimGraphFile(graph, "rt.animgraph", "rt.animgraph").empty(); },
                  [&] {
                      AnimationGraph again;
                      Serializer::ReadAnimGraphFile(again, g_root + "rt.animgraph");
                      return !Serializer::WriteAnimGraphFile(again, "rt.animgraph", "rt.animgraph").empty();
                  });

        std::vector<UVRectangle> frames;
        std::uint32_t id = 0;
        std::string texture;
        // A sprite file comes back as three separate values, and all three have to go into the
        // writer again for the two texts to be comparable.
        Serializer::ReadSpriteMetaFile(frames, id, texture, path);
        RoundTrip("UV Frames Count", "rt.sprite", [&] { return !Serializer::WriteSpriteMetaFile(frames, id, texture, "rt.sprite").empty(); },
                  [&] {
                      std::vector<UVRectangle> againFrames;
                      std::uint32_t againId = 0;
                      std::string againTexture;
                      Serializer::ReadSpriteMetaFile(againFrames, againId, againTexture, g_root + "rt.sprite");
                      return !Serializer::WriteSpriteMetaFile(againFrames, againId, againTexture, "rt.sprite").empty();
                  });

        TilemapData tilemap;
        Serializer::ReadTilemapFile(tilemap, path);
        RoundTrip("Filled Tiles", "rt.tilemap", [&] { return !Serializer::WriteTilemapFile(tilemap, "rt.tilemap").empty(); },
                  [&] {
                      TilemapData again;
                      Serializer::ReadTilemapFile(again, g_root + "rt.tilemap");
                      return !Serializer::WriteTilemapFile(again, "rt.tilemap").empty();
                  });

        std::set<LayerValueRange> layers;
        Serializer::ReadLayerFile(layers, path);
        RoundTrip("All Layer Information", "rt.layers", [&] { return !Serializer::WriteLayerFile(layers, "rt.layers").empty(); },
                  [&] {
                      std::set<LayerValueRange> again;
                      Serializer::ReadLayerFile(again, g_root + "rt.layers");
                      return !Serializer::WriteLayerFile(again, "rt.layers").empty();
                  });

        TimelineData timeline;
        Serializer::ReadTimelineFile(timeline, path);
        // This writer answers with a bool instead of a string, so its result is passed on without
        // the empty test.
        RoundTrip("Timeline NumOfFrame", "rt.timeline", [&] { return Serializer::WriteTimelineFile(timeline, "rt.timeline"); },
                  [&] {
                      TimelineData again;
                      Serializer::ReadTimelineFile(again, g_root + "rt.timeline");
                      return Serializer::WriteTimelineFile(again, "rt.timeline");
                  });

        std::int32_t group = 0;
        std::string audioName;
        bool looping = false, is3D = false;
        float volume = 0.0f;
        Serializer::ReadAudioMetaFile(group, audioName, path, looping, volume, is3D);
        RoundTrip("Audio Name", "rt.audio",
                  [&] { return !Serializer::WriteAudioMetaFile(group, audioName, "rt.audio", looping, volume, is3D).empty(); },
                  [&] {
                      std::int32_t g = 0;
                      std::string n;
                      bool l = false, t = false;
                      float v = 0.0f;
                      Serializer::ReadAudioMetaFile(g, n, g_root + "rt.audio", l, v, t);
                      return !Serializer::WriteAudioMetaFile(g, n, "rt.audio", l, v, t).empty();
                  });

        InputRecordingData recording;
        // Unlike the readers above, this one gets a bare name. The writer gets "rt.recording"
        // while the file is read back under "Recordings/", so the round trip counts on the writer
        // adding that folder.
        Serializer::ReadRecordingFile(recording, "input");
        RoundTrip("Number of Unique KeyLog", "Recordings/rt.recording", [&] { return Serializer::WriteRecordingFile(recording, "rt.recording"); },
                  [&] {
                      InputRecordingData again;
                      Serializer::ReadRecordingFile(again, "Recordings/rt.recording");
                      return Serializer::WriteRecordingFile(again, "rt.recording");
                  });

        std::vector<std::string> scenes;
        Serializer::ReadSceneManagerFile(scenes);
        // The file written here is the one the input was read from, so reading into scenes has to
        // come first.
        RoundTrip("Common Scenes", Serializer::SCENE_LIST_FILE, [&] { return Serializer::WriteSceneManagerFile(scenes); },
                  [&] {
                      std::vector<std::string> again;
                      Serializer::ReadSceneManagerFile(again);
                      return Serializer::WriteSceneManagerFile(again);
                  });

        std::vector<std::string> requested, resolved, paths, sceneNames;
        std::vector<Serializer::TextureRange> ranges;
        std::uint64_t reduced = 0;
        Serializer::ReadLightWeightTextureFile(requested, resolved, paths, sceneNames, ranges, reduced);
        RoundTrip("Number of Unique Texture", Serializer::TEXTURE_TABLE_FILE,
                  [&] {
                      return Serializer::WriteLightWeightTextureFile(requested, resolved, paths, sceneNames, ranges,
                                                                     reduced);
                  },
                  [&] {
                      // The first four lists share one type, so a swapped pair would still
                      // compile. The order has to match requested, resolved, paths, sceneNames in
                      // both calls.
                      std::vector<std::string> r1, r2, r3, r4;
                      std::vector<Serializer::TextureRange> r5;
                      std::uint64_t r6 = 0;
                      Serializer::ReadLightWeightTextureFile(r1, r2, r3, r4, r5, r6);
                      return Serializer::WriteLightWeightTextureFile(r1, r2, r3, r4, r5, r6);
                  });

        GameTagList tags;
        Serializer::ReadGameTagsFile(tags);
        RoundTrip("List Of Tags", GameTagList::TAGS_FILE, [&] { return Serializer::WriteGameTagsFile(tags); },
                  [&] {
                      GameTagList again;
                      Serializer::ReadGameTagsFile(again);
                      return Serializer::WriteGameTagsFile(again);
                  });
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The comma expression runs Setup and yields true. Being the initializer of a static local, it
    // runs on the first input only.
    static const bool ready = (Setup(), true);
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Has to be set before ReadEveryKind; otherwise RoundTrip would look for its keys in the
    // previous input.
    g_text = text;
    RunSteps(data, std::min(size, MAX_STEPS), text);
    ReadEveryKind(text);
    // Zero lets libFuzzer keep the input in its corpus when it reaches new code.
    return 0;
}
