#pragma once
// A shown game window with the renderers, a texture store, a font store (the DejaVu sans font
// as "Sans.ttf") and a headless Core, for tests that render whole scenes. Textures are made
// as solid PNG files in a temporary folder; screen points are given in pixels of the
// 1280 x 720 view.

#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Renderer/Font/Font.h"
#include "Renderer/Font/FontManager.h"
#include "Support/GameWindowFixture.h"
#include "Support/HeadlessCore.h"
#include "Support/TempDir.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport
{
    class SceneRenderFixture : public GameWindowFixture
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        // A size x size texture of one RGBA colour, loaded under name.
        void AddSolidTexture(const std::string& name, std::vector<std::uint8_t> colour, int size = 64);
        // A 64 x 64 mask whose left half opens and right half closes.
        void AddHalfMask(const std::string& name);

        // frames updates of the core at 1/60 s on a fake clock, each rendered when renderEach is set.
        void RunFrames(int frames, bool renderEach);

        // Screen pixel of a view point in pixels, with the view centred on (cx, cy) pixels.
        void ToScreen(float px, float py, float cx, float cy, int& sx, int& sy) const;

        TempDir _dir;
        Texture2DResourceManager _textures;
        FontManager _fonts;
        std::unique_ptr<HeadlessCore> _ecs;
    };
}
