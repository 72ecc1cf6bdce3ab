/*
 * Thin wrappers over global GL state, which must run with a GL context current. Blend mode and
 * clear colour stay in force until changed, and the indexed draws made through here are counted
 * for the whole process.
 */
#include "Renderer/RenderCommands.h"

#include "Renderer/Buffers.h"
#include "WinFramework/Window.h"

#include <GL/glew.h>

#include <atomic>

namespace
{
    // Relaxed access is enough: the counter orders no other data.
    std::atomic<std::uint64_t> g_drawCalls{0};
}

void RenderClear()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SetClearColor(const MathLib::Vector4D& colour)
{
    glClearColor(colour.x, colour.y, colour.z, colour.w);
}

void InitRenderState()
{
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    if (g_WindowSettings != nullptr)
        glViewport(0, 0, g_WindowSettings->screenWidth, g_WindowSettings->screenHeight);
}

void SetBlendMode(std::int32_t mode)
{
    switch (mode)
    {
    case INTERPOLATE: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    case PREMULTIPLY: glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
    case NOBLEND: glBlendFunc(GL_ONE, GL_ONE); break;
    case ADDITIVE: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
    // Source times target, counted twice: a source of 0.5 leaves the target unchanged.
    case MULTIPLY: glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR); break;
    case LIGHTMAP: glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
    default: break;
    }
}

void DrawIndexed(const VertexArray& vertexArray, std::uint32_t count)
{
    // Bound before drawing because the null pointer passed to glDrawElements is an offset into the
    // index buffer of the bound vertex array.
    vertexArray.Bind();
    if (count == 0 && vertexArray.GetIndexBuffer() != nullptr)
        count = vertexArray.GetIndexBuffer()->GetCount();
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, nullptr);
    g_drawCalls.fetch_add(1, std::memory_order_relaxed);
    glBindTexture(GL_TEXTURE_2D, 0);
}

std::uint64_t GetDrawCallCount()
{
    return g_drawCalls.load(std::memory_order_relaxed);
}
