// The playthrough runner: plays one chapter's plan through the game's own entry.
//   PlaythroughRunner --playthrough <plan> --from <Common Scenes index> [--golden <folder>] [--output <folder>]

#include "Playthrough/Playthrough.h"

#include <cstdio>
#include <cstring>
#include <string>

// Turns command line options into Playthrough::Options, runs the plan once through
// Playthrough::Run and prints its log and timing. The exit status is 0 for a pass, 1 for a failed
// playthrough and 2 for a command line it refuses before running.
int main(int argc, char** argv)
{
    Playthrough::Options options;
    options.goldenDir = std::string(TESTS_SOURCE_DIR) + "Playthrough/Golden";
    bool haveFrom = false;
    // Options are read as name and value pairs. A last argument without a partner is not read
    // here; the parity check after the loop refuses it.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--playthrough")
            options.plan = value;
        else if (name == "--from")
        {
            try
            {
                options.from = std::stoi(value);
                haveFrom = true;
            }
            catch (const std::exception&)
            {
                // std::stoi throws for text without a number and for values out of range; both end
                // in the usage message.
                haveFrom = false;
            }
        }
        else if (name == "--golden")
            options.goldenDir = value;
        else if (name == "--output")
            options.outputDir = value;
        else
        {
            std::fprintf(stderr, "Playthrough: unknown option %s\n", name.c_str());
            return 2;
        }
    }
    // The program name plus whole pairs makes argc odd, for example 5 for two options, so an even
    // argc means a missing value.
    if (options.plan.empty() || !haveFrom || argc % 2 == 0)
    {
        std::fprintf(stderr, "usage: %s --playthrough <plan> --from <Common Scenes index> [--golden <folder>] "
                             "[--output <folder>]\n",
                     argv[0]);
        return 2;
    }
    // Set after the loop because it needs the plan's stem, whatever the order of the options.
    if (options.outputDir.empty())
        options.outputDir = std::string(BREVITANE_TEST_OUTPUT_DIR) + "/Playthrough/" + options.plan.stem().string();

    const Playthrough::Result result = Playthrough::Run(options);
    std::printf("Playthrough %s: checkpoint log\n", options.plan.stem().string().c_str());
    for (const std::string& line : result.log)
        std::printf("  %s\n", line.c_str());
    // A run that ended before it measured time has 0 seconds, which must not be divided by.
    const double fps = result.wallSeconds > 0.0 ? static_cast<double>(result.frames) / result.wallSeconds : 0.0;
    std::printf("Playthrough %s: %llu frames in %.1f s wall time, %.1f frames per second, exit code %d\n",
                options.plan.stem().string().c_str(), static_cast<unsigned long long>(result.frames),
                result.wallSeconds, fps, result.exitCode);
    if (!result.passed)
    {
        std::printf("Playthrough %s FAILED: %s\n", options.plan.stem().string().c_str(), result.failure.c_str());
        return 1;
    }
    std::printf("Playthrough %s passed\n", options.plan.stem().string().c_str());
    return 0;
}
