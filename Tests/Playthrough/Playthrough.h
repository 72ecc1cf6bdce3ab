#pragma once
// Recorded playthroughs: the real program, started through RunGame on a copy of the assembled
// content, plays readable input scripts frame for frame (fixed 1/60 s frames, sound mixed
// offline one frame's samples per frame) and compares the back buffer with golden images at
// checkpoint frames.
//
// A plan (JSON) lists the scene visits of a chapter in order:
//   {"Chapter": "SplashToMenu", "Seed": 1, "Visits": [
//      {"Scene": 1, "Limit": 700, "Checkpoints": [{"Frame": 120, "Name": "FirstLogo"}]},
//      {"Scene": 0, "Limit": 3600},
//      {"Scene": 2, "Script": "SplashToMenu-MainMenu.keys", "Limit": 2400, "Ends": "quit",
//       "Checkpoints": [...]}]}
// "Runs" (default 2) is how often the test runs the chapter: twice checks that both runs agree,
// once keeps a long chapter inside its timeout.
// A checkpoint may also check world 0 at its frame: "Still": "<entity>" logs that entity's position,
// which must equal its position at the visit's previous checkpoint naming it; "Paused": ["BGM",
// "SFX", "NARRATION"] names sound groups that must be paused.
// "Overlays": [12] lists overlay scenes that must have been on top of the visit's scene (while it
// loads or later) by the time the scene is left.
// A visit starts once its scene is current, world 0 updates and no loading overlay is on top;
// its frames count from there. It ends when the scene changes ("Ends": "change", the default)
// or, for the last visit only, when the game requests the quit ("Ends": "quit").
//
// A script holds one key change per line, "<frame> <key> down|up" ("#" starts a comment),
// frames counted from the visit's start; keys are named (Space, Esc, Enter, Up, Down, Left,
// Right, Tab, Shift, Ctrl, Alt) or single letters and digits.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Playthrough
{
    constexpr int FRAMES_PER_SECOND = 60;

    struct Checkpoint
    {
        int frame = 0;
        std::string name;
        std::string still;                // entity of world 0 that must not have moved; empty: none
        std::vector<std::int32_t> paused; // sound groups that must be paused
    };

    struct Visit
    {
        std::int32_t scene = 0;
        std::filesystem::path script; // empty: no input
        std::vector<Checkpoint> checkpoints;
        int limit = 0;
        bool endsWithQuit = false;
        std::vector<std::int32_t> overlays; // overlay scenes that must have been on top of the scene
    };

    struct Plan
    {
        std::string chapter;
        std::uint32_t seed = 1;
        std::vector<Visit> visits;
    };

    // Reads a plan; scripts are named relative to the plan's folder. False with why.
    bool ReadPlan(const std::filesystem::path& path, Plan& plan, std::string& why);

    struct KeyChange
    {
        int frame = 0;
        std::uint8_t key = 0; // virtual-key code
        bool down = false;
        int line = 0;
    };

    // Reads a script, in frame order. The same key changing again less than two frames later
    // is refused: the player may apply both in one frame. False with why, naming the line.
    bool ReadScript(const std::filesystem::path& path, std::vector<KeyChange>& changes, std::string& why);

    // Feeds the changes through the keyboard receiver into the recorder on a fake clock of its
    // own (installed while it runs), frame f at f/60 s, and writes "<name>.recording" into the
    // recordings folder of the asset root the resource index resolves to. Creates and destroys
    // the input devices itself.
    bool WriteRecording(const std::string& name, const std::vector<KeyChange>& changes, std::string& why);

    struct Image
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgb; // rows from the top
    };

    // Each output pixel is the mean of a factor x factor block; a partial edge block is dropped.
    Image BoxReduce(const Image& image, int factor);

    struct Difference
    {
        std::size_t beyond = 0; // pixels with a channel off by more than the tolerance
        std::size_t pixels = 0;
        int largest = 0;
    };
    // Images of one size.
    Difference Compare(const Image& a, const Image& b, int tolerance);
    // Red where a pixel is beyond the tolerance, the golden darkened elsewhere.
    Image DifferenceImage(const Image& frame, const Image& golden, int tolerance);

    constexpr int GOLDEN_REDUCTION = 4;
    constexpr int GOLDEN_TOLERANCE = 6;
    constexpr double GOLDEN_SHARE = 0.005;
    // At most GOLDEN_SHARE of the pixels beyond the tolerance.
    bool WithinShare(const Difference& difference);

    bool ReadPng(const std::filesystem::path& path, Image& image);
    // Written under a temporary name, then renamed.
    bool WritePng(const std::filesystem::path& path, const Image& image);

    struct Options
    {
        std::filesystem::path plan;
        std::int32_t from = 1;           // Common Scenes index the plan starts in
        std::filesystem::path goldenDir; // reduced golden images, "<Chapter>-<Name>.png"
        std::filesystem::path outputDir; // log, screenshots and the images of a failure
    };

    struct Result
    {
        bool passed = false;
        std::string failure; // why it did not pass
        int exitCode = -1;   // RunGame's, -1 when it did not run
        std::vector<std::string> log;
        std::uint64_t frames = 0;
        double wallSeconds = 0.0;
    };

    // Runs the chapter on a fresh copy of the assembled content. With BREVITANE_UPDATE_GOLDEN=1
    // the checkpoint frames are written as the golden images instead of being compared.
    Result Run(const Options& options);
}
