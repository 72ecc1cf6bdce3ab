// Textures made from PNG, JPEG and DDS files written by the tests, read back from the GL
// texture; bad files give a diagnostic and texture 0.

#include "Platform/WGL.h"
#include "Renderer/Texture.h"
#include "WinFramework/GLContextGlobals.h"

#include "Support/AssertionWatch.h"
#include "Support/GameWindowFixture.h"
#include "Support/HostileFiles.h"
#include "Support/ImageFixtures.h"
#include "Support/OutputLines.h"
#include "Support/TempDir.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <thread>

using TestSupport::DdsLevelColour;

namespace
{
    // Writes small image files into a temporary directory, builds Texture objects from them and
    // reads back what GL holds: sizes, formats, parameters and the texels of a mip level. A failed
    // load shows as texture 0 together with a message on stdout, which the tests capture around
    // the constructor. ReadLevel and Parameter bind the texture they are given, so they can be
    // called in either order but leave that binding behind. The last tests cover ownership and
    // threads; they detach the GL context themselves and must make it current again before
    // touching GL.
    class TextureGlTest : public TestSupport::GameWindowFixture
    {
    protected:
        std::string PathOf(const std::string& file) const { return (_dir.Path() / file).string(); }

        // Level `level` of a texture as RGBA bytes, rows bottom first.
        static std::vector<std::uint8_t> ReadLevel(const Texture& texture, int level)
        {
            glBindTexture(GL_TEXTURE_2D, texture.GetID());
            GLint w = 0, h = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
            // The cast comes first so that the product is computed in size_t. A level that was
            // never uploaded has width and height 0 and gives an empty vector, which AllTexels
            // rejects.
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
            // Rows are packed without padding, to match the w * h * 4 bytes allocated. An
            // alignment of 8 would pad rows of odd width and write past the end.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            return pixels;
        }

        static GLint Parameter(const Texture& texture, GLenum name)
        {
            glBindTexture(GL_TEXTURE_2D, texture.GetID());
            // Starts at -1, so a query that writes nothing is not taken for a real value of 0.
            GLint value = -1;
            glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
            return value;
        }

        TestSupport::TempDir _dir;
    };

    ::testing::AssertionResult AllTexels(const std::vector<std::uint8_t>& pixels, DdsLevelColour c, int tolerance)
    {
        // Without this check the loop would not run for a missing level and the comparison would
        // pass.
        if (pixels.empty())
            return ::testing::AssertionFailure() << "no texels";
        for (std::size_t i = 0; i < pixels.size(); i += 4)
        {
            const int expected[4] = {c.r, c.g, c.b, c.a};
            for (int k = 0; k < 4; ++k)
                if (std::abs(pixels[i + k] - expected[k]) > tolerance)
                    return ::testing::AssertionFailure()
                           << "texel " << i / 4 << " channel " << k << " is " << int(pixels[i + k]) << ", expected "
                           << expected[k];
        }
        return ::testing::AssertionSuccess();
    }
}

TEST_F(TextureGlTest, ThreeChannelPngOfOddWidthLoadsFlippedWithoutRowSkew)
{
    // A row is 5 * 3 = 15 bytes, which is not a multiple of 4. An upload with GL's default unpack
    // alignment would expect 16 and slip one byte further on each row.
    const int w = 5, h = 3;
    std::vector<std::uint8_t> rgb;
    // Red depends only on the column and green only on the row, so a skewed row and a missing flip
    // fail in different channels. The largest values are 200, which fit in a byte.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>(x * 50), static_cast<std::uint8_t>(y * 100), 7});
    TestSupport::WritePng(PathOf("odd.png"), w, h, 3, rgb);

    const Texture texture(PathOf("odd.png"), "odd", GL_NEAREST, GL_REPEAT, false);
    ASSERT_NE(texture.GetID(), 0u);
    EXPECT_EQ(texture.GetWidth(), w);
    EXPECT_EQ(texture.GetHeight(), h);
    EXPECT_EQ(texture.GetInternalFormat(), static_cast<std::uint32_t>(GL_RGB8));
    EXPECT_EQ(texture.GetDataFormat(), static_cast<std::uint32_t>(GL_RGB));
    EXPECT_FALSE(texture.IsDDS());
    const auto pixels = ReadLevel(texture, 0);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w * h * 4));
    for (int row = 0; row < h; ++row) // GL row 0 is the file's bottom row
        for (int x = 0; x < w; ++x)
        {
            // For x = 2 in GL row 0 this is byte 8: red must be 100 and green (3 - 1 - 0) * 100 =
            // 200, the value of the file's last row.
            const std::size_t at = (static_cast<std::size_t>(row) * w + x) * 4;
            EXPECT_EQ(pixels[at + 0], x * 50) << x << "," << row;
            EXPECT_EQ(pixels[at + 1], (h - 1 - row) * 100) << x << "," << row;
            EXPECT_EQ(pixels[at + 2], 7);
            // The texture stores no alpha, and GL returns a missing alpha as 1.0.
            EXPECT_EQ(pixels[at + 3], 255);
        }
    EXPECT_EQ(Parameter(texture, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(Parameter(texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
}

TEST_F(TextureGlTest, RgbaPngAndJpegSampleToTheirColours)
{
    TestSupport::WritePng(PathOf("a.png"), 4, 4, 4, TestSupport::SolidPixels(4, 4, {10, 200, 30, 128}));
    TestSupport::WriteJpeg(PathOf("b.jpg"), 16, 16, TestSupport::SolidPixels(16, 16, {200, 40, 90}));

    const Texture png(PathOf("a.png"), "a", GL_LINEAR, GL_CLAMP_TO_BORDER, false);
    EXPECT_EQ(png.GetInternalFormat(), static_cast<std::uint32_t>(GL_RGBA8));
    EXPECT_TRUE(AllTexels(ReadLevel(png, 0), {10, 200, 30, 128}, 0));
    const Texture jpeg(PathOf("b.jpg"), "b", GL_LINEAR, GL_REPEAT, false);
    EXPECT_EQ(jpeg.GetInternalFormat(), static_cast<std::uint32_t>(GL_RGB8));
    // JPEG is lossy, so a small difference is allowed here, while the PNG above must match
    // exactly.
    EXPECT_TRUE(AllTexels(ReadLevel(jpeg, 0), {200, 40, 90, 255}, 4));
}

TEST_F(TextureGlTest, DdsMipChainsUploadEveryLevelAsStored)
{
    // One colour per level, so a level uploaded to the wrong place is noticed. Channels of 0 and
    // 255 survive the 5 and 6 bit storage of DXT colours unchanged, which allows a tolerance of 0
    // below.
    const std::vector<DdsLevelColour> colours = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                                 {255, 255, 255, 255}};
    struct Case
    {
        const char* fourCC;
        std::uint8_t alpha;
    };
    for (const Case& c : {Case{"DXT1", 255}, Case{"DXT5", 51}})
    {
        SCOPED_TRACE(c.fourCC);
        std::vector<DdsLevelColour> levels = colours;
        for (auto& level : levels)
            level.a = c.alpha;
        TestSupport::WriteDds(PathOf("chain.dds"), c.fourCC, 8, 8, 4, levels);
        const Texture texture(PathOf("chain.dds"), "chain", GL_NEAREST, GL_REPEAT, true);
        ASSERT_NE(texture.GetID(), 0u);
        EXPECT_TRUE(texture.IsDDS());
        EXPECT_EQ(texture.GetWidth(), 8);
        // The sides go 8, 4, 2, 1, so four levels end at index 3.
        EXPECT_EQ(Parameter(texture, GL_TEXTURE_MAX_LEVEL), 3);
        // GL_NEAREST was asked for, but a DDS chain is still expected to minify with mipmaps.
        EXPECT_EQ(Parameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        for (int level = 0; level < 4; ++level)
        {
            SCOPED_TRACE(level);
            EXPECT_TRUE(AllTexels(ReadLevel(texture, level), levels[level], 0));
        }
    }
}

TEST_F(TextureGlTest, DdsLevelsStopAtAZeroSideOrTheEndOfTheData)
{
    // 256 x 64 with a count of 9: levels down to 4 x 1, the next would be 0 high.
    std::vector<DdsLevelColour> nine(9, DdsLevelColour{0, 255, 0, 255});
    TestSupport::WriteDds(PathOf("wide.dds"), "DXT1", 256, 64, 9, nine);
    const Texture wide(PathOf("wide.dds"), "wide", GL_NEAREST, GL_REPEAT, true);
    // The levels are 256 x 64, 128 x 32, 64 x 16, 32 x 8, 16 x 4, 8 x 2 and 4 x 1, so the last
    // index is 6 although the header says 9.
    EXPECT_EQ(Parameter(wide, GL_TEXTURE_MAX_LEVEL), 6);

    // Data cut inside level 2: only levels 0 and 1 are uploaded.
    TestSupport::WriteDds(PathOf("cut.dds"), "DXT5", 16, 16, 5, std::vector<DdsLevelColour>(5));
    auto bytes = TestSupport::ReadBytes(PathOf("cut.dds"));
    // Header 128, level 0 with 16 blocks of 16 bytes = 256, level 1 with 4 blocks = 64, then 5
    // bytes: 453 in all. Level 2 is 4 x 4 and needs 16 bytes, so it is incomplete.
    bytes.resize(128 + TestSupport::DdsLevelSize(16, 16, 16) + TestSupport::DdsLevelSize(8, 8, 16) + 5);
    TestSupport::WriteBytes(PathOf("cut.dds"), bytes);
    const Texture cut(PathOf("cut.dds"), "cut", GL_NEAREST, GL_REPEAT, true);
    ASSERT_NE(cut.GetID(), 0u);
    EXPECT_EQ(Parameter(cut, GL_TEXTURE_MAX_LEVEL), 1);

    // A mip count of 0 is read as one level.
    TestSupport::WriteDds(PathOf("zero.dds"), "DXT1", 6, 6, 0, {DdsLevelColour{255, 0, 0, 255}});
    const Texture zero(PathOf("zero.dds"), "zero", GL_NEAREST, GL_REPEAT, true);
    ASSERT_NE(zero.GetID(), 0u);
    EXPECT_EQ(Parameter(zero, GL_TEXTURE_MAX_LEVEL), 0);
    EXPECT_TRUE(AllTexels(ReadLevel(zero, 0), {255, 0, 0, 255}, 0));
    // A side of 6 takes two 4-texel blocks, so the level has 4 blocks of 8 bytes.
    EXPECT_EQ(TestSupport::DdsLevelSize(6, 6, 8), 32u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureGlTest, BadFilesGiveADiagnosticAndTextureZero)
{
    TestSupport::WriteBytes(PathOf("short.dds"), {'D', 'D', 'S', ' ', 1, 2, 3});
    TestSupport::WriteDds(PathOf("dxt2.dds"), "DXT2", 4, 4, 1, {DdsLevelColour{}});
    TestSupport::WriteDds(PathOf("magic.dds"), "DXT1", 4, 4, 1, {DdsLevelColour{}});
    auto magic = TestSupport::ReadBytes(PathOf("magic.dds"));
    // Only the last byte of the magic changes, so the rest of the file stays valid and the refusal
    // can come from nothing else.
    magic[3] = 'X';
    TestSupport::WriteBytes(PathOf("magic.dds"), magic);
    TestSupport::WriteDds(PathOf("nodata.dds"), "DXT1", 4, 4, 1, {});
    TestSupport::WritePng(PathOf("full.png"), 8, 8, 4, TestSupport::SolidPixels(8, 8, {1, 2, 3, 4}));
    auto png = TestSupport::ReadBytes(PathOf("full.png"));
    // Half the file keeps its PNG signature, so it is recognised as a PNG but cannot be decoded in
    // full.
    png.resize(png.size() / 2);
    TestSupport::WriteBytes(PathOf("truncated.png"), png);
    // Two channels are neither RGB nor RGBA, so the image decodes but is refused for its format.
    TestSupport::WritePng(PathOf("grey.png"), 4, 4, 2, TestSupport::SolidPixels(4, 4, {9, 200}));

    struct Case
    {
        const char* file;
        bool isDDS;
        const char* message;
    };
    const Case cases[] = {
        {"short.dds", true, "[Texture]: DDS file " /* ... is shorter than its header */},
        {"dxt2.dds", true, "is not DXT1, DXT3 or DXT5"},
        {"magic.dds", true, "[Texture]: Not a DDS file: "},
        {"nodata.dds", true, "holds no complete image level"},
        {"missing.dds", true, "[Texture]: Could not read DDS file "},
        {"truncated.png", false, "SOIL_IMAGE: Error loading texture! Texture Name: bad, from: "},
        {"missing.png", false, "SOIL_IMAGE: Error loading texture! Texture Name: bad, from: "},
        {"grey.png", false, "SOIL_IMAGE: Unsupported image bit-depth! Name: bad, from: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStdout();
        const Texture texture(PathOf(c.file), "bad", GL_NEAREST, GL_REPEAT, c.isDDS);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(texture.GetID(), 0u);
        // The file name stands in the middle of some messages, so each case gives only the fixed
        // part before or after it, and the name is looked for separately.
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find(c.file), std::string::npos) << out;
    }
    testing::internal::CaptureStdout();
    // The table holds only the start of this message. The byte count is checked here: the file has
    // the four magic bytes and three more.
    const Texture shortFile(PathOf("short.dds"), "bad", GL_NEAREST, GL_REPEAT, true);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("is shorter than its header (7 bytes)"), std::string::npos);
}

TEST_F(TextureGlTest, HostileSizesAreRefusedBeforeDecodingAndPipesNeverBlock)
{
    // Overwrites four bytes of a written file in place, leaving its length and other fields as
    // they were. Written big-endian, 20000 (0x4E20) becomes 00 00 4E 20; little-endian it becomes
    // 20 4E 00 00.
    const auto patch32 = [&](const std::string& file, std::size_t at, std::uint32_t value, bool bigEndian) {
        auto bytes = TestSupport::ReadBytes(PathOf(file));
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (bigEndian ? 24 - 8 * i : 8 * i));
        TestSupport::WriteBytes(PathOf(file), bytes);
    };
    // DDS header: height at 12, width at 16, mip count at 28, FourCC at 84 (little-endian).
    TestSupport::WriteDds(PathOf("tall.dds"), "DXT1", 4, 4, 1, {DdsLevelColour{}});
    // The largest 32-bit value would read as -1 in a signed int. The expected message prints
    // 4294967295, so the height must stay unsigned until it has been checked.
    patch32("tall.dds", 12, 0xFFFFFFFFu, false);
    TestSupport::WriteDds(PathOf("flat.dds"), "DXT1", 4, 4, 1, {DdsLevelColour{}});
    patch32("flat.dds", 12, 0, false);
    TestSupport::WriteDds(PathOf("fourcc.dds"), "DXT1", 4, 4, 1, {DdsLevelColour{}});
    // The low byte is stored first, so the file reads D, A, T, 1. It differs from DXT1 in one
    // letter, which catches a check that looks only at part of the code.
    patch32("fourcc.dds", 84, 0x31544144u /* "DAT1" */, false);
    // PNG: IHDR width at 16, height at 20 (big-endian); the decoder does not check the CRC.
    TestSupport::WritePng(PathOf("wide.png"), 1, 1, 4, TestSupport::SolidPixels(1, 1, {1, 2, 3, 4}));
    patch32("wide.png", 16, 20000, true);
    patch32("wide.png", 20, 2, true);
    TestSupport::WritePng(PathOf("many.png"), 1, 1, 4, TestSupport::SolidPixels(1, 1, {1, 2, 3, 4}));
    // 9000 * 9000 is 81000000, above the limit of 67108864 pixels, though neither side is to be
    // reported as too large. This covers the area limit apart from the side limit.
    patch32("many.png", 16, 9000, true);
    patch32("many.png", 20, 9000, true);
    // Opening a pipe for reading blocks until a writer appears, and none does here, so the loader
    // must notice the file type first.
    TestSupport::MakeFifo(PathOf("pipe.dds"));
    TestSupport::MakeFifo(PathOf("pipe.png"));

    struct Case
    {
        const char* file;
        bool isDDS;
        const char* message;
    };
    const Case cases[] = {
        {"tall.dds", true, "is 4 x 4294967295 pixels, larger than the largest texture side"},
        {"flat.dds", true, "has no pixels (4 x 0)"},
        {"fourcc.dds", true, "is not DXT1, DXT3 or DXT5"},
        {"wide.png", false, "is 20000 x 2 pixels, larger than the largest texture side"},
        {"many.png", false, "is 9000 x 9000 pixels, more than 67108864 pixels"},
        {"pipe.dds", true, "is not a regular file"},
        {"pipe.png", false, "is not a regular file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Starts at 1, so the check for 0 passes only if the load ran and stored its result.
        std::uint32_t id = 1;
        testing::internal::CaptureStdout();
        // Pipes are refused before any GL work, so they can be tried on a thread under a deadline.
        const auto load = [&] { id = Texture(PathOf(c.file), "bad", GL_NEAREST, GL_REPEAT, c.isDDS).GetID(); };
        if (std::string(c.file).rfind("pipe", 0) == 0)
            ASSERT_TRUE(TestSupport::FinishesWithin(20.0, load)) << "the load hung";
        else
            load();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(id, 0u);
        // Exactly one line is allowed, so a refused file must not go on to a later step that
        // reports it again.
        EXPECT_EQ(TestSupport::CountLines(out), 1) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find(c.file), std::string::npos) << out;
    }

    // A mip count no chain can have is cut to the levels the file holds.
    TestSupport::WriteDds(PathOf("levels.dds"), "DXT5", 4, 4, 1, {DdsLevelColour{}});
    patch32("levels.dds", 28, 0xFFFFFFFFu, false);
    const Texture levels(PathOf("levels.dds"), "levels", GL_NEAREST, GL_REPEAT, true);
    EXPECT_NE(levels.GetID(), 0u);
    // The header claims 4294967295 levels but the file holds a single 4 x 4 one, so the last index
    // is 0.
    EXPECT_EQ(Parameter(levels, GL_TEXTURE_MAX_LEVEL), 0);
}

TEST_F(TextureGlTest, EmptyTextureTakesItsDataAndMovesOwnership)
{
    Texture white(1, 1, GL_NEAREST, GL_CLAMP_TO_BORDER);
    const std::uint32_t pixel = 0xFFFFFFFFu;
    // The size is in bytes: one RGBA texel is 4.
    white.SetData(&pixel, 4);
    EXPECT_EQ(white.GetName(), "Empty");
    EXPECT_EQ(white.GetPath(), "Empty");
    EXPECT_TRUE(AllTexels(ReadLevel(white, 0), {255, 255, 255, 255}, 0));

    // The name is kept apart because white gives it up in the move below.
    const GLuint id = white.GetID();
    {
        Texture moved(std::move(white));
        EXPECT_EQ(moved.GetID(), id);
    } // the new owner deletes it, the moved-from record must not
    // If the moved-from object also deleted this name, it could later destroy an unrelated texture
    // to which GL had given the same number.
    EXPECT_FALSE(glIsTexture(id));
}

TEST_F(TextureGlTest, ALoaderThreadBorrowsTheContextWhileLoadingIsFlagged)
{
    TestSupport::WritePng(PathOf("c.png"), 2, 2, 4, TestSupport::SolidPixels(2, 2, {0, 0, 255, 255}));
    {
        GLContextLock lock;
        AssetLoadingActive = true;
        ASSERT_TRUE(Platform::wglMakeCurrent(nullptr, nullptr));
    }
    std::unique_ptr<Texture> loaded;
    std::thread loader([&] { loaded = std::make_unique<Texture>(PathOf("c.png"), "c", GL_NEAREST, GL_REPEAT, false); });
    // The join makes the loader's write to loaded visible here, so the pointer must not be read
    // before it.
    loader.join();
    EXPECT_EQ(Platform::wglGetCurrentContext(), nullptr) << "the loader gave the context back";
    // The flag is cleared before this thread takes the context back. Making it current below would
    // fail if the loader thread still held it.
    AssetLoadingActive = false;
    GLContextLock lock;
    ASSERT_TRUE(Platform::wglMakeCurrent(*MainDeviceContext, *MainGLContext));
    ASSERT_NE(loaded->GetID(), 0u);
    EXPECT_TRUE(AllTexels(ReadLevel(*loaded, 0), {0, 0, 255, 255}, 0));
}

TEST_F(TextureGlTest, ATextureMadeWhileThisThreadHoldsTheLockDoesNotLockAgain)
{
    TestSupport::WritePng(PathOf("d.png"), 2, 2, 3, TestSupport::SolidPixels(2, 2, {9, 8, 7}));
    // Counts assertions from here on, so the totals below cover both loads.
    TestSupport::AssertionWatch watch;
    GLContextLock lock; // as the render step holds it
    const Texture texture(PathOf("d.png"), "d", GL_NEAREST, GL_REPEAT, false);
    EXPECT_NE(texture.GetID(), 0u);
    EXPECT_EQ(watch.Fired(), 0u);

    // Holding the lock without the context is a fault: asserted, nothing uploaded.
    ASSERT_TRUE(Platform::wglMakeCurrent(nullptr, nullptr));
    const Texture orphan(PathOf("d.png"), "d", GL_NEAREST, GL_REPEAT, false);
    EXPECT_EQ(orphan.GetID(), 0u);
    // The count covers the whole test, so 1 means that this load asserted once and the earlier one
    // not at all.
    EXPECT_EQ(watch.Fired(), 1u);
    // The first texture is destroyed when the test ends, and deleting its GL name needs a current
    // context.
    ASSERT_TRUE(Platform::wglMakeCurrent(*MainDeviceContext, *MainGLContext));
}
