/*
 * Brings up everything a scene needs in order to draw, from the window to the Core, and takes it
 * down in reverse order. Textures pass through PNG files on disk, so they take the store's file
 * loading path. RunFrames then steps the Core on fake time, and ToScreen finds where a view point
 * landed on the screen.
 */
#include "Support/SceneRenderFixture.h"

#include "Renderer/CameraSystem.h"
#include "Renderer/LightRenderer.h"
#include "Renderer/Renderer2D.h"
#include "Support/FakeClock.h"
#include "Support/ImageFixtures.h"
#include "WinFramework/FrameTimer.h"

namespace TestSupport
{
    namespace
    {
        const char* const FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    }

    void SceneRenderFixture::SetUp()
    {
        GameWindowFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be tested
        // here before the window is used.
        if (HasFatalFailure())
            return;
        ShowAndSettle();
        PresentFrame(); // the default frame buffer takes the full-screen size
        Renderer2D::SetInstance(std::make_unique<Renderer2D>());
        LightRenderer::SetInstance(std::make_unique<LightRenderer>());
        LightMapQuad::SetInstance(std::make_unique<LightMapQuad>());
        // The stores are members handed over by address, so TearDown has to withdraw them before
        // the fixture is destroyed.
        Texture2DResourceManager::SetInstance(&_textures);
        FontManager::SetInstance(&_fonts);
        _fonts.RegisterFontFile("Sans.ttf", FONT_PATH);
        _ecs = std::make_unique<HeadlessCore>();
        CameraSystem::ResetCurrentCamera();
    }

    void SceneRenderFixture::TearDown()
    {
        CameraSystem::ResetCurrentCamera();
        // The Core goes first, while the stores and renderers that its worlds may use are still
        // installed. After an early return from SetUp the pointer is null and reset does nothing.
        _ecs.reset();
        FontManager::SetInstance(nullptr);
        Texture2DResourceManager::SetInstance(nullptr);
        LightMapQuad::SetInstance(nullptr);
        LightRenderer::SetInstance(nullptr);
        Renderer2D::SetInstance(nullptr);
        GameWindowFixture::TearDown();
    }

    void SceneRenderFixture::AddSolidTexture(const std::string& name, std::vector<std::uint8_t> colour, int size)
    {
        const std::filesystem::path path = _dir.Path() / name;
        WritePng(path, size, size, 4, SolidPixels(size, size, colour));
        _textures.Load(name.c_str(), path.string().c_str());
    }

    void SceneRenderFixture::AddHalfMask(const std::string& name)
    {
        std::vector<std::uint8_t> mask(64 * 64 * 4, 255);
        // Only the colour bytes of columns 32 to 63 are cleared; alpha stays 255. For x = 32, y =
        // 1 the offset is (64 + 32) * 4 = 384, so bytes 384 to 386 become 0.
        for (int y = 0; y < 64; ++y)
            for (int x = 32; x < 64; ++x)
                for (int c = 0; c < 3; ++c)
                    mask[(y * 64 + x) * 4 + c] = 0;
        const std::filesystem::path path = _dir.Path() / name;
        WritePng(path, 64, 64, 4, mask);
        _textures.Load(name.c_str(), path.string().c_str());
    }

    void SceneRenderFixture::RunFrames(int frames, bool renderEach)
    {
        FakeClock clock(60, 0);
        for (int frame = 0; frame < frames; ++frame)
        {
            FrameTimer::StartFrame();
            // The clock has to move between StartFrame and EndFrame, or the measured frame time
            // would be zero.
            clock.Advance(1);
            FrameTimer::EndFrame();
            _ecs->core.Update();
            if (renderEach)
                _ecs->core.Render();
        }
    }

    // The view centre lands on the screen centre, and y is not flipped. On a 1920 x 1080 screen, a
    // point 100 pixels right of cx gives (100 + 640) * 1920 / 1280 = 1110. Results are truncated,
    // not clamped to the screen.
    void SceneRenderFixture::ToScreen(float px, float py, float cx, float cy, int& sx, int& sy) const
    {
        sx = static_cast<int>((px - cx + 640.0f) * static_cast<float>(_settings.screenWidth) / 1280.0f);
        sy = static_cast<int>((py - cy + 360.0f) * static_cast<float>(_settings.screenHeight) / 720.0f);
    }
}
