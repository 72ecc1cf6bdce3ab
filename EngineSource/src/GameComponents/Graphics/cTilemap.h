#pragma once
// A grid of tiles painted on one entity, grouped by texture into tile sets.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector2D.h"

#include <cstdint>
#include <string>
#include <vector>

class Texture;

class cTilemap : public Component
{
public:
    bool enableTilemap = true;
    float gridDimension = 256.0f;
    std::uint32_t tileCount = 0;
    std::uint32_t textureCount = 0;
    std::int32_t layer = 0;
    MathLib::Vector2D minCorner;
    MathLib::Vector2D maxCorner;
    // Six parallel lists, one entry per tile set.
    std::vector<std::string> tileTextureNames;
    std::vector<Texture*> tileTextures; // owned by the texture manager
    std::vector<std::vector<std::int32_t>> tileX;
    std::vector<std::vector<std::int32_t>> tileY;
    std::vector<std::vector<MathLib::Vector2D>> tileMinUV;
    std::vector<std::vector<MathLib::Vector2D>> tileMaxUV;
};

DECLARE_COMPONENT(cTilemap);
