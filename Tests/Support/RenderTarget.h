#pragma once
// An off-screen target for rendering tests: a frame buffer of width x height pixels with an
// orthographic projection of one unit per pixel, origin at its bottom left. Bound while the
// object lives; pixel reads (ReadPixel, PixelNear) read from it.

#include "Renderer/FrameBuffer.h"
#include "Support/GameWindowFixture.h"

#include <glm/mat4x4.hpp>
#include <gtest/gtest.h>

namespace TestSupport
{
    class RenderTarget
    {
    public:
        RenderTarget(int width, int height);
        ~RenderTarget();

        // Binds the target and clears it to the colour (0 to 1 per channel).
        void Clear(float r, float g, float b, float a);
        glm::mat4 Projection() const;
        ::testing::AssertionResult PixelNear(int x, int y, Rgba expected, int tolerance) const;
        int Width() const { return _frameBuffer.GetWidth(); }
        int Height() const { return _frameBuffer.GetHeight(); }
        const FrameBuffer& Frame() const { return _frameBuffer; }

    private:
        FrameBuffer _frameBuffer;
    };
}
