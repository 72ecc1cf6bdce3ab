// The batch renderer drawn into an off-screen target and read back: layer order, mirroring,
// batches breaking at the slot limit, colour, alpha, ambience and masks.

#include "Renderer/Buffers.h"
#include "Renderer/RenderCommands.h"
#include "Renderer/Renderer2D.h"
#include "Renderer/Texture.h"

#include "Support/GameWindowFixture.h"
#include "Support/ImageFixtures.h"
#include "Support/RenderTarget.h"
#include "Support/TempDir.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using MathLib::Vector2D;
using MathLib::Vector3D;
using MathLib::Vector4D;
using TestSupport::Rgba;

namespace
{
    // The side of the square target in pixels; probe coordinates have to stay below it.
    constexpr int SIZE = 128;
    // Serves both as a sprite colour and as an ambience that leave the other factors unchanged.
    const Vector4D WHITE(1, 1, 1, 1);

    // Each test gets its own renderer and a cleared black target. Tests queue quads between Begin
    // and Flush, then probe pixels, or look into the queue before Flush.
    class Renderer2DGlTest : public TestSupport::GameWindowFixture
    {
    protected:
        void SetUp() override
        {
            GameWindowFixture::SetUp();
            // A fatal failure in the base SetUp does not stop this function by itself, and the
            // objects below need the GL context it sets up.
            if (HasFatalFailure())
                return;
            _renderer = std::make_unique<Renderer2D>();
            _target = std::make_unique<TestSupport::RenderTarget>(SIZE, SIZE);
            _target->Clear(0, 0, 0, 1);
        }
        void TearDown() override
        {
            // The GL objects are released before the base TearDown. Left to the member destructors
            // they would outlive it, as those run only after TearDown has returned.
            _target.reset();
            _renderer.reset();
            _textures.clear();
            GameWindowFixture::TearDown();
        }

        void Begin(const Vector4D& ambience = WHITE)
        {
            // The view is the identity, so quad coordinates are target pixels unless a test sets a
            // transform.
            _renderer->Begin(_target->Projection(), glm::mat4(1.0f), ambience);
        }
        // An untextured quad of w x h pixels with its bottom-left corner at (x, y).
        void Quad(float x, float y, float w, float h, const Vector4D& colour, int layer)
        {
            // The renderer takes the centre of a quad, so half the size is added: Quad(20, 0, 30,
            // 20) is centred at (35, 10) and covers x from 20 to 50.
            _renderer->DrawSpriteNoMask(Vector3D(x + w / 2, y + h / 2, 0), 0.0f, Vector2D(w, h), colour, nullptr,
                                        DefaultUVs(), false, false, layer);
        }
        // One pair for each corner, going round the quad from (0, 0) by way of (0, 1). The order
        // has to match the renderer's corners, or the image would come out turned or twisted.
        static std::vector<Vector2D> DefaultUVs()
        {
            return {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1), Vector2D(1, 0)};
        }
        // The pointer returned stays valid while the vector grows, since the vector holds owning
        // pointers and not the textures themselves. Nearest filtering keeps texels unblended, so
        // probes can expect exact colours. Two textures of the same name would share one file.
        Texture* PngTexture(const std::string& name, int w, int h, int channels, const std::vector<std::uint8_t>& pixels)
        {
            const auto path = _dir.Path() / (name + ".png");
            TestSupport::WritePng(path, w, h, channels, pixels);
            _textures.push_back(std::make_unique<Texture>(path.string(), name, GL_NEAREST, GL_CLAMP_TO_EDGE, false));
            return _textures.back().get();
        }
        Texture* Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
        {
            // The current count goes into the name, which keeps the file names of solid textures
            // distinct.
            return PngTexture("solid" + std::to_string(_textures.size()), 2, 2, 4, TestSupport::SolidPixels(2, 2, {r, g, b, a}));
        }
        ::testing::AssertionResult At(int x, int y, Rgba expected, int tolerance = 1)
        {
            return _target->PixelNear(x, y, expected, tolerance);
        }

        TestSupport::TempDir _dir;
        std::unique_ptr<Renderer2D> _renderer;
        std::unique_ptr<TestSupport::RenderTarget> _target;
        std::vector<std::unique_ptr<Texture>> _textures;
    };
}

TEST_F(Renderer2DGlTest, HigherLayersAreDrawnFirstAndEqualLayersInSubmissionOrder)
{
    Begin();
    const std::uint64_t before = GetDrawCallCount();
    // Queued first although it has to end up on top, so drawing in plain submission order would
    // fail the probes at 25 and 45.
    Quad(20, 0, 30, 20, Vector4D(0, 0, 1, 1), -20); // in front of everything
    Quad(0, 0, 30, 20, Vector4D(1, 0, 0, 1), 5);
    Quad(10, 0, 30, 20, Vector4D(0, 1, 0, 1), 0);
    Quad(60, 0, 20, 20, Vector4D(1, 1, 0, 1), 3); // same layer: the later one covers
    Quad(60, 0, 20, 20, Vector4D(0, 1, 1, 1), 3);
    _renderer->Flush();
    // Untextured quads of different layers fit in one batch: the layers only decide the order
    // within it.
    EXPECT_EQ(GetDrawCallCount() - before, 1u);
    // Red covers x from 0 to 30, green 10 to 40 and blue 20 to 50. So x = 5 shows red alone, 15
    // green over red, 25 blue over both, and 45 blue alone.
    EXPECT_TRUE(At(5, 10, {255, 0, 0, 255}));
    EXPECT_TRUE(At(15, 10, {0, 255, 0, 255}));
    EXPECT_TRUE(At(25, 10, {0, 0, 255, 255}));
    EXPECT_TRUE(At(45, 10, {0, 0, 255, 255}));
    EXPECT_TRUE(At(70, 10, {0, 255, 255, 255}));
    // Lies above all the quads, which end at y = 20, and so shows that the clear colour was left
    // alone.
    EXPECT_TRUE(At(5, 40, {0, 0, 0, 255}));
}

TEST_F(Renderer2DGlTest, MirroringFlipsTheImage)
{
    // 2 x 2, rows top first: red green / blue white.
    Texture* texture = PngTexture("quad", 2, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    // The expected colours are named by where they appear on the target, after mirroring.
    struct Case
    {
        bool mirrored, mirroredY;
        Rgba topLeft, topRight, bottomLeft, bottomRight;
    };
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    const Case cases[] = {
        {false, false, red, green, blue, white},
        {true, false, green, red, white, blue},
        {false, true, blue, white, red, green},
        {true, true, white, blue, green, red}, // turned by 180 degrees
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mirrored) + std::to_string(c.mirroredY));
        // Cleared for each case, so that a draw that failed could not pass on the image of the
        // case before.
        _target->Clear(0, 0, 0, 1);
        Begin();
        // The quad covers 12 to 52 in both directions. The probes at 20 and 44 are 12 pixels
        // either side of its centre, one in each quarter and clear of the seams between texels.
        _renderer->DrawSpriteNoMask(Vector3D(32, 32, 0), 0.0f, Vector2D(40, 40), WHITE, texture, DefaultUVs(),
                                    c.mirrored, c.mirroredY, 0);
        _renderer->Flush();
        EXPECT_TRUE(At(20, 44, c.topLeft));
        EXPECT_TRUE(At(44, 44, c.topRight));
        EXPECT_TRUE(At(20, 20, c.bottomLeft));
        EXPECT_TRUE(At(44, 20, c.bottomRight));
    }
}

TEST_F(Renderer2DGlTest, RotationAndTransformPlaceTheQuad)
{
    // Translation (0.125, 0.0625) world units is (32, 16) pixels at 256 per unit.
    glm::mat4 transform = glm::translate(glm::mat4(1.0f), glm::vec3(0.125f, 0.0625f, 0.0f));
    _renderer->SetTransform(transform);
    // Matrices are indexed by column first, so [3][0] is the x translation. It reads 0.125 x 256 =
    // 32 because the renderer keeps the transform in pixels.
    EXPECT_FLOAT_EQ(_renderer->GetTransform()[3][0], 32.0f);
    Begin();
    // 40 x 10 turned by 90 degrees stands 10 wide and 40 high.
    _renderer->DrawSpriteNoMask(Vector3D(20, 40, 0), 1.5707963f, Vector2D(40, 10), Vector4D(1, 0, 1, 1), nullptr,
                                DefaultUVs(), false, false, 0);
    _renderer->Flush();
    // The centre (20, 40) moves by (32, 16) to (52, 56). Turned, the quad reaches 20 pixels up and
    // down but only 5 sideways, so 17 up and down is inside while 8 and 17 to the side are
    // outside. Without the rotation these results would be reversed.
    EXPECT_TRUE(At(52, 56 + 17, {255, 0, 255, 255}));
    EXPECT_TRUE(At(52, 56 - 17, {255, 0, 255, 255}));
    EXPECT_TRUE(At(52 + 8, 56, {0, 0, 0, 255}));
    EXPECT_TRUE(At(52 + 17, 56, {0, 0, 0, 255}));
    // The transform stays for later passes.
    Begin();
    Quad(0, 0, 4, 4, WHITE, 0);
    // The corner is at x = 0 before the transform, so 32 shows that Begin did not reset it. The
    // queue has to be read before Flush draws it.
    EXPECT_FLOAT_EQ(_renderer->GetQueue().back().corners[0].x, 32.0f);
    _renderer->Flush();
    _renderer->SetTransform(glm::mat4(1.0f));
}

TEST_F(Renderer2DGlTest, DdsTexturesFlipVAndMaskUvsAreNotMirrored)
{
    TestSupport::WriteDds(_dir.Path() / "t.dds", "DXT1", 4, 4, 1, {TestSupport::DdsLevelColour{255, 0, 0, 255}});
    const Texture dds((_dir.Path() / "t.dds").string(), "t", GL_NEAREST, GL_REPEAT, true);
    Texture* png = Solid(1, 2, 3);
    // The pairs are not 0 and 1 and differ between u and v, so a swapped axis or a missing flip
    // shows up in the numbers.
    const std::vector<Vector2D> uvs = {Vector2D(0.1f, 0.2f), Vector2D(0.1f, 0.8f), Vector2D(0.9f, 0.8f),
                                       Vector2D(0.9f, 0.2f)};
    Begin();
    // The flip for a DDS texture and the vertical mirroring cancel each other out, so these UVs
    // have to equal those of the unmirrored PNG queued next.
    _renderer->DrawSpriteNoMask(Vector3D(0, 0, 0), 0, Vector2D(1, 1), WHITE, &dds, uvs, false, true, 0);
    _renderer->DrawSpriteNoMask(Vector3D(0, 0, 0), 0, Vector2D(1, 1), WHITE, png, uvs, false, false, 0);
    // Mirrors both ways with a PNG texture and a DDS mask, so one entry shows that mirroring
    // changes the texture's UVs and not the mask's.
    _renderer->DrawSprite(Vector3D(0, 0, 0), 0, Vector2D(1, 1), WHITE, png, &dds, uvs, uvs, true, true, 0);
    // The quads share one layer and stand in the queue in the order submitted, so the indices
    // below follow the three calls above.
    const auto& queue = _renderer->GetQueue();
    ASSERT_EQ(queue.size(), 3u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(queue[0].textureUVs[i].x, queue[1].textureUVs[i].x) << i;
        EXPECT_FLOAT_EQ(queue[0].textureUVs[i].y, queue[1].textureUVs[i].y) << i;
        EXPECT_FLOAT_EQ(queue[2].maskUVs[i].x, uvs[i].x) << "masks are never mirrored";
        EXPECT_FLOAT_EQ(queue[2].maskUVs[i].y, 1.0f - uvs[i].y) << "a DDS mask flips v";
        // Reading the corners backwards swaps left and right: i = 0 expects uvs[3].x = 0.9 where
        // the unmirrored value is 0.1.
        EXPECT_FLOAT_EQ(queue[2].textureUVs[i].x, uvs[3 - i].x);
    }
    EXPECT_EQ(queue[2].mask, dds.GetID());
    _renderer->Flush();
}

TEST_F(Renderer2DGlTest, BatchesBreakAtTheSlotLimitAndAtAThousandQuads)
{
    std::vector<Texture*> textures;
    // Gives each texture its own shade of red, up to 160, so a quad showing another quad's texture
    // can be told from its colour.
    for (int i = 0; i < 17; ++i)
        textures.push_back(Solid(static_cast<std::uint8_t>(10 * i), 0, 0));
    // Runs a whole pass around the given submissions and returns the number of draw calls it took.
    auto drawCalls = [&](const std::function<void()>& submit) {
        Begin();
        const std::uint64_t before = GetDrawCallCount();
        submit();
        _renderer->Flush();
        return GetDrawCallCount() - before;
    };
    // Quad i covers x from 4i to 4i + 4 and uses texture i, so each new quad needs one more
    // texture slot and no two overlap.
    auto textured = [&](int count) {
        for (int i = 0; i < count; ++i)
            _renderer->DrawSpriteNoMask(Vector3D(4.0f * i + 2, 2, 0), 0, Vector2D(4, 4), WHITE, textures[i],
                                        DefaultUVs(), false, false, 0);
    };
    EXPECT_EQ(drawCalls([] {}), 0u) << "an empty pass draws nothing";
    EXPECT_EQ(drawCalls([&] { textured(15); }), 1u) << "slots 1..15";
    // One texture more than the slots can hold, so the last quad goes into a second draw call.
    EXPECT_EQ(drawCalls([&] { textured(16); }), 2u);
    // The 16th texture starts a new batch at slot 1: every quad still shows its own texture.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(At(4 * i + 2, 2, {static_cast<std::uint8_t>(10 * i), 0, 0, 255})) << i;

    // A masked quad arriving with 15 slots in use breaks the batch even though its texture
    // and mask are already there.
    EXPECT_EQ(drawCalls([&] {
                  // Fourteen textures and slot 0 make 15 slots. A masked quad is counted as
                  // needing two more, 17 in all, which is over 16 even though both of its textures
                  // are already bound.
                  textured(14);
                  _renderer->DrawSprite(Vector3D(100, 100, 0), 0, Vector2D(4, 4), WHITE, textures[0], textures[1],
                                        DefaultUVs(), DefaultUVs(), false, false, 0);
              }),
              2u);
    EXPECT_EQ(drawCalls([&] {
                  // With one texture fewer the count is 14 + 2 = 16, which just fits, so the
                  // masked quad stays in the same batch.
                  textured(13);
                  _renderer->DrawSprite(Vector3D(100, 100, 0), 0, Vector2D(4, 4), WHITE, textures[0], textures[1],
                                        DefaultUVs(), DefaultUVs(), false, false, 0);
              }),
              1u);
    EXPECT_EQ(drawCalls([&] {
                  // No textures are involved, so the break can only come from the limit of a
                  // thousand quads; the last quad gets a draw call of its own.
                  for (int i = 0; i < 1001; ++i)
                      Quad(0, 0, 1, 1, WHITE, 0);
              }),
              2u);
    EXPECT_EQ(drawCalls([&] {
                  // Exactly a thousand quads still fit, which marks the other side of the limit.
                  // Seven mixed layers show that sorting does not split a batch.
                  for (int i = 0; i < 1000; ++i)
                      Quad(0, 0, 1, 1, WHITE, i % 7); // sorted, still one batch
              }),
              1u);
}

TEST_F(Renderer2DGlTest, ASecondFlushDrawsOnlyWhatWasQueuedSince)
{
    Begin();
    Quad(0, 0, 10, 10, Vector4D(1, 0, 0, 1), 0);
    _renderer->Flush();
    // Wipes the red quad from the target, so red at (5, 5) afterwards could only come from a queue
    // that was not emptied by the first flush.
    _target->Clear(0, 0, 0, 1);
    // No second Begin is called: the projection and ambience of the first still apply to this
    // flush.
    Quad(20, 0, 10, 10, Vector4D(0, 1, 0, 1), 0);
    _renderer->Flush();
    EXPECT_TRUE(At(5, 5, {0, 0, 0, 255})) << "the first batch was drawn again";
    EXPECT_TRUE(At(25, 5, {0, 255, 0, 255}));
}

TEST_F(Renderer2DGlTest, TheFlushObserverSeesTheFirstGlCallOnceAndTheEnd)
{
    // The observer is a plain function without captures, so what it records has to reach it
    // through the context pointer.
    struct Seen
    {
        std::vector<Renderer2D::FlushPoint> points;
        std::vector<std::uint64_t> drawCalls; // draw calls made when each point was told
    } seen;
    _renderer->SetFlushObserver(
        [](void* context, Renderer2D::FlushPoint point) {
            auto& s = *static_cast<Seen*>(context);
            s.points.push_back(point);
            s.drawCalls.push_back(GetDrawCallCount());
        },
        &seen);
    using P = Renderer2D::FlushPoint;
    Begin();
    _renderer->Flush();
    EXPECT_EQ(seen.points, (std::vector<P>{P::BEGUN, P::END})) << "an empty flush reaches no GL call";

    // Taken before the quads are queued, so the comparison below also shows that queuing by itself
    // makes no draw call.
    const std::uint64_t before = GetDrawCallCount();
    for (int i = 0; i < 1001; ++i)
        Quad(0, 0, 1, 1, WHITE, i % 3); // sorted, two batches
    _renderer->Flush();
    // Two batches are drawn, yet the first GL call is told once. This flush has no Begin before
    // it, and no second BEGUN appears.
    ASSERT_EQ(seen.points, (std::vector<P>{P::BEGUN, P::END, P::FIRST_GL_CALL, P::END}));
    EXPECT_EQ(seen.drawCalls[2], before) << "told after a draw call";
    // The end is told after both batches, of 1000 quads and 1 quad, have been drawn.
    EXPECT_EQ(seen.drawCalls[3], before + 2);

    // Ends the reports, and with them the renderer's use of the pointer to the local seen. The
    // flush that follows has to leave the list at four points.
    _renderer->SetFlushObserver(nullptr, nullptr);
    Quad(0, 0, 1, 1, WHITE, 0);
    _renderer->Flush();
    EXPECT_EQ(seen.points.size(), 4u);
}

TEST_F(Renderer2DGlTest, ColourAlphaAmbienceAndMasksBlendPremultiplied)
{
    Texture* halfRed = Solid(255, 0, 0, 128);
    Texture* halfMask = Solid(128, 0, 0, 255);
    Texture* green = Solid(0, 255, 0);
    // A white target shows the share of the background that is let through; on black it would add
    // nothing.
    _target->Clear(1, 1, 1, 1);
    Begin();
    Quad(0, 0, 10, 10, Vector4D(1, 0, 0, 0.5f), 0); // vertex colours count as premultiplied
    _renderer->DrawSpriteNoMask(Vector3D(25, 5, 0), 0, Vector2D(10, 10), WHITE, halfRed, DefaultUVs(), false, false, 0);
    _renderer->DrawSprite(Vector3D(45, 5, 0), 0, Vector2D(10, 10), WHITE, green, halfMask, DefaultUVs(),
                          DefaultUVs(), false, false, 0);
    // An untextured quad ignores its mask.
    _renderer->DrawSprite(Vector3D(65, 5, 0), 0, Vector2D(10, 10), Vector4D(0, 0, 1, 1), nullptr, halfMask,
                          DefaultUVs(), DefaultUVs(), false, false, 0);
    _renderer->Flush();
    // The colour is added as it is and white is scaled by 1 - 0.5, which gives red 255 once
    // clamped and 127 for green and blue.
    EXPECT_TRUE(At(5, 5, {255, 127, 127, 255}, 2));
    EXPECT_TRUE(At(25, 5, {255, 127, 127, 255}, 2));
    // The mask turns (0, 1, 0, 1) into (0, 0.5, 0, 0.5). Adding half of white gives (0.5, 1, 0.5),
    // so alpha must be scaled too, or no white would come through.
    EXPECT_TRUE(At(45, 5, {127, 255, 127, 255}, 2)); // mask red 0.5 scales all four channels
    EXPECT_TRUE(At(65, 5, {0, 0, 255, 255}, 1));

    _target->Clear(0, 0, 0, 1);
    Begin(Vector4D(0.5f, 0.5f, 0.5f, 1.0f));
    Quad(0, 0, 10, 10, WHITE, 0);
    _renderer->Flush();
    // White times an ambience of 0.5 is 127.5, so the tolerance of 1 allows for rounding either
    // way.
    EXPECT_TRUE(At(5, 5, {128, 128, 128, 255}, 1));
}

TEST_F(Renderer2DGlTest, ASpriteWhoseTextureFailedToLoadDrawsNothing)
{
    // Only the four magic bytes are written, so the loader recognises the format but has no header
    // to read.
    TestSupport::WriteBytes(_dir.Path() / "short.dds", {'D', 'D', 'S', ' '});
    // Capturing has to begin before the texture is constructed, since loading prints the message.
    // GetCapturedStdout then also ends the capture.
    testing::internal::CaptureStdout();
    const Texture broken((_dir.Path() / "short.dds").string(), "short", GL_NEAREST, GL_REPEAT, true);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("shorter than its header"), std::string::npos);
    Begin();
    _renderer->DrawSpriteNoMask(Vector3D(5, 5, 0), 0, Vector2D(10, 10), WHITE, &broken, DefaultUVs(), false, false, 0);
    Quad(20, 0, 10, 10, Vector4D(0, 1, 0, 1), 0);
    // The broken sprite is turned away when it is submitted, not in Flush, so only the green quad
    // is queued.
    EXPECT_EQ(_renderer->GetQueue().size(), 1u);
    _renderer->Flush();
    EXPECT_TRUE(At(5, 5, {0, 0, 0, 255})) << "not a white quad";
    EXPECT_TRUE(At(25, 5, {0, 255, 0, 255}));
}

TEST(BufferLayoutTest, OffsetsAndStrideFollowThePushedSizes)
{
    // Works on plain numbers, so it needs neither the window fixture nor a GL context.
    VertexBufferLayout layout;
    // Sizes are in bytes, and dividing by 4 gives the number of floats in each attribute.
    const std::uint32_t sizes[] = {12, 16, 8, 8, 4, 4};
    for (std::uint32_t size : sizes)
        layout.Push("a", GL_FLOAT, size, size / 4, false);
    // Each offset is the sum of the sizes before it: 12, 12 + 16 = 28, 28 + 8 = 36 and so on. The
    // last one, 48, plus its own 4 bytes gives the stride of 52.
    const std::uint32_t offsets[] = {0, 12, 28, 36, 44, 48};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(layout.GetAttributes()[i].offset, offsets[i]);
    EXPECT_EQ(layout.GetStride(), 52u);
    VertexBufferLayout single;
    single.Push("a_position", GL_FLOAT, 12, 3, false);
    EXPECT_EQ(single.GetStride(), 12u);
    // Each quad has four vertices and two triangles that share the corners 0 and 2. The second
    // quad repeats the pattern with 4 added.
    EXPECT_EQ(MakeQuadIndices(2), (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
}
