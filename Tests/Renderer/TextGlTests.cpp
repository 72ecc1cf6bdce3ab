// Text layout against the queued glyph quads (line breaks, wrapping, alignment, extents), the
// glyphs read back from the target, and fonts that cannot give a glyph.

#include "Renderer/Font/Font.h"
#include "Renderer/Renderer2D.h"

#include "Support/GameWindowFixture.h"
#include "Support/OutputLines.h"
#include "Support/RenderTarget.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cmath>

using MathLib::Vector2D;
using MathLib::Vector4D;

namespace
{
    // Lays out text with Renderer2D and Font, then compares the quads waiting in the renderer's
    // queue with positions worked out from the same font's metrics. Layout leaves its quads
    // queued, TopLeft reads them by index, and Discard empties the queue, so a test that lays out
    // twice discards in between to keep its indices starting at 0. Expected values come from
    // Glyph, Width and LineStep instead of fixed numbers, so they follow whatever metrics the font
    // file gives. The last test flushes into a render target and probes pixels instead.
    const char* const FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const Vector2D ORIGIN(100.0f, 200.0f);
    const Vector4D WHITE(1, 1, 1, 1);

    // The -1 start values tell an output that was never written from one that was set to 0. A null
    // font leaves -1, while a font without glyphs gives 0.
    struct Extents
    {
        float widest = -1, top = -1, advance = -1, bottom = -1;
    };

    class TextGlTest : public TestSupport::GameWindowFixture
    {
    protected:
        void SetUp() override
        {
            GameWindowFixture::SetUp();
            // A failed ASSERT in the base SetUp only returns from that function. Without this
            // check the renderer and font would be made without a working window.
            if (HasFatalFailure())
                return;
            _renderer = std::make_unique<Renderer2D>();
            _font = std::make_unique<Font>("Sans", FONT_PATH, 40.0f);
        }
        void TearDown() override
        {
            // The font and renderer go before the base class tears down the window, since their GL
            // objects need its context.
            _font.reset();
            _renderer.reset();
            GameWindowFixture::TearDown();
        }

        // A null font means the fixture's own font, so this helper cannot be used to test drawing
        // without one.
        Extents Layout(const std::string& text, int alignment, std::uint32_t charsPerLine = 0, Font* font = nullptr)
        {
            Extents e;
            _renderer->DrawText(ORIGIN, WHITE, text, font ? font : _font.get(), -20, charsPerLine, alignment,
                                e.widest, e.top, e.advance, e.bottom);
            return e;
        }
        // Width of a run of characters on one line, as the layout measures it.
        float Width(const std::string& run)
        {
            float w = 0;
            for (std::size_t i = 0; i < run.size(); ++i)
            {
                const TextureGlyph* g = _font->GetGlyph(static_cast<unsigned char>(run[i]));
                if (i > 0)
                    w += _font->GetKerning(*g, static_cast<unsigned char>(run[i - 1]));
                w += g->advance_x;
            }
            return w;
        }
        const TextureGlyph& Glyph(char c) { return *_font->GetGlyph(static_cast<unsigned char>(c)); }
        // Lines step down by the height with its fraction cut off, so a height of 46.6 would give
        // 46. The top and bottom extents use the uncut height, so the two must not be mixed.
        float LineStep() const { return std::trunc(_font->GetHeight()); }
        // Top-left corner of queued glyph quad k.
        Vector2D TopLeft(std::size_t k) const
        {
            const auto& corner = _renderer->GetQueue().at(k).corners[0];
            return Vector2D(corner.x, corner.y);
        }
        // The zero projection sends every corner to one point, so the flush empties the queue but
        // covers no pixel.
        void Discard()
        {
            // Drop the queue without drawing into the window.
            _renderer->Begin(glm::mat4(0.0f), glm::mat4(1.0f), WHITE);
            _renderer->Flush();
        }

        std::unique_ptr<Renderer2D> _renderer;
        std::unique_ptr<Font> _font;
    };
}

TEST_F(TextGlTest, EscapedLineBreaksStartALowerLineAndReportTheExtents)
{
    // The text holds a backslash and an n, not a newline character. Both are consumed by the
    // break, so five characters give three quads: A is 0, B is 1 and C is 2.
    const Extents e = Layout("AB\\nC", LEFT);
    const auto& queue = _renderer->GetQueue();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_FLOAT_EQ(TopLeft(0).x, ORIGIN.x + Glyph('A').offset_x);
    EXPECT_FLOAT_EQ(TopLeft(0).y, ORIGIN.y + Glyph('A').offset_y);
    EXPECT_FLOAT_EQ(TopLeft(2).x, ORIGIN.x + Glyph('C').offset_x);
    // The y axis points up, so a lower line is reached by subtracting the step.
    EXPECT_FLOAT_EQ(TopLeft(2).y, ORIGIN.y - LineStep() + Glyph('C').offset_y);
    EXPECT_FLOAT_EQ(queue[2].corners[1].y, TopLeft(2).y - Glyph('C').height);
    EXPECT_FLOAT_EQ(e.advance, LineStep());
    EXPECT_FLOAT_EQ(e.top, _font->GetHeight() * 0.5f);
    EXPECT_FLOAT_EQ(e.bottom, -_font->GetHeight() * 0.5f);
    EXPECT_FLOAT_EQ(e.widest, std::max(Width("AB"), Width("C")));
    EXPECT_EQ(queue[0].layer, -20);
    EXPECT_EQ(queue[0].mask, 0u);
    EXPECT_NE(queue[0].texture, 0u) << "the atlas texture exists before it is named";
    EXPECT_EQ(queue[0].texture, _font->GetAtlasTextureID());
    EXPECT_FLOAT_EQ(queue[0].textureUVs[0].x, Glyph('A').s0);
    EXPECT_FLOAT_EQ(queue[0].textureUVs[1].y, Glyph('A').t1);
    Discard();
}

TEST_F(TextGlTest, RightAndCentreAlignmentShiftEachLineByItsWidth)
{
    Layout("AB\\nC", RIGHT);
    EXPECT_FLOAT_EQ(TopLeft(0).x, ORIGIN.x + Glyph('A').offset_x - Width("AB"));
    // The second line moves by the width of "C" alone. Using the widest line's width for both
    // would shift it too far.
    EXPECT_FLOAT_EQ(TopLeft(2).x, ORIGIN.x + Glyph('C').offset_x - Width("C"));
    Discard();
    Layout("AB\\nC", CENTER);
    EXPECT_FLOAT_EQ(TopLeft(2).x, ORIGIN.x + Glyph('C').offset_x - Width("C") * 0.5f);
    Discard();
}

TEST_F(TextGlTest, AnEscapeAtTheStartIsDrawnAsCharacters)
{
    // With no text before it the escape makes no break: the backslash, the n and the A each become
    // a quad, and the advance stays 0.
    const Extents e = Layout("\\nA", LEFT);
    EXPECT_EQ(_renderer->GetQueue().size(), 3u);
    EXPECT_EQ(e.advance, 0.0f);
    Discard();
}

TEST_F(TextGlTest, WrappingBreaksAtTheSpaceBeforeAWordButNeverAfterTheLastWord)
{
    struct Case
    {
        std::uint32_t charsPerLine;
        int alignment;
        std::size_t quads;
        float advanceLines;
    };
    // "one two three": at i = 2 the next space is at 7, 7 + 1 + 2 - 2 >= 5, so "two" wraps;
    // "three" has no later space and stays on the second line.
    const Case cases[] = {{5, LEFT, 12, 1}, {0, LEFT, 13, 0}, {5, CENTER, 12, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.charsPerLine);
        const Extents e = Layout("one two three", c.alignment, c.charsPerLine);
        const auto& queue = _renderer->GetQueue();
        ASSERT_EQ(queue.size(), c.quads);
        EXPECT_FLOAT_EQ(e.advance, c.advanceLines * LineStep());
        EXPECT_FLOAT_EQ(e.widest, Width("one two three")) << "a wrapped line keeps its whole width";
        // Because the measured width is not reset at a wrap, centring moves both wrapped lines by
        // half of the whole text's width.
        const float shift = c.alignment == CENTER ? Width("one two three") * 0.5f : 0.0f;
        if (c.charsPerLine != 0)
        {
            // Quad 3 is the 't' of "two", first on the second line.
            EXPECT_FLOAT_EQ(TopLeft(3).x, ORIGIN.x + Glyph('t').offset_x - shift);
            EXPECT_FLOAT_EQ(TopLeft(3).y, ORIGIN.y - LineStep() + Glyph('t').offset_y);
            // The 't' of "three" (quad 7) is on the same line.
            EXPECT_FLOAT_EQ(TopLeft(7).y, TopLeft(3).y);
        }
        else
            EXPECT_FLOAT_EQ(TopLeft(12).y, ORIGIN.y + Glyph('e').offset_y);
        Discard();
    }
}

TEST_F(TextGlTest, WithoutAFontNothingIsQueuedAndTheOutputsStay)
{
    Extents e;
    // DrawText is called directly because Layout would replace the null font with the fixture's.
    _renderer->DrawText(ORIGIN, WHITE, "text", nullptr, 0, 0, LEFT, e.widest, e.top, e.advance, e.bottom);
    EXPECT_TRUE(_renderer->GetQueue().empty());
    EXPECT_EQ(e.widest, -1.0f);
    EXPECT_EQ(e.advance, -1.0f);
}

TEST_F(TextGlTest, MissingGlyphsAreReportedAndSkipped)
{
    testing::internal::CaptureStdout();
    // The font is made inside the capture, since its message is printed during construction and
    // not by the layout.
    Font broken("Ghost", "/nonexistent/Ghost.ttf", 40.0f);
    const Extents e = Layout("ab", LEFT, 0, &broken);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(_renderer->GetQueue().empty());
    // The file is what failed, said once when the font was made; the atlas is not blamed.
    EXPECT_EQ(out, "[Font]: Could not open font file /nonexistent/Ghost.ttf (Ghost)\n");
    EXPECT_EQ(e.widest, 0.0f);
    EXPECT_EQ(e.top, 0.0f);

    // A full atlas: the letters that fit are drawn, the others reported.
    Font huge("Huge", FONT_PATH, 400.0f);
    std::string alphabet;
    for (char c = 'A'; c <= 'Z'; ++c)
        alphabet += c;
    testing::internal::CaptureStdout();
    Layout(alphabet, LEFT, 0, &huge);
    const std::string full = testing::internal::GetCapturedStdout();
    // Queued quads are the letters that fitted. If 10 of the 26 were drawn, 16 report lines would
    // be expected below.
    const std::size_t drawn = _renderer->GetQueue().size();
    EXPECT_GT(drawn, 3u);
    EXPECT_LT(drawn, alphabet.size());
    EXPECT_NE(full.find("does not exist at font size 400\n"), std::string::npos) << full;
    EXPECT_EQ(TestSupport::CountLines(full), static_cast<int>(alphabet.size() - drawn)) << "one line per letter left out";
    Discard();
    testing::internal::CaptureStdout();
    Layout(alphabet, LEFT, 0, &huge);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a letter left out is remembered, not tried every frame";
    EXPECT_EQ(_renderer->GetQueue().size(), drawn);
    Discard();
}

TEST_F(TextGlTest, GlyphPixelsAreDrawnInTheTextColour)
{
    TestSupport::RenderTarget target(200, 100);
    target.Clear(0, 0, 0, 1);
    _renderer->Begin(target.Projection(), glm::mat4(1.0f), WHITE);
    float widest, top, advance, bottom;
    _renderer->DrawText(Vector2D(20, 30), Vector4D(1, 1, 0, 1), "IL", _font.get(), 0, 0, LEFT, widest, top, advance,
                        bottom);
    _renderer->Flush();
    // The stem of I: its bitmap spans offset_x .. offset_x + width above the baseline.
    const TextureGlyph& i = Glyph('I');
    // The probe column is the middle of the stem: the text origin 20, plus the bitmap's left
    // offset, plus half its width. Halfway up offset_y from the baseline at 30 keeps it away from
    // the glyph's edges.
    const int stemX = 20 + i.offset_x + i.width / 2;
    EXPECT_TRUE(target.PixelNear(stemX, 30 + i.offset_y / 2, {255, 255, 0, 255}, 8));
    EXPECT_TRUE(target.PixelNear(stemX, 30 - 5, {0, 0, 0, 255}, 0)) << "nothing below the baseline";
    // The foot of L, right of its stem on the baseline row.
    const float lX = 20 + Width("I") + _font->GetKerning(Glyph('L'), 'I') + Glyph('L').offset_x;
    EXPECT_TRUE(target.PixelNear(static_cast<int>(lX) + Glyph('L').width - 4, 32, {255, 255, 0, 255}, 8));
    // Same column as the foot probe but 4 pixels below the top of L, where only the stem on the
    // left has ink, so the background must show.
    EXPECT_TRUE(target.PixelNear(static_cast<int>(lX) + Glyph('L').width - 4, 30 + Glyph('L').offset_y - 4,
                                 {0, 0, 0, 255}, 0));
}
