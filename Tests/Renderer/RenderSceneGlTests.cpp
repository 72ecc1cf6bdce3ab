// One headless frame of a fixture scene through the whole rendering path: camera binding, the
// light map, the world pass (sprites with layer parallax, a masked sprite, a label, a tilemap
// with skipped rows, seeded particles, a speech bubble), the composite and the screen pass.
// Checked at probe pixels and against a golden image; a failing run saves the frame it got.
// BREVITANE_UPDATE_GOLDEN=1 rewrites the golden image from the frame.

#include "Architecture/ECS/Core.h"
#include "GameComponents/AllComponents.h"
#include "Managers/ResourceManager/DialogueResourceManager.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Math/MathLib.h"
#include "Renderer/CameraSystem.h"
#include "Renderer/Font/Font.h"
#include "Renderer/Font/FontManager.h"
#include "Renderer/LightRenderer.h"
#include "Renderer/RenderCommands.h"
#include "Renderer/RenderSystem.h"
#include "Renderer/Renderer2D.h"
#include "WinFramework/FrameTimer.h"

#include "Support/FakeClock.h"
#include "Support/GameWindowFixture.h"
#include "Support/GoldenImage.h"
#include "Support/SceneRenderFixture.h"
#include "Support/HeadlessCore.h"
#include "Support/ImageFixtures.h"
#include "Support/TempDir.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using TestSupport::Rgba;

namespace
{
    // The folder macro and the relative path are joined with no separator, so the macro has to end
    // in a slash.
    const std::string GOLDEN = std::string(TESTS_SOURCE_DIR) + "Renderer/Golden/FixtureScene.png";

    // One scene entity: its components' ids and JSON bodies.
    struct SceneEntity
    {
        std::string name;
        // The map keeps one component per id and yields them in ascending id order, which is the
        // order SceneText writes them in whatever order an entity lists them.
        std::map<int, std::pair<std::string, std::string>> components; // id -> (class, body)
        // The number is the index in the scene vector plus one. Right after a parent is pushed,
        // scene.size() is therefore that parent's number.
        std::size_t parent = 0; // entity number of the parent, 0 for a root
    };

    // Local and global values are written as the same numbers, which only fits an entity without a
    // parent. A child needs ChildTransform, where the two differ.
    std::string Transform(float x, float y, float sx = 1.0f, float sy = 1.0f, float rotate = 0.0f)
    {
        std::ostringstream s;
        s << "{\"Position\":[" << x << "," << y << ",0],\"Scale\":[" << sx << "," << sy << ",0],\"Rotate\":" << rotate
          << ",\"Global Position\":[" << x << "," << y << ",0],\"Global Scale\":[" << sx << "," << sy
          << ",0],\"Global Rotate\":" << rotate << "}";
        return s.str();
    }

    // Turns the entity list into the world JSON that LoadSceneFromString takes. Names and
    // component bodies are pasted in unescaped, so a name must hold no quote or backslash and a
    // body must already be valid JSON.
    std::string SceneText(const std::vector<SceneEntity>& entities)
    {
        // Entity numbers count from 1; children are linked first child, then next sibling.
        std::vector<std::size_t> firstChild(entities.size() + 1, 0), nextSibling(entities.size() + 1, 0);
        // Walking backwards puts each entity at the front of its parent's list, so siblings end up
        // in ascending order. With 2 and 3 both under 1, i = 3 sets firstChild[1] = 3, then i = 2
        // sets nextSibling[2] = 3 and firstChild[1] = 2. The index is unsigned, so the loop has to
        // stop at 1 and not test for a value below 0.
        for (std::size_t i = entities.size(); i >= 1; --i)
            if (const std::size_t parent = entities[i - 1].parent)
            {
                nextSibling[i] = firstChild[parent];
                firstChild[parent] = i;
            }
        std::ostringstream s;
        s << "{\"Game World\":\"Fixture\",\"Number of Entity\":" << entities.size() << ",\"Contents\":{";
        for (std::size_t i = 0; i < entities.size(); ++i)
        {
            const SceneEntity& e = entities[i];
            std::string signature(64, '0');
            // The signature is a bit set written as text, highest bit first, so id n sits at
            // character 63 - n and id 0 is the last character. These two bits are set for every
            // entity because their bodies are written below without being listed in components.
            signature[63 - COMPONENT_ENTITYINFO] = '1';
            signature[63 - COMPONENT_HEIRACHY] = '1';
            for (const auto& [id, component] : e.components)
                signature[63 - id] = '1';
            s << (i ? "," : "") << "\"ENTITY " << i + 1 << "\":{\"Signature\":\"" << signature
              << "\",\"class cEntityInfo\":{\"Entity ID\":" << i + 1 << ",\"Entity Name\":\"" << e.name
              << "\",\"Entity Tags\":\"Untagged\",\"isPrefab\":false,\"usingPrefab\":false,\"Prefab Name\":\"None\"}";
            // firstChild and nextSibling are indexed by entity number, hence i + 1. A 0 in any of
            // the three links means there is none.
            s << ",\"class cHeirachy\":{\"Left Child\":" << firstChild[i + 1] << ",\"Right Sibling\":" << nextSibling[i + 1]
              << ",\"Parent\":" << e.parent << "}";
            for (const auto& [id, component] : e.components)
                s << ",\"class " << component.first << "\":" << component.second;
            s << "}";
        }
        s << "}}";
        return s.str();
    }

    // A camera at (cameraX, 0) units on a brown background, and a white ambience whose light map
    // leaves colours as they are.
    std::vector<SceneEntity> CameraAndLight(float cameraX)
    {
        // The background times 255 is 76.5, 51 and 25.5, which is where the probe colour 77, 51,
        // 26 comes from. Changing it here means changing the probes and the golden image too.
        return {{"Camera",
                 {{COMPONENT_TRANSFORM, {"cTransform", Transform(cameraX, 0.0f)}},
                  {COMPONENT_CAMERA, {"cCamera", "{\"Orthographic Size\":1,\"Background Color\":[0.3,0.2,0.1,1]}"}}}},
                {"Global Light",
                 {{COMPONENT_TRANSFORM, {"cTransform", Transform(0, 0)}},
                  {COMPONENT_GLOBALLIGHT,
                   {"cGlobalLight", "{\"Ambience Color\":[1,1,1,1],\"Ambience Intensity\":1,\"Fog Color\":[1,1,1,1],"
                                    "\"Lights Blend Mode\":2,\"Lightmap Blend Mode\":4}"}}}}};
    }

    // Tiles of one set: rows far below the view first (passed over), a visible row, a row above.
    std::string TileInfo()
    {
        // Writes 10 x 100 + 4 + 1 = 1005 tiles. FixtureScene states that number as tileCount, so a
        // change to the loops has to be repeated there.
        std::ostringstream s;
        s << "[";
        bool first = true;
        auto tile = [&](int x, int y) {
            s << (first ? "" : ",") << "{\"posX\":" << x << ",\"posY\":" << y
              << ",\"minUV\":[0,0],\"maxUV\":[1,1]}";
            first = false;
        };
        // Covers y from -60 to -51, a thousand tiles that come ahead of the visible ones in the
        // list. A tilemap that stopped at the first row out of view would lose the row at y = 0
        // and fail the tile probe.
        for (int y = -60; y < -50; ++y)
            for (int x = -50; x < 50; ++x)
                tile(x, y);
        for (int x = 0; x < 4; ++x)
            tile(x, 0);
        tile(0, 100);
        s << "]";
        return s.str();
    }

    // Positions are in units of 256 pixels and the probes in the test are in pixels, so the two
    // have to move together: 0.8 here is 204.8 there. Each probed sprite is placed apart from the
    // others so that its probe meets one colour.
    std::vector<SceneEntity> FixtureScene()
    {
        auto sprite = [](const std::string& texture, int layer) {
            return "{\"Texture Name\":\"" + texture + "\",\"Size\":[64,64],\"Dimensions\":[64,64],\"Layer\":" +
                   std::to_string(layer) + "}";
        };
        auto label = [](const std::string& text) {
            return "{\"Text\":\"" + text + "\",\"Font Name\":\"Sans.ttf\",\"Font Size\":32,\"Font Color\":[1,1,1,1]}";
        };
        // The camera stands off the origin because parallax depends on its position: with the
        // camera at 0 a layer factor would shift nothing and the parallax probes would prove
        // nothing.
        std::vector<SceneEntity> scene = CameraAndLight(1.0f);
        scene.push_back({"Red", {{COMPONENT_TRANSFORM, {"cTransform", Transform(0.0f, 0.8f)}},
                                 {COMPONENT_SPRITE, {"cSprite", sprite("Red.png", 0)}}}});
        // At 0.5 units this sprite would be drawn at x = 128 without parallax. The test gives
        // layer 3 a factor that moves it to 256.
        scene.push_back({"Parallax Green", {{COMPONENT_TRANSFORM, {"cTransform", Transform(0.5f, 0.8f)}},
                                            {COMPONENT_SPRITE, {"cSprite", sprite("Green.png", 3)}}}});
        scene.push_back({"Masked Blue",
                         {{COMPONENT_TRANSFORM, {"cTransform", Transform(1.5f, 0.8f)}},
                          {COMPONENT_SPRITE, {"cSprite", sprite("Blue.png", 0)}},
                          {COMPONENT_MASK, {"cMask", "{\"Mask Texture Name\":\"Mask_Half.png\"}"}}}});
        // SetUp adds no texture of this name. The probe at (-256, -51.2), which is this position
        // times 256, expects plain background.
        scene.push_back({"Missing Texture", {{COMPONENT_TRANSFORM, {"cTransform", Transform(-1.0f, -0.2f)}},
                                             {COMPONENT_SPRITE, {"cSprite", sprite("Missing.png", 0)}}}});
        scene.push_back({"Label", {{COMPONENT_TRANSFORM, {"cTransform", Transform(-0.5f, 0.2f)}},
                                   {COMPONENT_LABEL, {"cLabel", label("Brevitane")}}}});
        // The tile set's name appears twice, in the list of texture names and as the key in front
        // of its tiles, and both have to match the texture added in SetUp.
        scene.push_back({"Tiles",
                         {{COMPONENT_TRANSFORM, {"cTransform", Transform(0.0f, -1.0f)}},
                          {COMPONENT_TILEMAP,
                           {"cTilemap", "{\"gridDimension\":64,\"tileCount\":1005,\"textureCount\":1,\"layer\":2,"
                                        "\"tilesTexturename\":[\"Tile.png\"],\"All Tile Info\":[\"Tile.png\"," +
                                            TileInfo() + "]}"}}}});
        // Velocity and size have a variance, so the particles' look depends on random numbers. The
        // golden image can only match because the test seeds the generator first.
        scene.push_back({"Sparks",
                         {{COMPONENT_TRANSFORM, {"cTransform", Transform(-0.5f, -0.6f)}},
                          {COMPONENT_PARTICLEEMITTER,
                           {"cParticleEmitter", "{\"Simulate\":true,\"Loop\":false,\"Emission Rate\":[30,100],"
                                                "\"Total Duration\":5,\"Velocity\":[0,0],\"Velocity Variance\":[20,20],"
                                                "\"Size Start\":12,\"Size Variance\":4,\"Size End\":12,"
                                                "\"Color Start\":[1,0,1,1],\"Color End\":[1,0,1,1],\"Layer\":-5}"}}}});
        scene.push_back({"Bubble",
                         {{COMPONENT_TRANSFORM, {"cTransform", Transform(-0.6f, 0.35f)}},
                          {COMPONENT_LABEL, {"cLabel", "{\"Text\":\"Hi\",\"Font Name\":\"Sans.ttf\",\"Font Size\":32,"
                                                       "\"Font Color\":[0,0,0,1],\"Layer\":0}"}},
                          {COMPONENT_DYNAMICBACKGROUND,
                           {"cDynamicBackground", "{\"Texture Name\":\"Bubble.png\",\"Border Padding\":[16,16],"
                                                  "\"Tail Texture Name\":\"Tail.png\",\"Tail Size\":[24,24]}"}}}});
        // The rectangle transform is left empty here. The test sets its position through the
        // component once the scene is loaded.
        scene.push_back({"Ui", {{COMPONENT_RECTTRANSFORM, {"cRectTransform", "{}"}},
                                {COMPONENT_SPRITE, {"cSprite", sprite("Ui.png", 0)}}}});
        scene.push_back({"Point Light",
                         {{COMPONENT_TRANSFORM, {"cTransform", Transform(-1.5f, 0.8f)}},
                          {COMPONENT_POINTLIGHT,
                           {"cPointLight", "{\"Radius\":1,\"Constant\":1,\"Linear\":1,\"Quadratic\":1,\"Light Color\":[1,0.8,0.5,1]}"}}}});
        scene.push_back({"Spot Light",
                         {{COMPONENT_TRANSFORM, {"cTransform", Transform(2.6f, -0.8f, 0.8f, 1.2f)}},
                          {COMPONENT_SPOTLIGHT, {"cSpotLight", "{\"Light Color\":[0.5,0.5,1,1]}"}}}});
        return scene;
    }

    // Adds the scene's textures to the render fixture and turns probe positions in scene pixels
    // into screen pixels. The probes assume a camera at 1 unit, as FixtureScene sets it; a derived
    // test with another camera has to call ToScreen itself.
    class RenderSceneGlTest : public TestSupport::SceneRenderFixture
    {
    protected:
        void SetUp() override
        {
            // A fatal assertion in the base SetUp only returns from that function, so without this
            // check the textures would be added to a fixture that failed to start.
            SceneRenderFixture::SetUp();
            if (HasFatalFailure())
                return;
            // The names are the ones the scene's JSON refers to, and the colours are repeated in
            // the probes of the test below.
            AddSolidTexture("Red.png", {230, 30, 30, 255});
            AddSolidTexture("Green.png", {30, 200, 60, 255});
            AddSolidTexture("Blue.png", {40, 60, 230, 255});
            AddSolidTexture("Tile.png", {200, 180, 40, 255});
            AddSolidTexture("Bubble.png", {235, 235, 235, 255}, 96);
            AddSolidTexture("Tail.png", {180, 180, 180, 255}, 32);
            AddSolidTexture("Ui.png", {40, 220, 220, 255});
            AddHalfMask("Mask_Half.png");
        }

        ::testing::AssertionResult At(float px, float py, Rgba expected, int tolerance, bool screenSpace = false)
        {
            int sx = 0, sy = 0;
            // The 256 is the camera's x of 1 unit in pixels, which world positions are shifted by.
            // Screen-space sprites do not follow the camera, so they are probed with no shift.
            ToScreen(px, py, screenSpace ? 0.0f : 256.0f, 0.0f, sx, sy);
            return TestSupport::PixelNear(sx, sy, expected, tolerance, _settings.screenWidth, _settings.screenHeight);
        }
        ::testing::AssertionResult NotAt(float px, float py, Rgba unexpected, int tolerance)
        {
            int sx = 0, sy = 0;
            ToScreen(px, py, 256.0f, 0.0f, sx, sy);
            return TestSupport::PixelFar(sx, sy, unexpected, tolerance, _settings.screenWidth, _settings.screenHeight);
        }
    };
}

TEST_F(RenderSceneGlTest, FixtureSceneMatchesProbesAndTheGoldenImage)
{
    Core& core = _ecs->core;
    // Seeding has to come before the load and the frame, so that whatever they draw from the
    // generator starts from the same point in each run.
    MathLib::SeedRandom(1234);
    core.LoadSceneFromString(SceneText(FixtureScene()));
    // An entity number of 0 means the name was not found. The assertion ends the test there,
    // before GetComponent is asked about an entity that does not exist.
    const Entity ui = core.FindEntityByName("Ui");
    ASSERT_NE(ui, 0u);
    // In pixels this is (2 x 256, -1 x 256) = (512, -256), the place where the UI probe looks.
    core.GetComponent<cRectTransform>(ui)->Position = MathLib::Vector3D(2.0f, -1.0f, 0.0f);
    std::shared_ptr<RenderSystem> render = core.GetSystem<RenderSystem>();
    ASSERT_NE(render, nullptr);
    // A layer moves by minus its factor times the camera's x, so -0.5 gives +128 pixels. Should
    // the next call wrongly reach layer 3, its factor of 4 would shift the green sprite by -1024
    // to x = -896 and the probe at 256 would find background.
    render->SetLayerParallax(2, 5, -0.5f);
    render->SetLayerParallax(1, 3, 4.0f); // the last layer is exclusive: neither layer 0 nor 3

    // The fake clock moves by a fixed step between the start and the end of the frame, so the
    // frame time that Update works with does not depend on the speed of the machine. It has to be
    // set before Update runs.
    TestSupport::FakeClock clock(60, 0);
    FrameTimer::StartFrame();
    clock.Advance(1);
    FrameTimer::EndFrame();
    const std::uint64_t drawsBefore = GetDrawCallCount();
    core.Update();
    core.Render();
    // Without this check a frame that submitted nothing would only show up as a row of wrong
    // pixels.
    EXPECT_GT(GetDrawCallCount(), drawsBefore);
    // Waits until the commands of the frame have been carried out before the probes read pixels
    // back.
    glFinish();

    // A frame an earlier run left must not count.
    const std::string frame = "RenderSceneGlTest.FixtureSceneMatchesProbesAndTheGoldenImage.png";
    // Both folders are cleared and later checked, since a saved frame could land in either.
    // Removing a file that is not there is no error, so a first run passes through here as well.
    const std::filesystem::path frameFolders[] = {std::filesystem::current_path(), BREVITANE_TEST_OUTPUT_DIR};
    for (const std::filesystem::path& folder : frameFolders)
        std::filesystem::remove(folder / frame);
    // Camera at 1 unit: x 256. The composite of a light map at 0.5 under MULTIPLY leaves colours.
    const Rgba background{77, 51, 26, 255};
    // The point lies clear of the scene's sprites, so it shows the clear colour after light map
    // and composite. A light map that darkened or tinted the scene would fail here first.
    EXPECT_TRUE(At(-300.0f, -300.0f, background, 3)) << "the camera's background";
    EXPECT_TRUE(At(0.0f, 204.8f, Rgba{230, 30, 30, 255}, 4)) << "a plain sprite";
    // Layer 3 with (2, 5) -> -0.5: drawn at 128 + 0.5 x 256 = 256.
    EXPECT_TRUE(At(256.0f, 204.8f, Rgba{30, 200, 60, 255}, 4)) << "parallax shifts the layer";
    // Catches a sprite drawn twice, once shifted and once at its own position of 0.5 x 256 = 128,
    // which the probe before cannot see.
    EXPECT_TRUE(At(128.0f, 204.8f, background, 3)) << "nothing left at the unshifted place";
    // The sprite is centred at 1.5 x 256 = 384 and 64 pixels wide, so 16 pixels to either side is
    // the middle of a half, well away from the mask's edge.
    EXPECT_TRUE(At(384.0f - 16.0f, 204.8f, Rgba{40, 60, 230, 255}, 4)) << "open half of the mask";
    // Only asks that the pixel is far from blue, by more than 40, and leaves open what shows
    // through the closed half.
    EXPECT_TRUE(NotAt(384.0f + 16.0f, 204.8f, Rgba{40, 60, 230, 255}, 40)) << "closed half of the mask";
    EXPECT_TRUE(At(64.0f, -256.0f, Rgba{200, 180, 40, 255}, 4)) << "a visible tile after the skipped rows";
    EXPECT_TRUE(At(-256.0f, -51.2f, background, 3)) << "a sprite whose texture is missing is not drawn";
    EXPECT_TRUE(At(512.0f, -256.0f, Rgba{40, 220, 220, 255}, 4, true)) << "the UI sprite, not lit";
    // Probes that held save no frame, in the test folder or the working folder.
    for (const std::filesystem::path& folder : frameFolders)
        EXPECT_FALSE(std::filesystem::exists(folder / frame)) << folder;

    // MatchesGolden sets this through a reference when it has rewritten the image instead of
    // comparing against it.
    bool written = false;
    // Glyph edges may round differently between drivers; everything else must match.
    EXPECT_TRUE(TestSupport::MatchesGolden(GOLDEN, "RenderSceneGlTest_FixtureScene", _settings.screenWidth,
                                           _settings.screenHeight, written));
    // A run that wrote the image has compared nothing, so it is reported as skipped and not as
    // passed.
    if (written)
        GTEST_SKIP() << "golden image written to " << GOLDEN;
}

namespace
{
    // Adds the parent's position to the child's to get the global one and takes the child's scale
    // over unchanged. That only holds for a parent with scale 1 and no rotation, as Transform
    // gives by default. A child at (0, 0.6) under (0.9, -0.6) gets the global position (0.9, 0).
    std::string ChildTransform(float x, float y, float parentX, float parentY, float sx, float sy)
    {
        std::ostringstream s;
        s << "{\"Position\":[" << x << "," << y << ",0],\"Scale\":[" << sx << "," << sy << ",0],\"Rotate\":0"
          << ",\"Global Position\":[" << parentX + x << "," << parentY + y << ",0],\"Global Scale\":[" << sx << ","
          << sy << ",0],\"Global Rotate\":0}";
        return s.str();
    }

    // Adds a dialogue manager holding one line of text to the scene fixture, and a way to count
    // coloured pixels within a panel.
    class SpeechBubbleGlTest : public RenderSceneGlTest
    {
    protected:
        void SetUp() override
        {
            RenderSceneGlTest::SetUp();
            if (HasFatalFailure())
                return;
            // The manager is a member of the fixture, so the global pointer set here is only valid
            // until the fixture is destroyed. TearDown has to take it back.
            DialogueResourceManager::SetInstance(&_dialogues);
            const std::filesystem::path line = _dir.WriteFile("Line.dialog", "Hello there");
            // The name given here is the key that the cDialogue component refers to as its first
            // dialogue.
            _dialogues.Load("Line.dialog", line.string().c_str());
            AddSolidTexture("Panel.png", {30, 30, 45, 255}, 96);
        }
        void TearDown() override
        {
            // Cleared before the base TearDown and before the member goes away; otherwise later
            // code could follow a pointer to a destroyed manager.
            DialogueResourceManager::SetInstance(nullptr);
            RenderSceneGlTest::TearDown();
        }

        // Pixels of the panel's outer rectangle within tolerance of colour.
        int CountInPanel(const cDynamicBackground& panel, const cTransform& t, Rgba colour, int tolerance) const
        {
            // Multiplying by (0, 0, 1) leaves only the translation of the parent matrix. The
            // centre is that translation and the local position, both turned into pixels by 256,
            // plus the pixel offset of piece 0.
            const MathLib::Vector3D parent = t.parentMatrix * MathLib::Vector3D(0.0f, 0.0f, 1.0f);
            const float cx = parent.x * 256.0f + t.localPosition.x * 256.0f + panel.piecePositions[0].x;
            const float cy = parent.y * 256.0f + t.localPosition.y * 256.0f + panel.piecePositions[0].y;
            // Piece 0 is measured without the border, so half its size plus one border gives the
            // distance from the centre to the outer edge.
            const float hw = panel.pieceSizes[0].x * 0.5f + panel.BorderPadding.x;
            const float hh = panel.pieceSizes[0].y * 0.5f + panel.BorderPadding.y;
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            // The camera offset is 0, so this only works for a scene whose camera stands at the
            // origin, as CameraAndLight(0.0f) gives.
            ToScreen(cx - hw, cy - hh, 0.0f, 0.0f, x0, y0);
            ToScreen(cx + hw, cy + hh, 0.0f, 0.0f, x1, y1);
            // Pixels read from outside the framebuffer are undefined and could be counted as
            // matches, so the rectangle is cut to the screen first.
            x0 = std::max(x0, 0);
            y0 = std::max(y0, 0);
            x1 = std::min(x1, _settings.screenWidth);
            y1 = std::min(y1, _settings.screenHeight);
            // A panel wholly off the screen leaves a width or height of zero or less, which would
            // be no valid size for the vector or for glReadPixels. It counts as no matching
            // pixels.
            if (x1 <= x0 || y1 <= y0)
                return 0;
            std::vector<Rgba> pixels(static_cast<std::size_t>((x1 - x0) * (y1 - y0)));
            // The pixels are written straight into the Rgba array, so the type has to be exactly
            // four bytes in the order red, green, blue, alpha. With four bytes a pixel, GL's
            // default row alignment adds no padding.
            glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            int count = 0;
            // Each comparison adds 0 or 1 to the count. Alpha is left out, so only the visible
            // colour decides.
            for (const Rgba& p : pixels)
                count += std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
                         std::abs(p.b - colour.b) <= tolerance;
            return count;
        }

        DialogueResourceManager _dialogues;
    };
}

// A speaker's line on a child entity (as the villagers' and the player's speech is) is drawn
// inside its panel: a child on its parent's place, and one lifted above it.
TEST_F(SpeechBubbleGlTest, ADialogueLineUnderAChildTransformLiesInsideItsPanel)
{
    struct Case
    {
        const char* name;
        float parentX, parentY, x, y, scaleX, scaleY;
    };
    // The first case checks a stretched child that shares its parent's place, the second an
    // unscaled one 0.6 units higher, where a wrongly counted local position would push text and
    // panel apart.
    const Case cases[] = {{"On the parent", -1.2f, -0.4f, 0.0f, 0.0f, 3.0f, 2.0f},
                          {"Lifted", 0.9f, -0.6f, 0.0f, 0.6f, 1.0f, 1.0f}};
    std::vector<SceneEntity> scene = CameraAndLight(0.0f);
    for (const Case& c : cases)
    {
        scene.push_back({std::string(c.name) + " Speaker",
                         {{COMPONENT_TRANSFORM, {"cTransform", Transform(c.parentX, c.parentY)}}}});
        // The panel counts its entity's local position twice; a lifted child takes one back out
        // with the panel's offset, as the levels' speech does.
        std::ostringstream bubble;
        // For the lifted child this gives an offset of -0.6 x 256 = -153.6 pixels in y. A zero
        // coordinate is written as -0, which is still a valid JSON number.
        bubble << "{\"Texture Name\":\"Panel.png\",\"Border Padding\":[24,24],\"Manual Offset\":[" << -c.x * 256.0f
               << "," << -c.y * 256.0f << "]}";
        // The size passed as the parent is read before this entity is added, so it is the number
        // of the speaker just pushed. After camera and light that makes the speakers 3 and 5 and
        // their panels 4 and 6.
        scene.push_back({c.name,
                         {{COMPONENT_TRANSFORM,
                           {"cTransform", ChildTransform(c.x, c.y, c.parentX, c.parentY, c.scaleX, c.scaleY)}},
                          {COMPONENT_DIALOGUE, {"cDialogue", "{\"First Dialog\":\"Line.dialog\"}"}},
                          {COMPONENT_LABEL, {"cLabel", "{\"Text\":\"\",\"Alignment\":1,\"Font Name\":\"Sans.ttf\","
                                                       "\"Font Size\":32,\"Font Color\":[1,0.9,0.2,1],\"Layer\":6}"}},
                          {COMPONENT_DYNAMICBACKGROUND, {"cDynamicBackground", bubble.str()}}},
                         scene.size()});
    }
    Core& core = _ecs->core;
    core.LoadSceneFromString(SceneText(scene));
    for (const Case& c : cases)
    {
        const Entity e = core.FindEntityByName(c.name);
        ASSERT_NE(e, 0u) << c.name;
        // The label starts with an empty text, so any words found later must have come from the
        // dialogue that this flag starts. It has to be set before the frames run.
        core.GetComponent<cDialogue>(e)->Interact = true;
    }

    RunFrames(4, true);
    glFinish();
    // The label's colour of 1, 0.9 and 0.2 times 255, rounded.
    const Rgba glyph{255, 230, 51, 255};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Entity e = core.FindEntityByName(c.name);
        const cDynamicBackground& panel = *core.GetComponent<cDynamicBackground>(e);
        const cTransform& t = *core.GetComponent<cTransform>(e);
        // Stops here if the panel is hidden, since its piece positions and sizes would then say
        // nothing about the screen.
        ASSERT_TRUE(panel.Visible);
        EXPECT_EQ(core.GetComponent<cLabel>(e)->Text, "Hello there");
        // The tolerance is tight because the panel is one flat colour. The count is a low floor,
        // so it holds for different panel sizes.
        EXPECT_GT(CountInPanel(panel, t, Rgba{30, 30, 45, 255}, 6), 400) << "the panel itself";
        // Glyph edges are blended with the panel, hence the wide tolerance. The message is only
        // evaluated when the check fails, so a frame is saved only then.
        EXPECT_GT(CountInPanel(panel, t, glyph, 40), 40)
            << "glyphs in the panel; frame: "
            << TestSupport::SaveReadBuffer("SpeechBubbleGlTest", _settings.screenWidth, _settings.screenHeight);
    }
}
