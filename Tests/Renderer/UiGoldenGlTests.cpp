// One frame of screen-space UI built from a scene description: a sprite half-way through its
// tween, a rotated and scaled element, a placed label and a volume slider masked at 0.2. Checked
// at probe pixels and against a golden image; a failing run saves the frame it got.
// BREVITANE_UPDATE_GOLDEN=1 rewrites the golden image from the frame.

#include "Architecture/ECS/Core.h"
#include "GameComponents/AllComponents.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "Scripting/MenuScripts.h"
#include "Scripting/VisualScripts.h"
#include "Tools/ContentDescription/ContentDescription.h"
#include "WinFramework/FrameTimer.h"

#include "Support/FakeClock.h"
#include "Support/GoldenImage.h"
#include "Support/SceneRenderFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using TestSupport::Rgba;

namespace
{
    const std::string GOLDEN = std::string(TESTS_SOURCE_DIR) + "Renderer/Golden/UiScene.png";

    const char* const UI_SCENE = R"({
    "Scene": "Ui.scene",
    "Game World": "Ui",
    "Entities": [
        {"Name": "Camera", "cTransform": {}, "cCamera": {"Orthographic Size": 1.0, "Background Color": [0.1, 0.1, 0.1, 1.0]}},
        {
            "Name": "Global Light",
            "cTransform": {},
            "cGlobalLight": {"Ambience Color": [1, 1, 1, 1], "Fog Color": [1, 1, 1, 1], "Lights Blend Mode": 2,
                             "Lightmap Blend Mode": 4}
        },
        {
            "Name": "Tweened",
            "cRectTransform": {"Position": [-2.0, 0.5, 1.0]},
            "cSprite": {"Texture Name": "Cyan.png", "Dimensions": [64, 64]},
            "cUiLogic": {
                "Animate Time": 1.0,
                "Original Position": [-2.0, 0.5, 1.0], "New Position": [-1.0, 0.5, 1.0],
                "Original Scale": [1.0, 1.0, 0.0], "New Scale": [1.0, 1.0, 0.0],
                "Original Color": [1.0, 1.0, 1.0, 1.0],
                "Activate Flag": true
            }
        },
        {
            "Name": "Turned",
            "cRectTransform": {"Position": [1.0, 0.5, 1.0], "Scale": [2.0, 1.0, 0.0], "Rotate": 1.5707964},
            "cSprite": {"Texture Name": "Red.png", "Dimensions": [64, 64]}
        },
        {
            "Name": "Caption",
            "cRectTransform": {"Position": [-1.0, -0.5, 1.0]},
            "cLabel": {"Text": "UI", "Font Name": "Sans.ttf", "Font Size": 48, "Font Color": [1.0, 1.0, 1.0, 1.0]}
        },
        {
            "Name": "Music Slider",
            "cRectTransform": {"Position": [1.0, -0.5, 1.0], "Scale": [2.0, 1.0, 0.0]},
            "cSprite": {"Texture Name": "Blue.png", "Dimensions": [64, 64]},
            "cMask": {"Mask Texture Name": "Mask_Half.png"}
        }
    ]
})";

    class UiGoldenGlTest : public TestSupport::SceneRenderFixture
    {
    protected:
        void SetUp() override
        {
            SceneRenderFixture::SetUp();
            if (HasFatalFailure())
                return;
            AddSolidTexture("Cyan.png", {40, 220, 220, 255});
            AddSolidTexture("Red.png", {230, 30, 30, 255});
            AddSolidTexture("Blue.png", {40, 60, 230, 255});
            AddHalfMask("Mask_Half.png");
            AudioEngine::SetInstance(&_audio);
        }
        void TearDown() override
        {
            AudioEngine::SetInstance(nullptr);
            SceneRenderFixture::TearDown();
        }

        // A screen-space point in pixels (origin at the centre of the view).
        ::testing::AssertionResult At(float px, float py, Rgba expected, int tolerance)
        {
            int sx = 0, sy = 0;
            ToScreen(px, py, 0.0f, 0.0f, sx, sy);
            return TestSupport::PixelNear(sx, sy, expected, tolerance, _settings.screenWidth, _settings.screenHeight);
        }

        AudioEngine _audio;
    };
}

TEST_F(UiGoldenGlTest, TweenedRotatedLabelledAndMaskedElements)
{
    Core& core = _ecs->core;
    World& world = _ecs->WorldAt(0);
    const ContentDescription::Result scene = ContentDescription::ReadText(world, UI_SCENE, "Ui.json", {});
    ASSERT_TRUE(scene.ok);
    const Entity tweened = core.FindEntityByName("Tweened");
    const Entity slider = core.FindEntityByName("Music Slider");
    SpriteScript tween;
    tween.entityID = tweened;
    OptionMusicMaskScript mask;
    mask.entityID = slider;
    _audio._bgmVolume = 0.2f;

    // Half of the tween's second at 60 frames a second, with the systems running each frame.
    TestSupport::FakeClock clock(60, 0);
    for (int frame = 0; frame < 30; ++frame)
    {
        FrameTimer::StartFrame();
        clock.Advance(1);
        FrameTimer::EndFrame();
        tween.Update();
        mask.Update();
        core.Update();
    }
    core.Render();
    glFinish();

    // Ease-out at half time: three quarters of the way from -512 to -256 pixels.
    EXPECT_NEAR(core.GetComponent<cRectTransform>(tweened)->Position.x, -1.25f, 1e-4f);
    const Rgba background{26, 26, 26, 255};
    EXPECT_TRUE(At(-320.0f, 128.0f, Rgba{40, 220, 220, 255}, 4)) << "the sprite mid-tween";
    EXPECT_TRUE(At(-500.0f, 128.0f, background, 4)) << "nothing left at its start";
    // 128 x 64 turned a quarter: 64 wide and 128 tall around (256, 128).
    EXPECT_TRUE(At(256.0f, 128.0f + 50.0f, Rgba{230, 30, 30, 255}, 4)) << "rotated";
    EXPECT_TRUE(At(256.0f + 50.0f, 128.0f, background, 4)) << "rotated, not only scaled";
    // The window (0.3, 0) to (1, 1) of a mask open on its left half: the slider's left 2/7 show.
    EXPECT_TRUE(At(256.0f - 64.0f + 12.0f, -128.0f, Rgba{40, 60, 230, 255}, 4)) << "open part of the slider";
    EXPECT_FALSE(At(256.0f - 64.0f + 90.0f, -128.0f, Rgba{40, 60, 230, 255}, 40)) << "masked part of the slider";
    // The label: some bright glyph pixels near its place.
    bool glyph = false;
    for (float x = -300.0f; x < -200.0f && !glyph; x += 2.0f)
        for (float y = -160.0f; y < -100.0f && !glyph; y += 2.0f)
        {
            int sx = 0, sy = 0;
            ToScreen(x, y, 0.0f, 0.0f, sx, sy);
            const Rgba p = TestSupport::ReadPixel(sx, sy);
            glyph = p.r > 200 && p.g > 200 && p.b > 200;
        }
    EXPECT_TRUE(glyph) << "the label drawn at its rect transform";

    bool written = false;
    EXPECT_TRUE(TestSupport::MatchesGolden(GOLDEN, "UiGoldenGlTest_UiScene", _settings.screenWidth,
                                           _settings.screenHeight, written));
    if (written)
        GTEST_SKIP() << "golden image written to " << GOLDEN;
}
