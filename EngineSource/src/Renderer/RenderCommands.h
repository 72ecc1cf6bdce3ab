#pragma once
// GL state operations shared by the quad renderers.

#include "GameComponents/Graphics/BlendMode.h"
#include "Math/Vector4D.h"

#include <cstdint>

class VertexArray;

// Clears the colour (and depth) of the bound target.
void RenderClear();
void SetClearColor(const MathLib::Vector4D& colour);
// Blending on, depth test off, viewport = the window's client size.
void InitRenderState();
// Sets the blend function of mode; a value outside the enumeration changes nothing.
void SetBlendMode(std::int32_t mode);
// Draws count indices of the vertex array as triangles (0: the whole index buffer), then
// unbinds the texture of the active unit.
void DrawIndexed(const VertexArray& vertexArray, std::uint32_t count);

// Indexed draw calls issued since the program started (for tests and benchmarks).
std::uint64_t GetDrawCallCount();
