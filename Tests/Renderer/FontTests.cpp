// Fonts over a Debian TrueType file: glyph metrics and atlas placement (no GL needed), a font
// file that does not open, a full atlas, and the font registry.

#include "Renderer/Font/Font.h"
#include "Renderer/Font/FontManager.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    const char* const FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// Follows one glyph from its first request into the atlas data in memory, where the texture id is
// still 0.
TEST(FontTest, GlyphsAreRasterisedIntoTheAtlasOnFirstUse)
{
    Font font("Sans", FONT_PATH, 40.0f);
    ASSERT_TRUE(font.IsLoaded());
    EXPECT_EQ(font.GetSize(), 40.0f);
    EXPECT_GT(font.GetHeight(), 40.0f);
    EXPECT_LT(font.GetHeight(), 60.0f);
    EXPECT_EQ(font.GetAtlasTextureID(), 0u) << "no GL work before the upload";

    const TextureGlyph* a = font.GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(font.GetGlyph('A'), a) << "looked up, not rasterised again";
    EXPECT_GT(a->width, 20);
    EXPECT_GT(a->height, 25);
    EXPECT_GT(a->offset_y, 25); // cap height above the baseline
    EXPECT_GT(a->advance_x, 20.0f);
    EXPECT_EQ(a->outline_thickness, 0.0f);
    // Texture coordinates are fractions of the atlas, so their difference times ATLAS_SIZE must
    // give the glyph's exact size in pixels.
    EXPECT_FLOAT_EQ((a->s1 - a->s0) * Font::ATLAS_SIZE, static_cast<float>(a->width));
    EXPECT_FLOAT_EQ((a->t1 - a->t0) * Font::ATLAS_SIZE, static_cast<float>(a->height));

    // The atlas holds the glyph's coverage in channel 1, white in channel 0.
    const auto& data = font.GetAtlas().GetData();
    int covered = 0;
    const int x0 = static_cast<int>(a->s0 * Font::ATLAS_SIZE), y0 = static_cast<int>(a->t0 * Font::ATLAS_SIZE);
    for (int y = y0; y < y0 + a->height; ++y)
        for (int x = x0; x < x0 + a->width; ++x)
        {
            // Rows follow each other with two bytes per texel. With an atlas 1024 wide, texel x =
            // 3, y = 2 starts at (2 * 1024 + 3) * 2 = 4102 and its coverage is byte 4103.
            const std::size_t at = (static_cast<std::size_t>(y) * Font::ATLAS_SIZE + x) * 2;
            covered += data[at + 1] > 128;
            EXPECT_EQ(data[at], 255);
        }
    // Much of the box around an A is empty, so an eighth is enough to show that a shape was drawn.
    EXPECT_GT(covered, a->width * a->height / 8);

    // A space has nothing to draw but must still move the pen, so it is a real glyph of width 0,
    // not null.
    const TextureGlyph* space = font.GetGlyph(' ');
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->width, 0);
    EXPECT_GT(space->advance_x, 5.0f);
    EXPECT_NE(font.GetGlyph('B')->s0, a->s0) << "glyphs do not overlap";
}

TEST(FontTest, GlyphRectanglesNeverOverlap)
{
    Font font("Sans", FONT_PATH, 24.0f);
    std::vector<const TextureGlyph*> glyphs;
    // Codes 33 to 126 are the visible ASCII characters, 94 glyphs, and each pair of them is
    // compared once.
    for (std::uint32_t c = 33; c < 127; ++c)
        glyphs.push_back(font.GetGlyph(c));
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        for (std::size_t j = i + 1; j < glyphs.size(); ++j)
        {
            const TextureGlyph& p = *glyphs[i];
            const TextureGlyph& q = *glyphs[j];
            // Two rectangles are apart when one ends at or before the start of the other on either
            // axis. Touching edges are allowed, hence <= and not <.
            const bool apart = p.s1 <= q.s0 || q.s1 <= p.s0 || p.t1 <= q.t0 || q.t1 <= p.t0;
            EXPECT_TRUE(apart) << char(p.codepoint) << " and " << char(q.codepoint);
        }
}

TEST(FontTest, KerningIsReadAgainstThePreviousCharacter)
{
    Font font("Sans", FONT_PATH, 40.0f);
    const TextureGlyph* a = font.GetGlyph('A');
    // DejaVu Sans kerns A after V (or has no kerning table at all, then 0 everywhere).
    const float av = font.GetKerning(*a, 'V');
    // The bound of 0 accepts both a negative kerning pair and a font without a table.
    EXPECT_LE(av, 0.0f);
    EXPECT_EQ(font.GetKerning(*a, 'A' + 200000), 0.0f) << "an unknown previous code kerns nothing";
}

TEST(FontTest, AFontFileThatDoesNotOpenGivesNoGlyphs)
{
    // Capturing starts before the constructor because the message is expected while the font is
    // being built.
    testing::internal::CaptureStdout();
    Font font("Ghost", "/nonexistent/Ghost.ttf", 40.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[Font]: Could not open font file /nonexistent/Ghost.ttf (Ghost)\n");
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(font.GetGlyph('A'), nullptr);
    EXPECT_EQ(font.GetHeight(), 0.0f);
}

TEST(FontTest, AFullAtlasGivesNullGlyphsAndKeepsThoseItHas)
{
    // At 400 pixels a few dozen glyphs fill 1024 x 1024.
    Font font("Huge", FONT_PATH, 400.0f);
    std::set<const TextureGlyph*> kept;
    // 0 can stand for "none missing" because the loop starts at 'A', code 65.
    std::uint32_t firstMissing = 0;
    for (std::uint32_t c = 'A'; c <= 'z'; ++c)
    {
        const TextureGlyph* glyph = font.GetGlyph(c);
        // Only the first failure is recorded, but the loop goes on: a narrower glyph may still fit
        // after a wide one was refused.
        if (glyph == nullptr && firstMissing == 0)
            firstMissing = c;
        if (glyph != nullptr)
            kept.insert(glyph);
    }
    ASSERT_NE(firstMissing, 0u) << "the atlas never filled";
    EXPECT_GT(kept.size(), 3u);
    EXPECT_EQ(font.GetGlyph(firstMissing), nullptr) << "still no room";
    // 'A' was requested before the atlas filled, so it must still be found afterwards.
    EXPECT_NE(font.GetGlyph('A'), nullptr);
}

TEST(FontManagerTest, FontsComeFromTheRegistryByNameAndSize)
{
    FontManager manager;
    manager.RegisterFontFile("Sans", FONT_PATH);
    manager.RegisterFontFile("Sans", "/elsewhere.ttf"); // the first registration wins
    manager.RegisterFontFile("Sans.ttf", FONT_PATH);
    // Registering files makes no font yet, so there is no default until the first GetFont
    // succeeds.
    EXPECT_EQ(manager.GetDefaultFont(), nullptr);

    Font* sans40 = manager.GetFont("Sans", 40);
    ASSERT_NE(sans40, nullptr);
    // The path shows which registration was used; a replaced entry would give /elsewhere.ttf.
    EXPECT_EQ(sans40->GetPath(), FONT_PATH);
    EXPECT_TRUE(sans40->IsLoaded());
    EXPECT_EQ(manager.GetFont("Sans", 40), sans40);
    EXPECT_NE(manager.GetFont("Sans", 20), sans40);
    EXPECT_NE(manager.GetFont("Sans.ttf", 40), sans40) << "another name is another font";
    // Later fonts of another size or name do not take over as the default.
    EXPECT_EQ(manager.GetDefaultFont(), sans40);

    // No file is registered as "Added", so the lookup can only succeed through the font handed in,
    // matched by its name and its size 12.
    Font* added = new Font("Added", FONT_PATH, 12.0f);
    manager.AddFont(added);
    EXPECT_EQ(manager.GetFont("Added", 12), added);

    // The second round shows that a failed lookup leaves nothing behind: it returns null and
    // prints the message again.
    for (int i = 0; i < 2; ++i)
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(manager.GetFont("Nope", 40), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Font Manager] Provided font name (Nope) does not exist!\n");
    }
}
