#pragma once
// The drawable record of a sprite, read by the render system and the batch renderer.

#include "Math/Vector2D.h"
#include "Math/Vector3D.h"

#include <rttr/type>

#include <cstdint>
#include <string>
#include <vector>

class Texture;

// Texture coordinates of a quad's corners: lower-left, upper-left, upper-right, lower-right.
inline std::vector<MathLib::Vector2D> DefaultQuadUVs()
{
    return {MathLib::Vector2D(0.0f, 0.0f), MathLib::Vector2D(0.0f, 1.0f), MathLib::Vector2D(1.0f, 1.0f),
            MathLib::Vector2D(1.0f, 0.0f)};
}

class Renderable2D
{
    RTTR_ENABLE()

public:
    Renderable2D(const MathLib::Vector3D& pos = MathLib::Vector3D(), float rot = 0.0f, std::uint32_t packed = 0xFFFFFFFFu)
        : position(pos), rotation(rot), color(packed)
    {
    }
    Renderable2D(const Renderable2D&) = default;
    Renderable2D& operator=(const Renderable2D&) = default;
    // The mask texture belongs to the texture manager: it is only forgotten here.
    virtual ~Renderable2D() { maskTexture = nullptr; }

    MathLib::Vector3D position; // pixels, centre of the quad
    float rotation = 0.0f;
    MathLib::Vector2D size;      // drawn size, pixels
    MathLib::Vector2D Dimension; // size of the whole texture in use, pixels
    std::uint32_t color = 0xFFFFFFFFu; // packed RGBA, red in the lowest byte
    std::vector<MathLib::Vector2D> textureUVs = DefaultQuadUVs();
    std::vector<MathLib::Vector2D> maskUVs = DefaultQuadUVs();
    Texture* texture = nullptr;     // owned by the texture manager
    Texture* maskTexture = nullptr; // owned by the texture manager; null: unmasked
    std::string shaderName = "Default";
    bool visible = true;
    std::int32_t layer = 0;
    bool mirrored = false;
    bool mirroredY = false;
};
