#pragma once
// A grid of tiles painted on one entity, grouped by texture into tile sets.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector2D.h"
#include "Math/Vector3D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Texture;

class cTilemap : public Component
{
public:
    static std::shared_ptr<cTilemap> CreateShared() { return std::make_shared<cTilemap>(); }

    // Paints the cell of position (world units, relative to origin) with a rectangle of the
    // named texture, replacing any tile already there. Names of fewer than 2 characters do nothing.
    void PaintTile(const MathLib::Vector2D& origin, const MathLib::Vector2D& position, const MathLib::Vector2D& minUV,
                   const MathLib::Vector2D& maxUV, const char* textureName);
    bool RemoveTile(std::int32_t x, std::int32_t y);
    bool HasTile(std::int32_t x, std::int32_t y) const;
    bool FindTile(std::int32_t x, std::int32_t y, std::uint64_t& set, std::uint64_t& index) const;
    void RecomputeBounds();
    // The number of sets every list holds: textureCount bounded by the shortest list, so a
    // count read from a file never drives a read past a list.
    std::size_t UsableSetCount() const;
    // The number of tiles of a set all four tile lists hold.
    std::size_t UsableTileCount(std::size_t set) const;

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

private:
    std::size_t ListSetCount() const;
    void EraseSet(std::size_t set);
};

// The cell of position relative to origin, each axis rounded half away from zero.
void TilemapPositionToCell(const MathLib::Vector3D& position, const MathLib::Vector3D& origin, std::int32_t& x,
                           std::int32_t& y);

DECLARE_COMPONENT(cTilemap);
