// Hostile content in an asset tree, one table per loader kind: a FIFO, a device-sized or
// runaway file, a header claiming more than the file holds. Each case ends within a deadline with
// one diagnostic line and bounded memory (the sanitizer's allocator aborts on huge requests), and
// a sane file of the same kind loads right after it.

#include "Managers/GameSceneManager/SceneAssetPaths.h"
#include "Managers/ResourceManager/DialogueResourceManager.h"
#include "Platform/FileSystem.h"
#include "Platform/SoundDecoder.h"
#include "Platform/Window.h"
#include "Renderer/Font/Font.h"
#include "Renderer/Font/FontManager.h"
#include "Serialization/AnimationFiles.h"
#include "Serialization/SceneListFile.h"
#include "Serialization/Serializer.h"

#include "Support/DataFileRoot.h"
#include "Support/GameCopy.h"
#include "Support/HostileFiles.h"
#include "Support/IconFileBuilder.h"
#include "Support/OutputLines.h"
#include "Support/SoundFixtures.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace TestSupport;

namespace
{
    // Granted to one load at a time, not to a table as a whole.
    constexpr double DEADLINE_SECONDS = 20.0;
    // An installed system font that the tests do not make themselves. It is the sane file of the
    // font table and the file behind "Sans", and nothing here skips a test where it is not
    // installed.
    const char* const FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // One hostile file and the diagnostic it has to cause. make gets a path whose folder exists
    // while nothing exists at the path itself, so it is free to put a FIFO, a folder or a file
    // there.
    struct Case
    {
        // Also the file's name in the temporary folder, so names within one table must differ, or
        // make would meet what an earlier case left.
        const char* name;
        std::function<void(const fs::path& file)> make;
        const char* said; // part of the one line the load prints
    };

    // Runs each case's load over its file under the deadline, expects one line holding said,
    // then loads the sane file, which must still load.
    void RunCases(const std::vector<Case>& cases, const std::function<bool(const std::string& path)>& load,
                  const std::string& sanePath)
    {
        // load must return false for the hostile file and true for the sane one. The sane file is
        // loaded after each case, not once at the end, so state left behind by a refusal shows up
        // under the case that caused it.
        TempDir dir;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const fs::path file = dir.Path() / "Hostile" / c.name;
            fs::create_directories(file.parent_path());
            c.make(file);
            // Starts as true, so only a load that ran and returned false meets the expectation
            // below.
            bool loaded = true;
            // Capturing begins after make, so the line count covers the load alone. It ends before
            // the first ASSERT, which may leave the function and must not leave stdout redirected.
            testing::internal::CaptureStdout();
            const bool ended = FinishesWithin(DEADLINE_SECONDS, [&] { loaded = load(file.string()); });
            const std::string out = testing::internal::GetCapturedStdout();
            // Comes before loaded is looked at: a load that did not end has not set it.
            ASSERT_TRUE(ended) << "the load hung";
            EXPECT_FALSE(loaded);
            // Exactly one line, so a silent refusal fails as well as one reported by two layers.
            EXPECT_EQ(CountLines(out), 1) << out;
            EXPECT_NE(out.find(c.said), std::string::npos) << out;
            EXPECT_TRUE(load(sanePath)) << "the rest of the tree still loads";
        }
    }

    void Fifo(const fs::path& file) { MakeFifo(file); }
    void Folder(const fs::path& file) { fs::create_directories(file); }
    auto Sparse(std::uintmax_t bytes)
    {
        // bytes is copied into the returned function, which runs long after this call has ended. A
        // sparse file has the full size but next to no disk blocks, so hundreds of megabytes cost
        // the test nothing.
        return [bytes](const fs::path& file) { MakeSparseFile(file, bytes); };
    }
    void WriteText(const fs::path& file, const std::string& text)
    {
        // The stream is a temporary: it is flushed and closed at the end of the statement, before
        // anyone opens the file to read it.
        std::ofstream(file, std::ios::binary) << text;
    }
    auto Text(std::string text)
    {
        return [text](const fs::path& file) { WriteText(file, text); };
    }

    constexpr std::uintmax_t MIB = 1024 * 1024;
}

TEST(HostileContent, DataFilesOfEachKindAreRefusedWithoutWaitingOrFillingMemory)
{
    DataFileRoot root;
    // The second timing, 1e300, fits a double but not a float, whose largest finite value is about
    // 3.4e38. It serves the saturation check at the end, while the table only needs the file to
    // load.
    const std::string sane = root.Write("Data/Sane.anim", "{\"Animation Looping\":true,\"Animation Total Time\":1,"
                                                         "\"Frame Timing\":[0.5,1e300],\"Frame Index\":[0,1]}");
    RunCases(
        {
            {"clip.fifo", Fifo, "is not a regular file"},
            {"clip.folder", Folder, "is not a regular file"},
            // A clip is a few kilobytes: 200 MB is refused from its size, not parsed for minutes.
            {"clip.huge", Sparse(200 * MIB), "is larger than 4 MiB"},
        },
        [](const std::string& path) {
            AnimMetaDataType clip;
            return Serializer::ReadAnimationClipFile(clip, path);
        },
        sane);

    // A time beyond the float range saturates as the scene readers do.
    AnimMetaDataType clip;
    // Read once more because RunCases passes on only success or failure, not the clip.
    ASSERT_TRUE(Serializer::ReadAnimationClipFile(clip, sane));
    ASSERT_EQ(clip.frameTimings.size(), 2u);
    EXPECT_EQ(clip.frameTimings[1], FLT_MAX);
}

TEST(HostileContent, DialoguesAreBoundedInBytesAndLines)
{
    TempDir dir;
    const std::string sane = dir.WriteFile("Sane.txt", "Hello\nThere").string();
    // talk.lines is 70000 bytes, far below the 4 MiB bound, so it passes the size check and only
    // the line bound can refuse it.
    RunCases(
        {
            {"talk.fifo", Fifo, "is not a regular file"},
            {"talk.huge", Sparse(200 * MIB), "is larger than 4 MiB"},
            {"talk.lines", Text(std::string(70000, '\n')), "has more than 65536 lines"},
        },
        [](const std::string& path) {
            // The call's own result is not used; a load counts as failed when no lines come out.
            // The file with too many lines must therefore be dropped whole: keeping its first
            // 65536 lines would count as loaded.
            DialogueLines lines;
            DialogueResourceManager::ReadDialogFile(path, lines);
            return !lines.empty();
        },
        sane);
}

TEST(HostileContent, SoundsAreRefusedBeforeTheyFillMemory)
{
    TempDir dir;
    const std::string sane = (dir.Path() / "Sane.wav").string();
    ASSERT_TRUE(WriteSoundFile(sane, Ramp(64), 1, 8000));

    // A RIFF header whose data chunk claims 2 GiB behind a few bytes of samples.
    std::string claim = TempDir::ReadFile(sane);
    // In a RIFF file the four characters of a chunk's id are followed by its 32-bit size, hence
    // data + 4 below.
    const std::size_t data = claim.find("data");
    ASSERT_NE(data, std::string::npos);
    // 2147483632, which is 16 short of 2 GiB and still positive when read as a signed 32-bit
    // number, so a sign check alone would not catch it.
    const std::uint32_t huge = 0x7FFFFFF0u;
    // Only the claimed size changes. The file keeps its real length, so the claim can be found out
    // by comparing the two.
    std::memcpy(&claim[data + 4], &huge, 4);

    RunCases(
        {
            {"sound.fifo", Fifo, "is not a regular file"},
            {"sound.folder", Folder, "is not a regular file"},
            {"sound.huge", Sparse(300 * MIB), "is larger than 256 MiB"},
            {"sound.claim", Text(claim), "truncated"},
        },
        [](const std::string& path) {
            // Both are new for each load, so no samples or error text of an earlier file can be
            // taken for this one's.
            Platform::DecodedSound sound;
            std::string error;
            const bool decoded = Platform::DecodeSoundFile(path, sound, error) == Platform::DecodeStatus::OK;
            // The layer returns its reason; the audio engine prints it as one line.
            if (!decoded)
                std::printf("%s\n", error.c_str());
            std::fflush(stdout);
            return decoded;
        },
        sane);
}

TEST(HostileContent, ASoundDecodingPastTheLimitIsRefusedNotCut)
{
    // 8-bit mono PCM of one sample more than the limit: a small header over a sparse body.
    TempDir dir;
    const fs::path path = dir.Path() / "Long.wav";
    // One sample is one byte in 8-bit mono, so this number is also the length of the body in
    // bytes.
    const std::uint32_t samples = static_cast<std::uint32_t>(Platform::MAX_DECODED_SAMPLES + 1);
    // The four underscores hold the place of the RIFF size, which is filled in once the header's
    // length is known.
    std::string header = "RIFF____WAVEfmt ";
    const auto put32 = [&](std::uint32_t v) { header.append(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](std::uint16_t v) { header.append(reinterpret_cast<const char*>(&v), 2); };
    // Length of the format block that follows: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    // Sample rate, then bytes per second (8000 x 1 channel x 1 byte), bytes per sample frame and
    // bits per sample. The four must agree, or the file could be refused for its format and the
    // limit never be reached.
    put32(8000);
    put32(8000);
    put16(1);
    put16(8);
    header += "data";
    put32(samples);
    // The RIFF size leaves out its own first 8 bytes. The header is 44 bytes long, so the value is
    // 36 + samples.
    const std::uint32_t riff = static_cast<std::uint32_t>(header.size() - 8 + samples);
    std::memcpy(&header[4], &riff, 4);
    WriteText(path, header);
    // Grows the file to the length the header states, with zeros. The header is thus truthful, and
    // the refusal has to come from the sample limit and not from a truncated body.
    fs::resize_file(path, header.size() + samples);

    Platform::DecodedSound sound;
    std::string error;
    EXPECT_EQ(Platform::DecodeSoundFile(path.string(), sound, error), Platform::DecodeStatus::TOO_LARGE);
    EXPECT_NE(error.find("ten minutes of stereo at 48 kHz"), std::string::npos) << error;
    // A sound cut at the limit would leave samples here.
    EXPECT_TRUE(sound.samples.empty());
}

TEST(HostileContent, FontsIconsAndTheContentSourceAreRefusedWithoutWaiting)
{
    TempDir dir;
    RunCases({{"font.fifo", Fifo, "[Font]: Font file "}, {"font.huge", Sparse(100 * MIB), "is larger than 64 MiB"}},
             [](const std::string& path) { return Font("Hostile", path, 20.0f).IsLoaded(); }, FONT_PATH);

    const fs::path icon = dir.Path() / "Sane.ico";
    IconImageDesc image;
    // The same 16 by 16 that the load below asks for.
    image.width = image.height = 16;
    WriteText(icon, ToString(BuildIconFile({image})));
    RunCases({{"icon.fifo", Fifo, "is not a regular file"}},
             [](const std::string& path) {
                 // The wide string is a temporary that lives until the end of the whole
                 // expression, so its c_str() stays valid during the call.
                 const bool loaded = Platform::LoadImageW(nullptr, Platform::Utf8ToWide(path).c_str(),
                                                          Platform::IMAGE_ICON, 16, 16, Platform::LR_LOADFROMFILE);
                 // The load itself tells only success or failure. The reason is fetched separately
                 // and printed, so that RunCases finds its one line.
                 if (!loaded)
                     std::printf("%s\n", Platform::GetLastErrorText());
                 std::fflush(stdout);
                 return loaded;
             },
             icon.string());

    // "../ContentSource.txt" as a FIFO: said, and the default root kept.
    const fs::path run = dir.Path() / "Game" / "Run";
    // Run lies one level below Game, so "../ContentSource.txt" seen from Run is the FIFO made
    // next.
    fs::create_directories(run);
    MakeFifo(dir.Path() / "Game" / "ContentSource.txt");
    WorkingFolder folder(run);
    // A marker value: the read must leave its argument alone when it refuses the file, because the
    // default root is whatever the caller already had in it.
    std::string root = "unchanged";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(FinishesWithin(DEADLINE_SECONDS, [&] { SceneAssetPaths::ReadContentSource(root); }));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(root, "unchanged");
    EXPECT_EQ(out, "[SceneAssetPaths]: \"../ContentSource.txt\" is not a regular file; the default asset root is "
                   "used.\n");
}

TEST(HostileContent, FontSizesOutsideTheRangeTakeTheDefaultAndSizesShareOneAtlas)
{
    FontManager fonts;
    fonts.RegisterFontFile("Sans", FONT_PATH);
    // One size below the allowed 1 to 512 and one above it. Both fall back to 40 instead of being
    // clamped to the nearer bound.
    for (const unsigned size : {0u, 30000u})
    {
        SCOPED_TRACE(size);
        testing::internal::CaptureStdout();
        Font* font = fonts.GetFont("Sans", size);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetSize(), 40.0f);
        EXPECT_EQ(out, "[Font Manager]: Font size " + std::to_string(size) +
                           " of Sans is outside 1 to 512 pixels; size 40 is used.\n");
    }
    // Every size of one file draws from one atlas.
    Font* small = fonts.GetFont("Sans", 12);
    Font* large = fonts.GetFont("Sans", 300);
    // Both glyphs are checked for null here because the height comparison below dereferences them.
    ASSERT_NE(small->GetGlyph('A'), nullptr);
    ASSERT_NE(large->GetGlyph('A'), nullptr);
    EXPECT_EQ(&small->GetAtlas(), &large->GetAtlas());
    // The atlas is shared but the glyph entries are not: one entry for both sizes would draw one
    // of them at the wrong size.
    EXPECT_NE(small->GetGlyph('A'), large->GetGlyph('A'));
    // The sizes are 25 times apart (12 and 300). Asking for a factor of 10 leaves room for
    // rounding at the small size, while one shared glyph would still fail.
    EXPECT_LT(small->GetGlyph('A')->height * 10, large->GetGlyph('A')->height) << "each at its own size";
}

TEST(HostileContent, AFileThatIsNoRegularFileIsNeverWrittenOver)
{
    DataFileRoot root;
    const fs::path tags = root.Dir().Path() / "Data" / "GameTags.json";
    // Opening a FIFO for writing waits until somebody reads from it, so the writer has to look at
    // the kind of file before it opens it.
    MakeFifo(tags);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Serializer::WriteTextFile("{}", tags.string()));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountLines(out), 1) << out;
    EXPECT_NE(out.find("it is not a regular file; it is left as it is"), std::string::npos) << out;
    // Writing a temporary file and renaming it over the target would never touch the FIFO's
    // content but would replace it with a regular file. This check catches that.
    EXPECT_TRUE(fs::is_fifo(tags));
}

TEST(HostileContent, TheSceneListKeepsItsNamesInsideTheSceneFolderAndBoundsItsLength)
{
    DataFileRoot root;
    struct ListCase
    {
        const char* name;
        std::string text;
        // The list after the read, which started as "Old.scene" alone.
        std::vector<std::string> kept;
        const char* said; // empty: no line
    };
    // Builds S0.scene to S1999.scene, with a comma before each name but the first.
    std::string many = "{\"Common Scenes\":[";
    for (int i = 0; i < 2000; ++i)
        many += std::string(i ? "," : "") + "\"S" + std::to_string(i) + ".scene\"";
    many += "]}";
    // Inside the raw strings "\\" is a JSON escape for one backslash, the same single backslash
    // the expected names hold. In the second case four of five names are refused, yet only one
    // line is printed, and it names the first of them. In the third the whole list is refused, so
    // the old one stays.
    const ListCase cases[] = {
        {"plain and folder forms", R"({"Common Scenes":["A.scene","Scene\\B.scene","Scene/C.scene"]})",
         {"A.scene", "Scene\\B.scene", "Scene/C.scene"}, ""},
        {"leaving the folder", R"({"Common Scenes":["A.scene","..\\..\\x.scene","Scene/../y.scene","Sub/z.scene","/abs.scene"]})",
         {"A.scene"}, "the scene name \"..\\..\\x.scene\" is refused"},
        {"too many", many, {"Old.scene"}, "holds 2000 names, more than 1024"},
    };
    for (const ListCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        root.Write(Serializer::SCENE_LIST_FILE, c.text);
        // Tells a replaced list from an untouched one: "Old.scene" is in none of the files.
        std::vector<std::string> scenes = {"Old.scene"};
        testing::internal::CaptureStdout();
        Serializer::ReadSceneManagerFile(scenes);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(scenes, c.kept);
        // An empty text would be found in any output, so a case that has to stay silent compares
        // the whole output.
        if (*c.said == '\0')
            EXPECT_EQ(out, "");
        else
        {
            EXPECT_EQ(CountLines(out), 1) << out;
            EXPECT_NE(out.find(c.said), std::string::npos) << out;
        }
    }
}
