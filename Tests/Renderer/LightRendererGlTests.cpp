// The light map: point and spot lights drawn into it by the "Light" program, the blend modes,
// and the composite of the light map over a scene.

#include "Renderer/FrameBuffer.h"
#include "Renderer/LightRenderer.h"
#include "Renderer/RenderCommands.h"
#include "Renderer/Texture.h"

#include "Support/GameWindowFixture.h"
#include "Support/RenderTarget.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using TestSupport::Rgba;

namespace
{
    // The three colour channels differ, so a swapped channel shows. At half brightness it reads
    // back as 128, 64, 32.
    const glm::vec4 ORANGE(1.0f, 0.5f, 0.25f, 1.0f);

    // Holds the light renderer and the quad that composites its map. A test calls BeginLights,
    // adds lights, calls Flush to draw them and then reads pixels of the map with At.
    class LightGlTest : public TestSupport::GameWindowFixture
    {
    protected:
        void SetUp() override
        {
            GameWindowFixture::SetUp();
            // A fatal assertion in the base SetUp only leaves that function, so this check keeps
            // the GL objects from being made without a working window.
            if (HasFatalFailure())
                return;
            _lights = std::make_unique<LightRenderer>();
            _quad = std::make_unique<LightMapQuad>();
            glEnable(GL_BLEND);
        }
        void TearDown() override
        {
            // The GL objects go before the base class tears down the window they were made with.
            _quad.reset();
            _lights.reset();
            GameWindowFixture::TearDown();
        }

        FrameBuffer& Map() { return *_lights->GetLightMap(); }
        // Binds the light map, clears it to the fog colour and starts a pass in pixels.
        void BeginLights(float fog, std::int32_t mode = NOBLEND)
        {
            Map().Bind();
            glClearColor(fog, fog, fog, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            // One unit is one pixel with the origin at the lower left, so light positions and the
            // coordinates given to At are the same numbers.
            const glm::mat4 pixels = glm::ortho(0.0f, static_cast<float>(Map().GetWidth()), 0.0f,
                                                static_cast<float>(Map().GetHeight()), -1.0f, 1.0f);
            _lights->Begin(pixels, glm::mat4(1.0f), mode);
            _lights->SetTransform(glm::mat4(1.0f));
        }
        ::testing::AssertionResult At(int x, int y, Rgba expected, int tolerance = 2)
        {
            return TestSupport::PixelNear(x, y, expected, tolerance, Map().GetWidth(), Map().GetHeight());
        }
        glm::mat4 ScreenProjection() const
        {
            const float w = _settings.viewWidth, h = _settings.viewHeight;
            return glm::ortho(-w / 2, w / 2, -h / 2, h / 2, -1.0f, 1.0f);
        }

        std::unique_ptr<LightRenderer> _lights;
        std::unique_ptr<LightMapQuad> _quad;
    };

    std::uint8_t Byte(float v)
    {
        // Clamping mirrors how a fixed-point colour buffer saturates: 0.2 + 1.0 becomes 255.
        // Halves round up, so 0.5 gives 127.5 and then 128.
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
}

TEST_F(LightGlTest, TheLightMapHasTheClientSize)
{
    EXPECT_EQ(Map().GetWidth(), _settings.screenWidth);
    EXPECT_EQ(Map().GetHeight(), _settings.screenHeight);
    GLint viewport[4] = {};
    Map().Bind();
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], _settings.screenWidth);
    // A size set while the map is bound tells keeping from restoring: an Unbind that put an
    // earlier viewport back would not report 10.
    glViewport(0, 0, 10, 10);
    Map().Unbind();
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 10) << "unbinding keeps the viewport";
}

TEST_F(LightGlTest, PointLightsAttenuateFromTheirCentre)
{
    BeginLights(0.0f);
    // c = 2, l = 1, q = 1: at the centre att^0 - att = 1 - 1/2; at the edge's middle 1/4^1 - 1/4 = 0.
    _lights->AddPointLight(glm::vec3(200, 200, 0), glm::vec2(100, 100), ORANGE, 2.0f, 1.0f, 1.0f);
    _lights->Flush();
    EXPECT_TRUE(At(200, 200, {128, 64, 32, 255}, 3));
    // The quad reaches 50 pixels from its centre, so x = 249 and y = 151 lie just inside its
    // edges, where the light has faded out. x = 260 is outside and must be exactly black.
    EXPECT_TRUE(At(249, 200, {0, 0, 0, 255}, 4));
    EXPECT_TRUE(At(200, 151, {0, 0, 0, 255}, 4));
    EXPECT_TRUE(At(260, 200, {0, 0, 0, 255}, 0)) << "outside the quad";
}

TEST_F(LightGlTest, SpotLightsFadeTowardsTheirBottomEdge)
{
    BeginLights(0.0f);
    // At the centre with c >= 2 every gradient is 1: fade0 = fade3 = 1 - 2l = 0.5, fadeT = 0.
    _lights->AddSpotLight(glm::vec3(200, 200, 0), 0.0f, glm::vec2(100, 100), ORANGE, 2.0f, 0.25f, 1.0f, 1.0f, 1.0f);
    // With all terms 1 the brightness rises from the bottom edge to the top; turned by 90
    // degrees the top edge lies on the -x side.
    _lights->AddSpotLight(glm::vec3(500, 200, 0), 1.5707963f, glm::vec2(100, 100), glm::vec4(1), 1.0f, 1.0f, 1.0f,
                          1.0f, 1.0f);
    _lights->Flush();
    EXPECT_TRUE(At(200, 200, {128, 64, 32, 255}, 3));
    // Brightness follows the distance from the bottom edge. 45 pixels towards the top of a 100
    // pixel quad it is 95 / 100, or 242; at the centre it is half, or 128; 45 pixels the other way
    // it is 5 / 100, or 13.
    EXPECT_TRUE(At(500 - 45, 200, {242, 242, 242, 255}, 6));
    EXPECT_TRUE(At(500, 200, {128, 128, 128, 255}, 6));
    EXPECT_TRUE(At(500 + 45, 200, {13, 13, 13, 255}, 6));
}

TEST_F(LightGlTest, SpotLimitsShapeATrapezoid)
{
    BeginLights(0.0f);
    // q = 0 draws the full colour wherever the quad covers.
    _lights->AddSpotLight(glm::vec3(200, 200, 0), 0.0f, glm::vec2(100, 100), glm::vec4(1), 1.0f, 1.0f, 0.0f, 0.0f,
                          1.0f);
    _lights->AddSpotLight(glm::vec3(500, 200, 0), 0.0f, glm::vec2(100, 100), glm::vec4(1), 1.0f, 1.0f, 0.0f, 1.0f,
                          1.0f);
    _lights->Flush();
    const Rgba lit{255, 255, 255, 255}, dark{0, 0, 0, 255};
    // With limits 0 and 1 the half width grows from 0 at the top to 50 at the bottom. At y = 245
    // it is about 2.5, so x = 200 is lit and x = 160 is dark; at y = 155 it is about 47.5, which
    // still covers x = 155, 45 from the centre.
    EXPECT_TRUE(At(200, 245, lit)) << "near the apex";
    EXPECT_TRUE(At(160, 245, dark)) << "an upper limit of 0 ends in a point";
    EXPECT_TRUE(At(155, 155, lit)) << "the full lower edge";
    EXPECT_TRUE(At(455, 245, lit)) << "equal limits: a rectangle";
    EXPECT_TRUE(At(545, 155, lit));
}

TEST_F(LightGlTest, TransformsPlaceLightsInWorldUnits)
{
    BeginLights(0.0f);
    // Set after BeginLights, which resets the transform to identity. A shift of (1, 2) lands at
    // pixel (256, 512), so a world unit is 256 pixels, while the light's size stays in pixels: 52
    // from the centre is already outside its 100 pixel quad.
    _lights->SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 0.0f)));
    _lights->AddPointLight(glm::vec3(0, 0, 0), glm::vec2(100, 100), ORANGE, 2.0f, 1.0f, 1.0f);
    _lights->Flush();
    EXPECT_TRUE(At(256, 512, {128, 64, 32, 255}, 3));
    EXPECT_TRUE(At(256 - 52, 512, {0, 0, 0, 255}, 0));
    EXPECT_TRUE(At(256, 512 + 52, {0, 0, 0, 255}, 0));
}

TEST_F(LightGlTest, DrawCallsPerPass)
{
    // The counter keeps running across passes, so the test compares differences from this start
    // value.
    const std::uint64_t start = GetDrawCallCount();
    BeginLights(0.25f);
    _lights->Flush();
    EXPECT_EQ(GetDrawCallCount() - start, 0u) << "no lights, no draw call";
    EXPECT_TRUE(At(10, 10, {64, 64, 64, 255}, 1)) << "only the fog colour";

    BeginLights(0.0f);
    // Lights of 8 pixels stand 10 apart, 100 to a row, so they do not overlap. Light 1000, the
    // last, is at column 0 of row 10, pixel (5, 105); a further one would be at (15, 105).
    for (int i = 0; i < 1001; ++i)
        _lights->AddPointLight(glm::vec3(5 + (i % 100) * 10, 5 + (i / 100) * 10, 0), glm::vec2(8, 8), ORANGE, 2, 1, 1);
    _lights->Flush();
    _lights->Flush(); // nothing left to draw
    EXPECT_EQ(GetDrawCallCount() - start, 2u);
    // Near the centre of an 8-pixel light the attenuation is already below its peak.
    EXPECT_TRUE(At(5, 5, {106, 53, 27, 255}, 8)) << "the first light of the first batch";
    EXPECT_TRUE(At(5, 105, {106, 53, 27, 255}, 8)) << "the 1001st light, in the second batch";
    EXPECT_TRUE(At(15, 105, {0, 0, 0, 255}, 0)) << "no 1002nd light";
}

TEST_F(LightGlTest, BlendModesCombineLightAndScene)
{
    // Source texel and destination colour chosen so every factor of the table matters.
    const std::uint8_t s[4] = {102, 153, 51, 128};
    const std::uint8_t d[4] = {128, 64, 255, 255};
    // A single texel gives the whole quad one colour, so the pixel that is read does not depend on
    // texture coordinates.
    Texture source(1, 1, GL_NEAREST, GL_CLAMP_TO_EDGE);
    source.SetData(s, 4);
    TestSupport::RenderTarget scene(16, 16);

    using Blend = float (*)(float s, float sa, float d);
    struct Case
    {
        std::int32_t mode;
        Blend expected;
    };
    // In the red channel the formulas give 115, 166, 230, 179, 102 and 51 in this order, far
    // enough apart that no mode passes for another within the tolerance of 2.
    const Case cases[] = {
        {INTERPOLATE, [](float s, float sa, float d) { return s * sa + d * (1 - sa); }},
        {PREMULTIPLY, [](float s, float sa, float d) { return s + d * (1 - sa); }},
        {NOBLEND, [](float s, float, float d) { return s + d; }},
        {ADDITIVE, [](float s, float sa, float d) { return s * sa + d; }},
        {MULTIPLY, [](float s, float, float d) { return 2 * s * d; }},
        {LIGHTMAP, [](float s, float, float d) { return s * d; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Each draw changes the destination, so it is cleared back to d for every mode.
        scene.Clear(d[0] / 255.0f, d[1] / 255.0f, d[2] / 255.0f, d[3] / 255.0f);
        _quad->SetProjection(ScreenProjection(), c.mode);
        _quad->Draw(source.GetID());
        Rgba expected;
        std::uint8_t* out[4] = {&expected.r, &expected.g, &expected.b, &expected.a};
        // Alpha goes through the same formula as the colours, with the source alpha as both s and
        // sa.
        for (int k = 0; k < 4; ++k)
            *out[k] = Byte(c.expected(s[k] / 255.0f, s[3] / 255.0f, d[k] / 255.0f));
        EXPECT_TRUE(scene.PixelNear(8, 8, expected, 2));
    }
    // A value outside the table leaves the last blend function in force.
    SetBlendMode(LIGHTMAP);
    scene.Clear(d[0] / 255.0f, d[1] / 255.0f, d[2] / 255.0f, d[3] / 255.0f);
    _quad->SetProjection(ScreenProjection(), 6);
    _quad->Draw(source.GetID());
    // These are the LIGHTMAP products s * d, which shows that mode 6 changed nothing: red is 0.4 *
    // 128 / 255, about 0.2, or 51.
    EXPECT_TRUE(scene.PixelNear(8, 8, {Byte(0.4f * 128 / 255.0f), Byte(0.6f * 64 / 255.0f), Byte(0.2f), Byte(128 / 255.0f)}, 2));
}

TEST_F(LightGlTest, TheLightMapCompositeLiesOneToOneOverTheScene)
{
    BeginLights(0.5f, NOBLEND);
    // With q = 0 and equal limits the light is a flat square from 250 to 350. Its 0.5 adds to the
    // fog's 0.5, so the map is 1 inside and 0.5 outside.
    _lights->AddSpotLight(glm::vec3(300, 300, 0), 0.0f, glm::vec2(100, 100), glm::vec4(0.5f, 0.5f, 0.5f, 0.0f), 1.0f,
                          1.0f, 0.0f, 1.0f, 1.0f);
    _lights->Flush();

    TestSupport::RenderTarget scene(Map().GetWidth(), Map().GetHeight());
    struct Case
    {
        std::int32_t mode;
        Rgba fogged, lit;
    };
    // LIGHTMAP multiplies by the light map; MULTIPLY doubles it, so 0.5 leaves the scene as it is.
    const Case cases[] = {{LIGHTMAP, {102, 51, 128, 255}, {204, 102, 255, 255}},
                          {MULTIPLY, {204, 102, 255, 255}, {255, 204, 255, 255}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // The scene is 204, 102, 255. Under fog LIGHTMAP halves red to 102. In the light MULTIPLY
        // doubles it: red 1.6 saturates at 255 and green 0.8 gives 204.
        scene.Clear(0.8f, 0.4f, 1.0f, 1.0f);
        _quad->SetProjection(ScreenProjection(), c.mode);
        _quad->Draw(Map().GetColorAttachment());
        EXPECT_TRUE(scene.PixelNear(20, 20, c.fogged, 2));
        EXPECT_TRUE(scene.PixelNear(300, 300, c.lit, 2)) << "the light at its own pixel";
        // Ten pixels above the light's upper edge at 350, so a composite that is shifted or
        // stretched upwards would show here.
        EXPECT_TRUE(scene.PixelNear(300, 360, c.fogged, 2));
    }
}
