/*
 * Checks how the window size and audio volumes are read from a JSON file into a GameConfig that
 * starts with its defaults. A table of file texts drives most of it: each text is written to a
 * fresh folder and loaded, then the four fields and the printed output are compared with the row.
 * Bad input must neither throw nor assert; it leaves defaults in place and prints one line naming
 * the file and the problem. The last test loads through the real relative path, which depends on
 * the process's working directory.
 */
#include "WinFramework/GameConfig.h"
#include "Support/AssertionWatch.h"
#include "Support/OutputLines.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using TestSupport::CountLines;

namespace
{
    // One row of the table: the file text, the settings expected after loading it and the message
    // expected on stdout.
    struct ConfigCase
    {
        // Shown by SCOPED_TRACE, so a failure tells which row it came from.
        const char* name;
        std::optional<std::string> text; // no value: no file
        GameConfig expected;
        // Text that the one diagnostic line must hold; null when nothing may be printed.
        const char* line;
    };

    // Serves as the expected result of rows where nothing is taken from the file. The first test
    // pins its numbers, so a changed default shows up there by name.
    constexpr GameConfig DEFAULTS{};

    // Arguments follow the field order of GameConfig: width, height, effects volume, music volume.
    GameConfig Config(uint32_t width, uint32_t height, uint32_t fx, uint32_t bgm)
    {
        return GameConfig{width, height, fx, bgm};
    }
}

TEST(GameConfig, DefaultsAndConfigPath)
{
    EXPECT_EQ(DEFAULTS.windowWidth, 1280u);
    EXPECT_EQ(DEFAULTS.windowHeight, 720u);
    EXPECT_EQ(DEFAULTS.audioFxVolume, 100u);
    EXPECT_EQ(DEFAULTS.audioBgmVolume, 100u);
    // The doubled slash is part of the constant and is compared as it stands; file systems treat
    // it as one separator.
    EXPECT_STREQ(GAME_CONFIG_PATH, "../../Assets//Data/GameConfig.json");
}

TEST(GameConfig, FilesKeepDefaultsForWhatIsBadAndSayWhere)
{
    // Keys are read in the order width, height, effects, music, whatever their order in the file.
    // A value of the wrong type or outside 32 unsigned bits ends the reading: with width 1600 and
    // height 900.0 the result is 1600, 720, 100, 100. A size outside 1 to 2147483647 loses only
    // its own field: width 0 with height 900 gives 1280, 900 and both volumes are still read.
    // Volumes have no such limit, so 4294967295 is accepted.
    const ConfigCase cases[] = {
        // What a well-formed file may hold.
        {"no file", std::nullopt, DEFAULTS, nullptr},
        {"all four",
         R"({"Window Width":1920,"Window Height":1080,"Audio Fx Volume":30,"Audio Bgm Volume":0})",
         Config(1920, 1080, 30, 0), nullptr},
        {"other key order",
         R"({"Audio Bgm Volume":40,"Audio Fx Volume":30,"Window Height":900,"Window Width":1600})",
         Config(1600, 900, 30, 40), nullptr},
        {"extra keys",
         R"({"Title":"x","Window Width":1600,"Nested":{"Window Height":1},"Window Height":900,)"
         R"("Audio Fx Volume":30,"Audio Bgm Volume":40,"Fullscreen":true})",
         Config(1600, 900, 30, 40), nullptr},
        // The first missing or unreadable key stops the reading there.
        {"height without width", R"({"Window Height":1080})", DEFAULTS, "\"Window Width\" is missing"},
        {"height 900.0", R"({"Window Width":1600,"Window Height":900.0})", Config(1600, 720, 100, 100),
         "\"Window Height\""},
        {"volumes missing", R"({"Window Width":1600,"Window Height":900})", Config(1600, 900, 100, 100),
         "\"Audio Fx Volume\" is missing"},
        {"width -1", R"({"Window Width":-1,"Window Height":900,"Audio Fx Volume":3,"Audio Bgm Volume":4})",
         DEFAULTS, "\"Window Width\""},
        {"width as text", R"({"Window Width":"1600","Window Height":900})", DEFAULTS, "\"1600\""},
        {"fx volume true", R"({"Window Width":800,"Window Height":600,"Audio Fx Volume":true})",
         Config(800, 600, 100, 100), "\"Audio Fx Volume\""},
        {"bgm volume -5",
         R"({"Window Width":800,"Window Height":600,"Audio Fx Volume":5,"Audio Bgm Volume":-5})",
         Config(800, 600, 5, 100), "\"Audio Bgm Volume\""},
        {"width 4294967296", R"({"Window Width":4294967296,"Window Height":900})", DEFAULTS,
         "\"Window Width\""},
        {"width 1e30", R"({"Window Width":1e30,"Window Height":900})", DEFAULTS, "\"Window Width\""},
        {"width array", R"({"Window Width":[1600],"Window Height":900})", DEFAULTS, "\"Window Width\""},
        {"root is an array", "[1600,900,30,40]", DEFAULTS, "does not hold a JSON object"},
        // Sizes that read fine but cannot size the window: that field alone keeps its value.
        {"width 0", R"({"Window Width":0,"Window Height":900,"Audio Fx Volume":3,"Audio Bgm Volume":4})",
         Config(1280, 900, 3, 4), "\"Window Width\" 0"},
        {"height 3000000000",
         R"({"Window Width":1600,"Window Height":3000000000,"Audio Fx Volume":3,"Audio Bgm Volume":4})",
         Config(1600, 720, 3, 4), "\"Window Height\" 3000000000"},
        {"height 2147483648",
         R"({"Window Width":1600,"Window Height":2147483648,"Audio Fx Volume":3,"Audio Bgm Volume":4})",
         Config(1600, 720, 3, 4),
         "\"Window Height\" 2147483648"},
        {"largest int", R"({"Window Width":2147483647,"Window Height":1,"Audio Fx Volume":4294967295,)"
                        R"("Audio Bgm Volume":0})",
         Config(2147483647, 1, 4294967295u, 0), nullptr},
        // Text that is not JSON.
        {"not json", "Window Width = 1600", DEFAULTS, "json parse error"},
        {"truncated", R"({"Window Width":1600,"Window He)", DEFAULTS, "json parse error"},
        {"empty file", "", DEFAULTS, "json parse error"},
        {"number too big", R"({"Window Width":1e400})", DEFAULTS, "json parse error"},
        {"deep nesting", std::string(100000, '['), DEFAULTS, "json parse error"},
    };

    for (const ConfigCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so the "no file" row cannot find a file written by an earlier
        // one.
        TestSupport::TempDir dir;
        const std::filesystem::path path = dir.Path() / "Data" / "GameConfig.json";
        // No value writes nothing, while an empty string writes an empty file; the first is silent
        // and the second is a parse error.
        if (c.text)
            dir.WriteFile("Data/GameConfig.json", *c.text);

        TestSupport::AssertionWatch watch;
        // Starts from the defaults, which is why fields the loader leaves alone compare equal to
        // them.
        GameConfig config;
        // Captures around the load alone, so the output checked below holds nothing else.
        testing::internal::CaptureStdout();
        EXPECT_NO_THROW(LoadGameConfig(config, path.string()));
        const std::string out = testing::internal::GetCapturedStdout();

        EXPECT_EQ(config.windowWidth, c.expected.windowWidth);
        EXPECT_EQ(config.windowHeight, c.expected.windowHeight);
        EXPECT_EQ(config.audioFxVolume, c.expected.audioFxVolume);
        EXPECT_EQ(config.audioBgmVolume, c.expected.audioBgmVolume);
        // Bad settings are reported in print only, never as an assertion.
        EXPECT_EQ(watch.Fired(), 0u);
        if (c.line == nullptr)
        {
            // A good file and a missing file must both load without a word.
            EXPECT_EQ(out, "");
            continue;
        }
        // One line even when several keys are bad or missing, as in the row with only a height.
        EXPECT_EQ(CountLines(out), 1) << out;
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        // The path must appear in quotes exactly as it was passed in.
        EXPECT_NE(out.find("\"" + path.string() + "\""), std::string::npos) << out;
    }
}

TEST(GameConfig, ReadsThroughTheRelativeConfigPath)
{
    TestSupport::TempDir dir;
    dir.WriteFile("Assets/Data/GameConfig.json",
                  R"({"Window Width":1600,"Window Height":900,"Audio Fx Volume":70,"Audio Bgm Volume":60})");
    // Two levels below the temporary folder, so that "../../Assets//Data" leads from here to the
    // Assets folder written above.
    const std::filesystem::path work = dir.Path() / "Build" / "Work";
    // The folder has to exist before it can become the working directory.
    std::filesystem::create_directories(work);
    // The working directory belongs to the whole process, so it is kept here and put back straight
    // after the load. That also has to happen before the temporary folder is cleaned up, as
    // Windows will not remove a directory in use as the current one.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(work);
    GameConfig config;
    LoadGameConfig(config, GAME_CONFIG_PATH);
    std::filesystem::current_path(previous);
    // All four values differ from the defaults, so a load that missed the file could not pass.
    EXPECT_EQ(config.windowWidth, 1600u);
    EXPECT_EQ(config.windowHeight, 900u);
    EXPECT_EQ(config.audioFxVolume, 70u);
    EXPECT_EQ(config.audioBgmVolume, 60u);
}
