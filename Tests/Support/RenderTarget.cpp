/*
 * Binds a frame buffer for the object's lifetime and supplies the clear, projection and pixel
 * check that match its size.
 */
#include "Support/RenderTarget.h"

#include "Support/GameWindowFixture.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

namespace TestSupport
{
    RenderTarget::RenderTarget(int width, int height) : _frameBuffer(width, height)
    {
        _frameBuffer.Bind();
    }

    RenderTarget::~RenderTarget()
    {
        _frameBuffer.Unbind();
    }

    void RenderTarget::Clear(float r, float g, float b, float a)
    {
        // Another target may have been bound since construction, and glClear works on whichever is
        // bound.
        _frameBuffer.Bind();
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    glm::mat4 RenderTarget::Projection() const
    {
        return glm::ortho(0.0f, static_cast<float>(Width()), 0.0f, static_cast<float>(Height()), -1.0f, 1.0f);
    }

    ::testing::AssertionResult RenderTarget::PixelNear(int x, int y, Rgba expected, int tolerance) const
    {
        // The qualifier is needed because the member hides the free function of the same name.
        return TestSupport::PixelNear(x, y, expected, tolerance, Width(), Height());
    }
}
