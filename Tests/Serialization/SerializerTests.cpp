/*
 * Tests the serializer's JSON parsing, its file access and its shared objects, including what it
 * does with damaged files and failed writes. Loading goes from a path through a checked read and a
 * parse to a document or a reader; failure gives a null document or a reader whose steps do
 * nothing. Diagnostics go to standard output, so the tests capture it and count lines: none for a
 * missing file, one for a bad one. Tests that touch the shared document, writer or reader must
 * hold the lock first.
 */
#include "Serialization/SceneFileHeader.h"
#include "Serialization/Serializer.h"
#include "Support/AssertionWatch.h"
#include "Support/OutputLines.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>
#include <rapidjson/pointer.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

using TestSupport::CountLines;

namespace
{
    // Files in a folder other than the given ones (left-over temporary files).
    int CountEntries(const fs::path& folder)
    {
        int count = 0;
        // Looks only at direct entries, and a subfolder counts as one.
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
            ++count;
        return count;
    }
}

TEST(Serializer, SharedDocumentAndWriterLifeCycle)
{
    auto lock = Serializer::LockShared();
    TestSupport::AssertionWatch watch;
    Serializer::ResetDocument();
    ASSERT_NE(Serializer::GetDocument(), nullptr);
    // A reset document is null, not an empty object.
    EXPECT_TRUE(Serializer::GetDocument()->IsNull());
    ASSERT_TRUE(Serializer::ParseJson(*Serializer::GetDocument(), R"({"Position":[1,2,3]})"));
    Serializer::ResetDocument();
    EXPECT_TRUE(Serializer::GetDocument()->IsNull());

    Serializer::ResetWriter();
    Serializer::GetWriter()->StartObject(true).Key("A", true).Int(1);
    // The object was left open on purpose: GetString supplies the closing brace.
    EXPECT_STREQ(Serializer::GetWriter()->GetString(), "{\n    \"A\":1\n}");
    Serializer::ResetWriter();
    EXPECT_STREQ(Serializer::GetWriter()->GetString(), "");

    Serializer::CurrentReader = std::make_unique<JsonReader>("[5]");
    int value = 0;
    Serializer::CurrentReader->StartArray().ReadInt(&value).EndArray();
    // The shared reader is dropped before the lock is released, so it does not stay behind for the
    // next holder.
    Serializer::CurrentReader.reset();
    EXPECT_EQ(value, 5);
    EXPECT_EQ(watch.Fired(), 0u);
}

TEST(Serializer, SharedObjectsWithoutTheLockAreReported)
{
    {
        // The scope ends the lock before the second half, which needs it to be free.
        auto lock = Serializer::LockShared();
        EXPECT_TRUE(Serializer::SharedLockHeld());
        {
            auto again = Serializer::LockShared(); // recursive on one thread
            EXPECT_TRUE(Serializer::SharedLockHeld());
        }
        // The inner lock gave back only its own level, so the outer one still counts.
        EXPECT_TRUE(Serializer::SharedLockHeld());
    }
    EXPECT_FALSE(Serializer::SharedLockHeld());

    TestSupport::AssertionWatch watch;
    testing::internal::CaptureStderr();
    // Each of these four calls is made without the lock and must give exactly one report.
    Serializer::ResetDocument();
    Serializer::GetDocument();
    Serializer::ResetWriter();
    Serializer::GetWriter();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(watch.Fired(), 4u);
    EXPECT_NE(watch.LastCondition().find("without the serializer lock"), std::string::npos);
}

TEST(Serializer, LoadJsonFileMissingIsSilentAndBadTextIsReportedNotThrown)
{
    TestSupport::TempDir dir;
    testing::internal::CaptureStdout();
    rapidjson::Document missing;
    // Starts as an object, so the null found afterwards shows that a failed load clears its
    // target.
    missing.SetObject();
    EXPECT_FALSE(Serializer::LoadJsonFile(missing, (dir.Path() / "Nope.json").string()));
    EXPECT_TRUE(missing.IsNull());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const auto brace = dir.WriteFile("Data/Brace.json", "{");
    testing::internal::CaptureStdout();
    rapidjson::Document bad;
    // Starts as true, so a false result must come from the call and not from an exception that
    // skipped the assignment.
    bool loaded = true;
    EXPECT_NO_THROW(loaded = Serializer::LoadJsonFile(bad, brace.string()));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(bad.IsNull());
    EXPECT_EQ(CountLines(out), 1);
    // The line must begin with this text, with the path in quotes. Only the rest, the reason, is
    // left open.
    EXPECT_EQ(out.rfind("[Serializer]: json parse error in \"" + brace.string() + "\"", 0), 0u) << out;
}

TEST(Serializer, LoadJsonFileAcceptsBackslashSeparatorsAndReturnsByValue)
{
    TestSupport::TempDir dir;
    dir.WriteFile("Scene/Level1.scene", R"({"Game World":"Level1","Number of Entity":2})");
    // On POSIX a backslash is an ordinary character in a file name, so the load can succeed only
    // if the separators are converted first.
    const std::string path = dir.Path().string() + "\\Scene\\Level1.scene";
    const rapidjson::Document document = Serializer::LoadJsonFile(path);
    ASSERT_TRUE(document.IsObject());

    std::string name = "kept";
    size_t count = 99;
    Serializer::ReadWorldHeader(document, name, count);
    EXPECT_EQ(name, "Level1");
    EXPECT_EQ(count, 2u);
}

TEST(Serializer, HostileFilesGiveOneLineNamingTheFileAndANullDocument)
{
    TestSupport::TempDir dir;
    struct Case
    {
        const char* file;
        std::string text;
    };
    // The binary text is built with an explicit length because it begins with a zero byte, which
    // would end a plain C string at once. The last entry is balanced and goes just one level
    // beyond the depth limit.
    const Case cases[] = {
        {"Empty.json", ""},
        {"Truncated.scene", R"({"Game World":"Level1","Number of Ent)"},
        {"NotJson.prefab", "this is not json"},
        {"TrailingComma.anim", R"({"Frame Index":[0,1,],})"},
        {"Binary.layers", std::string("\x00\x01\xff{", 4)},
        {"DeepOpen.json", std::string(100000, '[')},
        {"DeepClosed.json", std::string(100000, '[') + std::string(100000, ']')},
        {"TooDeepByOne.json", std::string(Serializer::MAX_JSON_DEPTH + 1, '[') +
                                  std::string(Serializer::MAX_JSON_DEPTH + 1, ']')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const auto path = dir.WriteFile(c.file, c.text);
        testing::internal::CaptureStdout();
        const rapidjson::Document document = Serializer::LoadJsonFile(path.string());
        // Even for a bad file this returns a usable reader, not a null pointer. The chain below
        // can therefore run without a check and leaves its target at 5.
        std::unique_ptr<JsonReader> reader = Serializer::OpenDataFile(path.string());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(document.IsNull());
        EXPECT_EQ(CountLines(out), 2); // one line for each of the two loads
        EXPECT_NE(out.find(path.string()), std::string::npos) << out;
        int target = 5;
        reader->StartObject().Member("A").ReadInt(&target);
        EXPECT_EQ(target, 5);
    }

    // The deepest accepted nesting still loads and renders.
    const std::string deepest = std::string(Serializer::MAX_JSON_DEPTH, '[') +
                                std::string(Serializer::MAX_JSON_DEPTH, ']');
    const auto path = dir.WriteFile("Deepest.json", deepest);
    const rapidjson::Document document = Serializer::LoadJsonFile(path.string());
    EXPECT_TRUE(document.IsArray());
    EXPECT_EQ(Serializer::ToText(document, false), deepest);
}

TEST(Serializer, OnlyRegularFilesUpToTheCapAreRead)
{
    TestSupport::TempDir dir;
    const fs::path fifo = dir.Path() / "Pipe.json";
    // Opening a pipe for reading normally blocks until a writer appears, and none does here. The
    // kind of file must be dealt with before such a wait can begin.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir.Path() / "Folder.json";
    fs::create_directory(folder);
    // Sparse: one byte past the cap costs no disk space.
    const fs::path huge = dir.WriteFile("Huge.json", "{}");
    fs::resize_file(huge, Serializer::MAX_JSON_FILE_BYTES + 1);

    // /dev/zero can be opened but never ends, so a read up to the end of the file would not
    // return. The folder and the oversized file complete the set of things that exist but must not
    // be read.
    for (const fs::path& path : {fs::path("/dev/zero"), fifo, folder, huge})
    {
        SCOPED_TRACE(path.string());
        testing::internal::CaptureStdout();
        const rapidjson::Document document = Serializer::LoadJsonFile(path.string());
        std::string header;
        std::size_t count = 7;
        // The header is read by a function of its own, so the same limits are checked on both ways
        // into a file.
        const bool headerRead = Serializer::ReadSceneFileHeader(path.string(), header, count);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(document.IsNull());
        EXPECT_FALSE(headerRead);
        EXPECT_EQ(CountLines(out), 2) << out; // one line for each read
        EXPECT_NE(out.find(path.string()), std::string::npos) << out;
    }
}

TEST(Serializer, ParseJsonReportsTheSourceAndKeepsRunning)
{
    rapidjson::Document document;
    testing::internal::CaptureStdout();
    // The third argument stands in the message where a file path would be, but without quotes.
    EXPECT_FALSE(Serializer::ParseJson(document, "{\"a\":}", "editor scene text"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(document.IsNull());
    EXPECT_EQ(out.rfind("[Serializer]: json parse error in editor scene text: ", 0), 0u) << out;

    // This form returns the document instead of filling one that the caller passes.
    const rapidjson::Document good = Serializer::ParseJson("{\"a\":[1,2]}");
    EXPECT_TRUE(good.IsObject());
}

TEST(Serializer, OpenDataFileReadsAFileAndFailsQuietlyOnAMissingOne)
{
    TestSupport::TempDir dir;
    const auto path =
        dir.WriteFile("Data/Clip.anim", "{\n  \"Animation Looping\": true,\n  \"Frame Index\": [0, 1]\n}\n");
    bool looping = false;
    int frames[2] = {-1, -1};
    // The returned pointer is a temporary that lives until the end of the whole statement, so the
    // chain may use the reader but nothing may keep a reference to it.
    Serializer::OpenDataFile(path.string())
        ->StartObject()
        .Member("Animation Looping").ReadBool(&looping)
        .Member("Frame Index").StartArray().ReadInt(&frames[0]).ReadInt(&frames[1]).EndArray()
        .EndObject();
    EXPECT_TRUE(looping);
    EXPECT_EQ(frames[1], 1);

    testing::internal::CaptureStdout();
    bool untouched = true;
    // A missing file is treated as optional data: the chain runs to its end, prints nothing and
    // keeps the preset value.
    Serializer::OpenDataFile((dir.Path() / "Missing.anim").string())
        ->StartObject()
        .Member("Animation Looping")
        .ReadBool(&untouched);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(untouched);
}

TEST(Serializer, WriteTextFileReplacesThroughATemporaryFile)
{
    TestSupport::TempDir dir;
    const fs::path path = dir.Path() / "Data" / "GameTags.json";
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(Serializer::WriteTextFile("{\"old\":1}", path.string()));
    ASSERT_TRUE(Serializer::WriteTextFile("{\"new\":2}\n", path.string()));
    EXPECT_EQ(TestSupport::TempDir::ReadFile(path), "{\"new\":2}\n");
    // The target is the only entry, so the temporary file was renamed over it and not copied.
    EXPECT_EQ(CountEntries(path.parent_path()), 1); // no temporary file left

    // Backslash separators reach the same file.
    const std::string windowsStyle = dir.Path().string() + "\\Data\\GameTags.json";
    ASSERT_TRUE(Serializer::WriteTextFile("[]", windowsStyle));
    // The new text is shorter than the old one, so this also shows that no tail of the old content
    // is left.
    EXPECT_EQ(TestSupport::TempDir::ReadFile(path), "[]");
}

TEST(Serializer, WriteTextFileFailureIsReportedAndKeepsTheOldFile)
{
    TestSupport::TempDir dir;
    // Parent is a regular file: nothing can be created there (even as root).
    const auto blocker = dir.WriteFile("NotAFolder", "x");
    testing::internal::CaptureStdout();
    // The path runs through a regular file, so the temporary file cannot be created either, and
    // the failure comes before anything is written.
    EXPECT_FALSE(Serializer::WriteTextFile("{}", (blocker / "Scene.scene").string()));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountLines(out), 1);
    EXPECT_NE(out.find("Cannot write \"" + (blocker / "Scene.scene").string() + "\""), std::string::npos) << out;
    EXPECT_EQ(TestSupport::TempDir::ReadFile(blocker), "x");

    // The target is a folder: the rename fails, the folder and its content stay, the temporary goes.
    const auto inside = dir.WriteFile("Busy/Keep.txt", "keep");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Serializer::WriteTextFile("{}", (dir.Path() / "Busy").string()));
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountLines(out), 1);
    EXPECT_EQ(TestSupport::TempDir::ReadFile(inside), "keep");
    // The two entries are NotAFolder and Busy. A temporary file left behind would make three.
    EXPECT_EQ(CountEntries(dir.Path()), 2);

    // A write cut short (file size limit) keeps the complete old file.
    const auto old = dir.WriteFile("Data/Level1.scene", "{\"old\":true}");
    // Going over the file size limit raises this signal, which ends the process by default. When
    // it is ignored, the write call returns an error that the code can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard one stays, so the old value can be restored without
    // special rights.
    rlimit small = saved;
    small.rlim_cur = 4096; // above the diagnostic line, which goes to a captured file
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStdout();
    // 100002 bytes against a limit of 4096, so the write must break off partway.
    const bool written = Serializer::WriteTextFile(std::string(100000, ' ') + "{}", old.string());
    out = testing::internal::GetCapturedStdout();
    // Restored before the first expectation, so that neither the output of a failed one nor a
    // later test runs under the small limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_EQ(CountLines(out), 1);
    EXPECT_EQ(TestSupport::TempDir::ReadFile(old), "{\"old\":true}");
    EXPECT_EQ(CountEntries(old.parent_path()), 1);
}

TEST(Serializer, GetValueByPathWalksMembers)
{
    const rapidjson::Document document =
        Serializer::ParseJson(R"({"Light Color":[0.5,0.25,1,1],"A":{"B":{"C":7}},"N":3})");
    const rapidjson::Value& withSlash = Serializer::GetValueByPath(document, "/Light Color/");
    const rapidjson::Value& withoutSlash = Serializer::GetValueByPath(document, "/Light Color");
    // Comparing addresses shows that the result refers into the document and is not a copy, so it
    // is valid only as long as the document is.
    EXPECT_EQ(&withSlash, &withoutSlash);
    EXPECT_EQ(&withSlash, rapidjson::Pointer("/Light Color").Get(document));

    EXPECT_EQ(Serializer::GetValueByPath(document, "/A/B/C").GetInt(), 7);
    EXPECT_EQ(Serializer::GetValueByPath(document, "/A/B/").FindMember("C")->value.GetInt(), 7);
    // A lone slash means the document itself here. In rapidjson's own pointer syntax it would name
    // a member with an empty key.
    EXPECT_EQ(&Serializer::GetValueByPath(document, "/"), &document);
    // A path that breaks off anywhere gives a null value instead of failing, so callers can test
    // the result without checking each level.
    EXPECT_TRUE(Serializer::GetValueByPath(document, "/A/Missing/C").IsNull());
    EXPECT_TRUE(Serializer::GetValueByPath(document, "/N/Deeper").IsNull()); // through a number
}

TEST(Serializer, ArrayToFloatCopiesOnlyWhatIsThere)
{
    const rapidjson::Document document = Serializer::ParseJson(R"({"V":[1,2.5,-3,4e2,5],"S":[1,"x",3,4]})");
    const rapidjson::Value& v = document["V"];
    float a = 0, b = 0, c = 0, d = 0;
    Serializer::ArrayToFloat4(v, a, b, c, d, 0);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.5f);
    EXPECT_EQ(c, -3.0f);
    EXPECT_EQ(d, 400.0f);
    // The last argument is the index of the first element to copy: from 2 on, the three targets
    // get -3, 400 and 5.
    Serializer::ArrayToFloat3(v, a, b, c, 2);
    EXPECT_EQ(a, -3.0f);
    EXPECT_EQ(c, 5.0f);
    Serializer::ArrayToFloat2(v, a, b, 3);
    EXPECT_EQ(a, 400.0f);
    EXPECT_EQ(b, 5.0f);

    struct Case
    {
        const rapidjson::Value* value;
        unsigned first;
    };
    // "V" has five elements, so four from index 2 would need index 5. With 4294967295 a sum of
    // index and length in 32 bits wraps round to 3 and would look valid. "S" has a string in
    // second place, and the document itself is not an array.
    const Case misses[] = {{&v, 2}, {&v, 4294967295u}, {&document["S"], 0}, {&document, 0}};
    for (const Case& miss : misses)
    {
        float w = 9, x = 9, y = 9, z = 9;
        Serializer::ArrayToFloat4(*miss.value, w, x, y, z, miss.first);
        // Four nines make 36. A partial copy would show: taking only the leading 1 of "S" would
        // give 28.
        EXPECT_EQ(w + x + y + z, 36.0f);
    }
}

TEST(Serializer, WorldHeaderRoundTripAndBadMembers)
{
    auto lock = Serializer::LockShared();
    Serializer::ResetWriter();
    Serializer::GetWriter()->WriteWorldHeader("Level1", 42);
    // Closes "Contents". GetString closes the root two lines further down.
    Serializer::GetWriter()->EndObject(true);
    Serializer::ResetDocument();
    // The writer's text goes straight into the shared document. Both belong to the same lock,
    // which is held for the whole test.
    ASSERT_TRUE(Serializer::ParseJson(*Serializer::GetDocument(), Serializer::GetWriter()->GetString()));
    std::string name;
    size_t count = 0;
    Serializer::ReadWorldHeader(*Serializer::GetDocument(), name, count);
    EXPECT_EQ(name, "Level1");
    EXPECT_EQ(count, 42u);

    struct Case
    {
        const char* text;
        const char* name;
        // Tells whether one line of output is expected. It is needed apart from the values because
        // they are kept in either case.
        bool reported;
    };
    // The two members are judged separately: "X" is taken although its count is refused.
    // 3000000000 does not fit an int and is passed over silently like a wrong type, whereas -3 is
    // an int with an impossible value and gets a line.
    const Case cases[] = {
        {R"({"Game World":"Level1"})", "Level1", false},                   // no count: kept
        {R"({"Game World":7,"Number of Entity":"3"})", "Kept", false},     // wrong types: kept
        {R"({"Game World":"X","Number of Entity":3000000000})", "X", false}, // not an int
        {R"({"Number of Entity":-3})", "Kept", true},                      // negative: kept, reported
        {"[1,2]", "Kept", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const rapidjson::Document document = Serializer::ParseJson(c.text);
        std::string keptName = "Kept";
        size_t keptCount = 5;
        testing::internal::CaptureStdout();
        Serializer::ReadWorldHeader(document, keptName, keptCount);
        const std::string out = testing::internal::GetCapturedStdout();
        // No case here has a usable count, so the preset 5 must survive in each.
        EXPECT_EQ(keptCount, 5u);
        EXPECT_EQ(keptName, c.name);
        EXPECT_EQ(CountLines(out), c.reported ? 1 : 0) << out;
    }
}
