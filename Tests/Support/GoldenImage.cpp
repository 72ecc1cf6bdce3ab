/*
 * Reduces the current OpenGL read buffer to a grid of samples and judges that small image against
 * a stored PNG. MatchesGolden samples first, then either writes the samples as the new golden
 * image or loads the stored one, checks its size and counts the samples that differ. The whole
 * frame is read again and saved only when too many differ. A GL context must be current, with the
 * frame still in the read buffer.
 */
#include "Support/GoldenImage.h"

#include "Support/GameWindowFixture.h"

#include <GL/glew.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace TestSupport
{
    namespace
    {
        // Samples of the read buffer on the grid, RGBA, rows from the top.
        std::vector<std::uint8_t> SampleFrame(int width, int height, int grid, int& gw, int& gh)
        {
            std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
            gw = width / grid;
            gh = height / grid;
            std::vector<std::uint8_t> samples(static_cast<std::size_t>(gw) * gh * 4);
            // glReadPixels delivers the bottom row first, so sample row 0 goes to the last output
            // row, gh - 1. Each sample is a single pixel, not an average of its cell.
            for (int y = 0; y < gh; ++y)
                for (int x = 0; x < gw; ++x)
                    for (int c = 0; c < 4; ++c)
                        samples[(static_cast<std::size_t>(gh - 1 - y) * gw + x) * 4 + c] =
                            frame[(static_cast<std::size_t>(y * grid) * width + x * grid) * 4 + c];
            return samples;
        }
    }

    ::testing::AssertionResult MatchesGolden(const std::string& goldenPath, const std::string& frameName, int width,
                                             int height, bool& skipped, const GoldenCheck& check)
    {
        skipped = false;
        int gw = 0;
        int gh = 0;
        const std::vector<std::uint8_t> got = SampleFrame(width, height, check.grid, gw, gh);
        const char* update = std::getenv("BREVITANE_UPDATE_GOLDEN");
        if (update != nullptr && std::string(update) == "1")
        {
            skipped = true;
            if (!stbi_write_png(goldenPath.c_str(), gw, gh, 4, got.data(), gw * 4))
                return ::testing::AssertionFailure() << "cannot write " << goldenPath;
            return ::testing::AssertionSuccess() << "golden image written to " << goldenPath;
        }
        int w = 0;
        int h = 0;
        int channels = 0;
        // Asking for 4 channels gives RGBA whatever the file holds, matching the layout of the
        // samples.
        stbi_uc* golden = stbi_load(goldenPath.c_str(), &w, &h, &channels, 4);
        if (golden == nullptr)
            return ::testing::AssertionFailure() << "no golden image at " << goldenPath;
        const std::vector<std::uint8_t> expected(golden, golden + static_cast<std::size_t>(w) * h * 4);
        stbi_image_free(golden);
        // The loop below indexes both buffers alike, so the sizes must agree first.
        if (w != gw || h != gh)
            return ::testing::AssertionFailure() << "the golden image is " << w << " x " << h << ", the frame " << gw
                                                 << " x " << gh;
        std::size_t differing = 0;
        // Alpha is not compared. The break counts a sample once, however many of its channels are
        // off.
        for (std::size_t i = 0; i < got.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(got[i + c]) - int(expected[i + c])) > check.tolerance)
                {
                    ++differing;
                    break;
                }
        const std::size_t samples = got.size() / 4;
        // At 1280 x 720 and a grid of 8 there are 160 x 90 = 14400 samples, so a share of 0.005
        // lets 72 differ.
        if (static_cast<double>(differing) <= check.share * static_cast<double>(samples))
            return ::testing::AssertionSuccess();
        const std::string saved = SaveReadBuffer(frameName, width, height);
        return ::testing::AssertionFailure() << differing << " of " << samples
                                             << " samples differ from the golden image; frame saved to " << saved;
    }
}
