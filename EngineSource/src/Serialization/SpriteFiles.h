#pragma once
// How textures are cut and placed: ".sprite" sprite metadata, ".tilemap" tile maps of 64
// tiles and the ".layers" layer table.
//
// Readers take the full path of an indexed asset, return true when the whole file was read
// without a problem, and report the first problem as one line naming the file; a file that
// does not parse changes nothing. Writers take a file name, resolve it with
// Serializer::ResolveResourcePath and return the path written, or "" when writing failed.

#include "Math/Vector2D.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// One frame of a sprite sheet: lower-left and upper-right texture coordinates (u, v).
struct UVRectangle
{
    MathLib::Vector2D min;
    MathLib::Vector2D max;
};

// One ".sprite" file: the texture a sprite sheet uses and its frames, frame 1 first.
struct SpriteMetaData
{
    std::vector<UVRectangle> uvFrames;
    std::string textureName;
    std::uint32_t textureId = 0;
};

// One ".tilemap" file and what the tilemap manager resolves from it.
struct TilemapData
{
    static constexpr std::size_t TILE_COUNT = 64;

    std::bitset<TILE_COUNT> filledTiles; // bit i set: tile i is filled
    std::string name;
    std::array<std::uint32_t, TILE_COUNT> textureIds{};
    std::array<std::string, TILE_COUNT> spriteNames;
    std::array<std::string, TILE_COUNT> files;          // each tile's ".sprite" name
    std::array<std::uint32_t, TILE_COUNT> frames{};     // each tile's frame, counted from 1
    std::vector<UVRectangle> uvRectangles;              // one per tile once resolved
};

// value applies to the render layers from to to. Ordered, and keyed, by (from, to).
struct LayerValueRange
{
    int from = 0;
    int to = 0;
    float value = 0.0f;

    bool operator<(const LayerValueRange& other) const
    {
        return from != other.from ? from < other.from : to < other.to;
    }
};

namespace Serializer
{
    // Appends the file's frames to uvFrames.
    bool ReadSpriteMetaFile(std::vector<UVRectangle>& uvFrames, std::uint32_t& textureId, std::string& textureName,
                            const std::string& path);
    std::string WriteSpriteMetaFile(const std::vector<UVRectangle>& uvFrames, std::uint32_t textureId,
                                    const std::string& textureName, const std::string& fileName);

    // Fills filled tiles, tile files and tile frames.
    bool ReadTilemapFile(TilemapData& record, const std::string& path);
    std::string WriteTilemapFile(const TilemapData& record, const std::string& fileName);

    // Adds the file's entries to layers; an entry whose (from, to) is already there is not added.
    // Leaves the file in the shared document until its next reset.
    bool ReadLayerFile(std::set<LayerValueRange>& layers, const std::string& path);
    std::string WriteLayerFile(const std::set<LayerValueRange>& layers, const std::string& fileName);
}
