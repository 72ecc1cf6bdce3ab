#pragma once
// Golden-image checks of the current read buffer: the frame is sampled every grid pixels and
// compared with a PNG below Tests/; a failing frame is saved for inspection. With
// BREVITANE_UPDATE_GOLDEN=1 the sampled frame is written as the golden image instead.

#include <gtest/gtest.h>

#include <string>

namespace TestSupport
{
    struct GoldenCheck
    {
        int grid = 8;           // screen pixels between samples
        int tolerance = 12;     // per colour channel, 0 to 255
        double share = 0.005;   // of the samples that may differ (glyph edges round differently)
    };

    // frameName names the saved frame of a failing run. skipped is set when the golden image
    // was (re)written rather than compared.
    ::testing::AssertionResult MatchesGolden(const std::string& goldenPath, const std::string& frameName, int width,
                                             int height, bool& skipped, const GoldenCheck& check = {});
}
