// The stamina display drawn: the fixture level at stamina level 3 with 150 of 300, in a frame
// where the segments are needed. Segment 1 is opaque over its base, segment 2 half-transparent
// grey and segment 3 transparent over its opaque base. Checked at probe pixels and against a
// golden image; a failing run saves the frame it got. BREVITANE_UPDATE_GOLDEN=1 rewrites it.

#include "Architecture/ECS/Core.h"
#include "GameComponents/AllComponents.h"
#include "Scripting/MenuScripts.h"
#include "Tools/ContentDescription/ContentDescription.h"

#include "Support/GoldenImage.h"
#include "Support/SceneRenderFixture.h"
#include "Support/StaminaHudLevel.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

using TestSupport::Rgba;

namespace
{
    const std::string GOLDEN = std::string(TESTS_SOURCE_DIR) + "Renderer/Golden/StaminaHud.png";

    const char* const LIGHT = R"(,
        {
            "Name": "Global Light",
            "cTransform": {},
            "cGlobalLight": {"Ambience Color": [1, 1, 1, 1], "Fog Color": [1, 1, 1, 1], "Lights Blend Mode": 2,
                             "Lightmap Blend Mode": 4}
        })";

    constexpr float PIXELS_PER_UNIT = 256.0f; // orthographic size 1 on the 1280 x 720 view

    class StaminaBarGlTest : public TestSupport::SceneRenderFixture
    {
    protected:
        void SetUp() override
        {
            SceneRenderFixture::SetUp();
            if (HasFatalFailure())
                return;
            // The template names DDS textures; the texture manager falls back to these PNG files.
            AddSolidTexture("UI_Stamina_Ball.png", {255, 255, 255, 255}, 32);
            AddSolidTexture("UI_Stamina_BallBase.png", {40, 60, 230, 255}, 40);
            AddSolidTexture("UI_Stamina_Glass.png", {200, 220, 240, 255});
            AddSolidTexture("UI_Stamina_Fill.png", {250, 250, 250, 255});
            AddSolidTexture("UI_Stamina_Mask.png", {255, 255, 255, 255});
            AddSolidTexture("UI_Stamina_Snail.png", {150, 110, 60, 255});
        }

        // The centre of segment k (the group stands at the origin: no script moved it).
        ::testing::AssertionResult Segment(int k, Rgba expected, int tolerance, bool near = true)
        {
            const float x = (-2.0f + 0.2f * static_cast<float>(k - 1)) * PIXELS_PER_UNIT;
            const float y = 1.2f * PIXELS_PER_UNIT;
            int sx = 0, sy = 0;
            ToScreen(x, y, 0.0f, 0.0f, sx, sy);
            const ::testing::AssertionResult got =
                TestSupport::PixelNear(sx, sy, expected, tolerance, _settings.screenWidth, _settings.screenHeight);
            return near ? got : (got ? ::testing::AssertionFailure() << "segment " << k << " is that colour"
                                     : ::testing::AssertionSuccess());
        }
    };
}

TEST_F(StaminaBarGlTest, LevelThreeAtHalfStaminaShowsAHalfTransparentSegment)
{
    Core& core = _ecs->core;
    World& world = _ecs->WorldAt(0);
    ContentDescription::Options options = TestSupport::StaminaHudOptions();
    options.isScript = [](const std::string&) { return true; }; // the scripts are run by hand here
    const ContentDescription::Result level =
        ContentDescription::ReadText(world, TestSupport::StaminaHudLevelText(LIGHT), "StaminaHud.json", options);
    ASSERT_TRUE(level.ok);
    StaminaBarUiControllerScript controller;
    controller.entityID = core.FindEntityByName("StaminaBarUiController");
    controller.Start();
    core.GetComponent<cPlayerAttribute>(core.FindEntityByName("PlayerZuz"))->currentState = FLYING;

    RunFrames(2, false);
    core.Render();
    glFinish();

    const Rgba white{255, 255, 255, 255};
    const Rgba blue{40, 60, 230, 255};
    EXPECT_TRUE(Segment(1, white, 6)) << "segment 1 opaque";
    EXPECT_TRUE(Segment(3, blue, 6)) << "segment 3 transparent over its opaque base";
    EXPECT_TRUE(Segment(2, white, 40, false)) << "segment 2 is not opaque";
    EXPECT_TRUE(Segment(2, blue, 40, false)) << "segment 2 is not missing";
    EXPECT_TRUE(Segment(4, blue, 40, false)) << "segment 4 and its base are not shown";

    bool written = false;
    EXPECT_TRUE(TestSupport::MatchesGolden(GOLDEN, "StaminaBarGlTest_StaminaHud", _settings.screenWidth,
                                           _settings.screenHeight, written));
    if (written)
        GTEST_SKIP() << "golden image written to " << GOLDEN;
}
