// The camera's screen effects drawn: the cinematic bars closed in, the fade to black half way,
// the veil of a Ui Blur room with the labels in front of it, a swipe sliding back and a seeded
// shake of the following camera. The camera scripts run by hand each frame beside the systems. Checked at probe pixels and against golden images;
// a failing run saves the frame it got. BREVITANE_UPDATE_GOLDEN=1 rewrites them.

#include "Architecture/ECS/Core.h"
#include "GameComponents/AllComponents.h"
#include "Math/MathLib.h"
#include "Scripting/CameraScripts.h"
#include "WinFramework/FrameTimer.h"

#include "Support/FakeClock.h"
#include "Support/GoldenImage.h"
#include "Support/ImageFixtures.h"
#include "Support/PlacedEntity.h"
#include "Support/SceneRenderFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using TestSupport::Rgba;

namespace
{
    const std::string GOLDEN_FOLDER = std::string(TESTS_SOURCE_DIR) + "Scripting/Golden/";

    const Rgba BACKDROP{60, 160, 90, 255};

    class CameraScriptsGlTest : public TestSupport::SceneRenderFixture
    {
    protected:
        void SetUp() override
        {
            SceneRenderFixture::SetUp();
            if (HasFatalFailure())
                return;
            AddSolidTexture("White.png", {255, 255, 255, 255});
            AddSolidTexture("Backdrop.png", {BACKDROP.r, BACKDROP.g, BACKDROP.b, 255});
            AddBarsMask();
            Build();
        }

        // Open (white) in the top and bottom quarters, closed in between: the window 0.25 to 0.75
        // shows no bar, 0.15 to 0.85 a bar at each edge.
        void AddBarsMask()
        {
            constexpr int SIZE = 64;
            std::vector<std::uint8_t> mask(SIZE * SIZE * 4, 255);
            for (int y = SIZE / 4; y < SIZE * 3 / 4; ++y)
                for (int x = 0; x < SIZE; ++x)
                    for (int c = 0; c < 3; ++c)
                        mask[(y * SIZE + x) * 4 + c] = 0;
            const std::filesystem::path path = _dir.Path() / "Mask_Bars.png";
            TestSupport::WritePng(path, SIZE, SIZE, 4, mask);
            _textures.Load("Mask_Bars.png", path.string().c_str());
        }

        // A full-screen sprite of the texture: in screen space (a rect transform) or in the
        // world in front of the camera (a transform), where the labels are drawn too.
        Entity FullScreenSprite(const std::string& name, const MathLib::Vector4D& colour, std::int32_t layer,
                                bool screenSpace, const std::string& texture = "White.png")
        {
            World& w = _ecs->WorldAt(0);
            const Entity e = w.CreateEntity(name, true);
            const MathLib::Vector3D scale(20.0f, 11.25f, 0.0f); // 64 pixels each: 1280 x 720
            if (screenSpace)
            {
                auto rect = std::make_unique<cRectTransform>();
                rect->SetPosition(MathLib::Vector3D(0.0f, 0.0f, 1.0f));
                rect->SetScale(scale);
                w.AddComponent<cRectTransform>(e, std::move(rect));
            }
            else
            {
                auto transform = std::make_unique<cTransform>();
                transform->SetGlobalPosition(MathLib::Vector3D(0.0f, 0.0f, 1.0f), true);
                transform->SetGlobalScale(scale);
                w.AddComponent<cTransform>(e, std::move(transform));
            }
            auto sprite = std::make_unique<cSprite>();
            sprite->SetTexture(texture.c_str());
            sprite->Dimension = MathLib::Vector2D(64.0f, 64.0f);
            sprite->SetSpriteColor(colour);
            sprite->layer = layer;
            w.AddComponent<cSprite>(e, std::move(sprite));
            return e;
        }

        void Build()
        {
            World& w = _ecs->WorldAt(0);
            player = TestSupport::PlaceEntity(w, "PlayerZuz", MathLib::Vector3D(-50.0f, -50.0f, 1.0f));
            camera = TestSupport::PlaceEntity(w, "Game Camera Entity", MathLib::Vector3D(0.0f, 0.0f, 1.0f));
            auto c = std::make_unique<cCamera>();
            c->playerEntity.Setter(player); // as the camera's own script hooks it up
            c->orthographicSize = 1.0f;
            c->defaultValue = 1.0f;
            c->backgroundColor = MathLib::Vector4D(0.1f, 0.1f, 0.1f, 1.0f);
            w.AddComponent<cCamera>(camera, std::move(c));
            const Entity light = TestSupport::PlaceEntity(w, "Global Light", MathLib::Vector3D(0.0f, 0.0f, 1.0f));
            auto l = std::make_unique<cGlobalLight>();
            l->AmbienceColor = MathLib::Vector4D(1, 1, 1, 1);
            l->FogColor = MathLib::Vector4D(1, 1, 1, 1);
            l->LightsBlendMode = NOBLEND;
            l->LightmapBlendMode = MULTIPLY;
            w.AddComponent<cGlobalLight>(light, std::move(l));

            FullScreenSprite("Backdrop", MathLib::Vector4D(1, 1, 1, 1), 10, false, "Backdrop.png");
            label = TestSupport::PlaceEntity(w, "Caption", MathLib::Vector3D(-0.5f, 0.0f, 1.0f));
            auto text = std::make_unique<cLabel>();
            text->SetText("VEIL");
            text->SetFontName("Sans.ttf");
            text->SetFontSize(96);
            text->SetFontColor(MathLib::Vector4D(1, 1, 1, 1));
            text->Layer = 0;
            w.AddComponent<cLabel>(label, std::move(text));

            bars = FullScreenSprite("CinematicBars", MathLib::Vector4D(0, 0, 0, 1), -20, true);
            auto mask = std::make_unique<cMask>();
            mask->SetTexture("Mask_Bars.png");
            mask->SetMinUV(MathLib::Vector2D(0.0f, 0.25f));
            mask->SetMaxUV(MathLib::Vector2D(1.0f, 0.75f));
            w.AddComponent<cMask>(bars, std::move(mask));

            barsScript.entityID = bars;
        }

        // "CinematicFade", clear: in the world (where the labels are drawn in front of it) or in
        // screen space (where a swipe can move it).
        void AddFade(bool screenSpace)
        {
            fade = FullScreenSprite("CinematicFade", MathLib::Vector4D(0, 0, 0, 0), -10, screenSpace);
            fadeScript.entityID = fade;
            fadeScript.Start();
        }

        cCamera& Camera() { return *_ecs->core.GetComponent<cCamera>(camera); }

        void Frames(int count)
        {
            for (int frame = 0; frame < count; ++frame)
            {
                FrameTimer::StartFrame();
                _clock.Advance(1);
                FrameTimer::EndFrame();
                if (fade != 0)
                    fadeScript.Update();
                barsScript.Update();
                if (follow.entityID != 0)
                    follow.Update();
                _ecs->core.Update();
            }
            _ecs->core.Render();
            glFinish();
        }

        // A screen pixel in pixels from the centre of the view.
        Rgba At(float px, float py)
        {
            int sx = 0, sy = 0;
            ToScreen(px, py, 0.0f, 0.0f, sx, sy);
            return TestSupport::ReadPixel(sx, sy);
        }
        ::testing::AssertionResult Near(float px, float py, Rgba expected, int tolerance)
        {
            int sx = 0, sy = 0;
            ToScreen(px, py, 0.0f, 0.0f, sx, sy);
            return TestSupport::PixelNear(sx, sy, expected, tolerance, _settings.screenWidth, _settings.screenHeight);
        }

        void CheckGolden(const std::string& name)
        {
            const std::string path = GOLDEN_FOLDER + name + ".png";
            bool written = false;
            EXPECT_TRUE(TestSupport::MatchesGolden(path, "CameraScriptsGlTest_" + name, _settings.screenWidth,
                                                   _settings.screenHeight, written));
            if (written)
                GTEST_SKIP() << "golden image written to " << path;
        }

        static Rgba Scaled(Rgba c, float f)
        {
            const auto s = [f](std::uint8_t v) { return static_cast<std::uint8_t>(static_cast<float>(v) * f + 0.5f); };
            return Rgba{s(c.r), s(c.g), s(c.b), 255};
        }

        TestSupport::FakeClock _clock{60, 0};
        CameraEffectsFadeScript fadeScript;
        CameraEffectsCinematicScript barsScript;
        CameraSmoothDamp follow;
        Entity player = 0, camera = 0, label = 0, fade = 0, bars = 0;
    };
}

TEST_F(CameraScriptsGlTest, BarsClosedIn)
{
    Camera().showCinematicBars = true;
    Frames(150);
    const cMask& mask = *_ecs->core.GetComponent<cMask>(bars);
    EXPECT_NEAR(mask.MinUV.y, 0.15f, 1e-3f);
    EXPECT_NEAR(mask.MaxUV.y, 0.85f, 1e-3f);
    // A bar a seventh of the height at each edge, the middle open.
    EXPECT_TRUE(Near(0.0f, 330.0f, Rgba{0, 0, 0, 255}, 6)) << "top bar";
    EXPECT_TRUE(Near(0.0f, -330.0f, Rgba{0, 0, 0, 255}, 6)) << "bottom bar";
    EXPECT_TRUE(Near(300.0f, 200.0f, BACKDROP, 6)) << "below the top bar";
    CheckGolden("CameraBars");
}

TEST_F(CameraScriptsGlTest, FadeToBlackHalfWay)
{
    AddFade(false);
    Camera().fadeToBlack = true;
    Frames(14); // 1 - 0.95^14: just over half
    const float alpha = _ecs->core.GetComponent<cSprite>(fade)->SpriteColor.w;
    EXPECT_NEAR(alpha, 0.512f, 0.002f);
    EXPECT_TRUE(Near(300.0f, 200.0f, Scaled(BACKDROP, 1.0f - alpha), 6)) << "the backdrop half dark";
    CheckGolden("CameraFadeHalf");
}

TEST_F(CameraScriptsGlTest, VeilWithTheLabelsInFront)
{
    AddFade(false);
    // A Ui Blur room around the player: the room system raises the veil and lowers the labels'
    // layers; world-space text is drawn in front of the world's sprites either way.
    World& w = _ecs->WorldAt(0);
    const Entity room = TestSupport::PlaceEntity(w, "Room", MathLib::Vector3D(10.0f, 10.0f, 1.0f));
    auto r = std::make_unique<cRoom>();
    r->RoomType = UiBlur;
    r->RoomScale = MathLib::Vector3D(2.0f, 2.0f, 0.0f);
    r->NextCondition = true;
    w.AddComponent<cRoom>(room, std::move(r));
    _ecs->core.GetComponent<cTransform>(player)->SetGlobalPosition(MathLib::Vector3D(10.0f, 10.0f, 1.0f), true);
    testing::internal::CaptureStdout();
    Frames(150);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Camera().uiBlur);
    EXPECT_EQ(_ecs->core.GetComponent<cLabel>(label)->Layer, -15);
    EXPECT_NEAR(_ecs->core.GetComponent<cSprite>(fade)->SpriteColor.w, 0.65f, 1e-3f);
    EXPECT_TRUE(Near(300.0f, 200.0f, Scaled(BACKDROP, 0.35f), 6)) << "the veiled backdrop";
    // Some glyph pixel of the label at full brightness: drawn in front of the veil.
    bool bright = false;
    for (float x = -250.0f; x < 0.0f && !bright; x += 2.0f)
        for (float y = -60.0f; y < 60.0f && !bright; y += 2.0f)
        {
            const Rgba p = At(x, y);
            bright = p.r > 240 && p.g > 240 && p.b > 240;
        }
    EXPECT_TRUE(bright) << "the label in front of the veil";
    CheckGolden("CameraVeil");
}

TEST_F(CameraScriptsGlTest, SwipeFromTheRightSlidingBack)
{
    AddFade(true);
    Camera().swipeDirection = 3;
    Frames(7);
    // Black at (5, 0) in the swipe's frame, then a tenth of the way back and 5 % lighter a frame.
    EXPECT_EQ(Camera().swipeDirection, 0);
    const float x = _ecs->core.GetComponent<cRectTransform>(fade)->Position.x;
    const float alpha = _ecs->core.GetComponent<cSprite>(fade)->SpriteColor.w;
    EXPECT_NEAR(x, 5.0f * std::pow(0.9f, 7.0f), 1e-3f);
    EXPECT_NEAR(alpha, std::pow(0.95f, 6.0f), 1e-3f);
    const float leftEdge = (x * 256.0f) - 640.0f; // pixels from the centre
    EXPECT_TRUE(Near(leftEdge + 40.0f, 200.0f, Scaled(BACKDROP, 1.0f - alpha), 6)) << "under the swiped sprite";
    EXPECT_TRUE(Near(leftEdge - 40.0f, 200.0f, BACKDROP, 6)) << "left of it";
    CheckGolden("CameraSwipe");
}

TEST_F(CameraScriptsGlTest, SeededShakeOfTheFollowingCamera)
{
    _ecs->core.GetComponent<cTransform>(player)->SetGlobalPosition(MathLib::Vector3D(0.0f, 0.0f, 1.0f), true);
    follow.entityID = camera;
    follow.Start();
    MathLib::SeedRandom(5); // a seed whose shake at this frame is well off the player
    Camera().shakeCamera = true;
    Frames(30);
    // Off the player by at most the amplitude times the falloff of half a second.
    const MathLib::Vector3D at = _ecs->core.GetComponent<cTransform>(camera)->GetGlobalPosition();
    EXPECT_GT(std::fabs(at.x), 0.2f);
    EXPECT_LE(std::fabs(at.x), 0.875f + 1e-4f);
    EXPECT_LE(std::fabs(at.y), 0.875f + 1e-4f);
    // The backdrop (5 x 2.8125 units round the origin) seen from the shaken camera: its edge
    // on the side the camera moved to lies inside the view.
    const float edgeX = (at.x > 0.0f ? 2.5f - at.x : -2.5f - at.x) * 256.0f;
    const float inward = at.x > 0.0f ? -20.0f : 20.0f;
    EXPECT_TRUE(Near(edgeX + inward, 0.0f, BACKDROP, 6)) << "inside the backdrop";
    EXPECT_TRUE(Near(edgeX - inward, 0.0f, Rgba{26, 26, 26, 255}, 6)) << "past its edge";
    CheckGolden("CameraShake");
}
