// How a recorded playthrough fails: each failing plan ends the run with a message that says
// where, and a changed look keeps its three images.

#include "Playthrough/Playthrough.h"
#include "Support/GameCopy.h"
#include "Support/GameWindowFixture.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using namespace Playthrough;

namespace
{
    struct FailureCase
    {
        const char* name;
        const char* plan;
        const char* script; // written as "Case.keys" beside the plan when set
        // Before the run, with the folders of the case (golden, output).
        std::function<void(const Options&)> prepare;
        const char* message;
        std::vector<const char*> kept; // files the failure leaves in the output folder
        bool programRan;
    };

    const char* const SPLASH_CHECKPOINT_PLAN =
        R"({"Chapter": "Look", "Visits": [{"Scene": 1, "Limit": 8, "Ends": "change",
            "Checkpoints": [{"Frame": 4, "Name": "Splash"}]}]})";

    // Writes the golden image of the case's checkpoint from a run of its own, then turns its
    // colours around.
    void InvertedGolden(const Options& options)
    {
        setenv("BREVITANE_UPDATE_GOLDEN", "1", 1);
        const Result written = Playthrough::Run(options);
        unsetenv("BREVITANE_UPDATE_GOLDEN");
        const fs::path golden = options.goldenDir / "Look-Splash.png";
        Image image;
        ASSERT_TRUE(ReadPng(golden, image)) << written.failure;
        for (std::uint8_t& value : image.rgb)
            value = static_cast<std::uint8_t>(255 - value);
        ASSERT_TRUE(WritePng(golden, image));
    }
}

TEST(PlaythroughFailures, EachFailingPlanEndsTheRunWithAClearMessage)
{
    ASSERT_TRUE(TestSupport::RequireDisplay());
    ASSERT_FALSE(TestSupport::GameCopy::BuiltGameRoot().empty()) << "The content tree was not built.";
    const FailureCase cases[] = {
        {"a script cut short",
         R"({"Chapter": "Short", "Visits": [{"Scene": 1, "Limit": 30}, {"Scene": 0, "Limit": 600}]})", nullptr, {},
         "the frame limit 30 of visit 0 was reached in scene 1 at visit frame 30", {}, true},
        // The frame reached the golden check, and a golden of other colours refuses it.
        {"a changed look", SPLASH_CHECKPOINT_PLAN, nullptr, InvertedGolden,
         "checkpoint Splash does not match its golden image",
         {"Look-Splash-frame.png", "Look-Splash-golden.png", "Look-Splash-difference.png"}, true},
        {"a press and release one frame apart",
         R"({"Chapter": "Quick", "Visits": [{"Scene": 1, "Limit": 60, "Script": "Case.keys"}]})",
         "10 Space down\n11 Space up\n", {}, "refused: Case.keys line 2: Space changes 1 frame(s) after line 1", {},
         false},
        {"a checkpoint in the loading screen",
         R"({"Chapter": "Loading", "Visits": [{"Scene": 1, "Limit": 600},
             {"Scene": 0, "Limit": 600, "Checkpoints": [{"Frame": 3, "Name": "Progress"}]}]})",
         nullptr, {}, "visit 1: a checkpoint in the loading screen (scene 0) is refused", {}, false},
        // The world checks of a checkpoint come before its screenshot.
        {"a sound group that plays",
         R"({"Chapter": "Sound", "Visits": [{"Scene": 1, "Limit": 8,
             "Checkpoints": [{"Frame": 4, "Name": "Splash", "Paused": ["SFX", "BGM"]}]}]})",
         nullptr, {}, "checkpoint Splash: the SFX group is not paused", {}, true},
        {"an entity to stand still that is not there",
         R"({"Chapter": "Still", "Visits": [{"Scene": 1, "Limit": 8,
             "Checkpoints": [{"Frame": 4, "Name": "Splash", "Still": "Nobody"}]}]})",
         nullptr, {}, "checkpoint Splash: world 0 has no entity \"Nobody\" with a transform", {}, true},
        {"an overlay that never came",
         R"({"Chapter": "Overlay", "Visits": [{"Scene": 1, "Limit": 600, "Overlays": [12]},
             {"Scene": 0, "Limit": 600}]})",
         nullptr, {}, "overlay 12 was never on top of scene 1 in visit 0", {}, true},
        {"a sound group of another name",
         R"({"Chapter": "Group", "Visits": [{"Scene": 1, "Limit": 8,
             "Checkpoints": [{"Frame": 4, "Name": "Splash", "Paused": ["MUSIC"]}]}]})",
         nullptr, {}, "names a sound group other than SFX, BGM, NARRATION and SFX_PAUSE", {}, false},
    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        Options options;
        options.plan = dir.Path() / "Case.json";
        options.from = 1;
        options.goldenDir = dir.Path() / "Golden";
        options.outputDir = dir.Path() / "Output";
        std::ofstream(options.plan) << c.plan;
        if (c.script != nullptr)
            std::ofstream(dir.Path() / "Case.keys") << c.script;
        fs::create_directories(options.goldenDir);
        if (c.prepare)
            c.prepare(options);

        const Result result = Playthrough::Run(options);
        EXPECT_FALSE(result.passed);
        EXPECT_NE(result.failure.find(c.message), std::string::npos) << result.failure;
        EXPECT_EQ(result.exitCode != -1, c.programRan) << "exit code " << result.exitCode;
        for (const char* file : c.kept)
            EXPECT_TRUE(fs::exists(options.outputDir / file)) << file;
    }
}
