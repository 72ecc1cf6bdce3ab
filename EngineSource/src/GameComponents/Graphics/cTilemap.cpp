/*
 * Stores painted tiles in sets that share a texture, with parallel lists indexed first by set and
 * then by tile, and saves and loads them as JSON. World positions become integer cells through
 * RoundToCell; PaintTile clears the target cell through RemoveTile, then inserts in row order, and
 * both finish by recomputing the corners. FindTile and RecomputeBounds rely on that order, lowest
 * y first and lowest x first within a row. Lists read from a file may differ in length, so most
 * loops take the shortest length as their limit.
 */
#include "GameComponents/Graphics/cTilemap.h"

#include "Debug/Diagnostics.h"
#include "GameComponents/Core/ComponentJson.h"
#include "GameComponents/Graphics/GraphicsJson.h"

#include <rttr/registration>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Converts any float to a valid cell number, since casting a NaN or out-of-range value
    // straight to an integer is undefined in C++. For example 2.5 gives 3, -2.5 gives -3, and 1e20
    // gives the largest 32-bit integer.
    std::int32_t RoundToCell(float v)
    {
        const double r = std::round(static_cast<double>(v)); // half away from zero
        // Only NaN differs from itself, so this sends NaN to cell 0 before the clamp, whose
        // comparisons could not order it.
        if (!(r == r))
            return 0;
        // A double holds both 32-bit limits exactly, which a float cannot do for the upper one, so
        // the clamped value always fits the cast. Infinities end up at the limits too.
        const double lo = std::numeric_limits<std::int32_t>::min();
        const double hi = std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(std::min(hi, std::max(lo, r)));
    }
}

void TilemapPositionToCell(const MathLib::Vector3D& position, const MathLib::Vector3D& origin, std::int32_t& x,
                           std::int32_t& y)
{
    x = RoundToCell(position.x - origin.x);
    y = RoundToCell(position.y - origin.y);
}

// textureCount can come from a file or be changed through reflection, so it is treated as a
// request and capped by what the lists really hold: a count of 5 with 3 stored sets gives 3.
std::size_t cTilemap::UsableSetCount() const { return std::min<std::size_t>(textureCount, ListSetCount()); }

// Takes the shortest of the six per-set lists, so an index below the result is valid in each of
// them. It ignores textureCount, which lets PaintTile work from the real storage.
std::size_t cTilemap::ListSetCount() const
{
    std::size_t n = tileTextureNames.size();
    for (std::size_t listSize : {tileTextureNames.size(), tileTextures.size(), tileX.size(), tileY.size(),
                                 tileMinUV.size(), tileMaxUV.size()})
        n = std::min(n, listSize);
    return n;
}

// The set index is not checked here: it must be below the size of all four tile lists, as any
// index below ListSetCount is.
std::size_t cTilemap::UsableTileCount(std::size_t set) const
{
    return std::min(std::min(tileX[set].size(), tileY[set].size()), std::min(tileMinUV[set].size(), tileMaxUV[set].size()));
}

// Searches the sets in order and returns the first match. Within a set it jumps to the row by
// binary search, which needs the y values in ascending order, then scans that row for x. On
// failure set and index keep the caller's values.
bool cTilemap::FindTile(std::int32_t x, std::int32_t y, std::uint64_t& set, std::uint64_t& index) const
{
    const std::size_t sets = std::min(tileX.size(), tileY.size());
    for (std::size_t i = 0; i < sets; ++i)
    {
        const std::vector<std::int32_t>& ys = tileY[i];
        const std::size_t count = std::min(ys.size(), tileX[i].size());
        // The search stops at count rather than at the end of ys, so the index found can also be
        // used in the x list when that one is shorter.
        std::size_t j = static_cast<std::size_t>(std::lower_bound(ys.begin(), ys.begin() + count, y) - ys.begin());
        for (; j < count && ys[j] == y; ++j)
            if (tileX[i][j] == x)
            {
                set = i;
                index = j;
                return true;
            }
    }
    return false;
}

bool cTilemap::HasTile(std::int32_t x, std::int32_t y) const
{
    std::uint64_t set = 0;
    std::uint64_t index = 0;
    return FindTile(x, y, set, index);
}

// Drops one set from all six lists together so the remaining sets stay aligned. Later sets move
// down by one, which makes any set index or reference held across this call stale.
void cTilemap::EraseSet(std::size_t set)
{
    // Each list is checked by itself because a loaded file can leave some shorter than others; a
    // list without this set is left alone.
    auto eraseAt = [set](auto& list) {
        if (set < list.size())
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(set));
    };
    eraseAt(tileTextureNames);
    eraseAt(tileTextures);
    eraseAt(tileX);
    eraseAt(tileY);
    eraseAt(tileMinUV);
    eraseAt(tileMaxUV);
    // The counter is unsigned, so it is held at 0 instead of wrapping to a huge value when the
    // stored count was too low.
    if (textureCount > 0)
        --textureCount;
}

// Returns false and changes nothing when the cell is empty. Otherwise the same index is erased
// from the x, y and UV lists, which keeps each remaining tile's data together and preserves the
// row order.
bool cTilemap::RemoveTile(std::int32_t x, std::int32_t y)
{
    std::uint64_t set = 0;
    std::uint64_t index = 0;
    if (!FindTile(x, y, set, index))
        return false;
    const auto at = static_cast<std::ptrdiff_t>(index);
    tileX[set].erase(tileX[set].begin() + at);
    tileY[set].erase(tileY[set].begin() + at);
    if (index < tileMinUV[set].size())
        tileMinUV[set].erase(tileMinUV[set].begin() + at);
    if (index < tileMaxUV[set].size())
        tileMaxUV[set].erase(tileMaxUV[set].begin() + at);
    if (tileCount > 0)
        --tileCount;
    // A set is dropped with its last tile, so removal leaves no texture entry without tiles. This
    // comes before the bounds are recomputed, because they are taken from the sets that remain.
    if (tileX[set].empty())
        EraseSet(set);
    RecomputeBounds();
    return true;
}

void cTilemap::PaintTile(const MathLib::Vector2D& origin, const MathLib::Vector2D& position,
                         const MathLib::Vector2D& minUV, const MathLib::Vector2D& maxUV, const char* textureName)
{
    const std::int32_t cx = RoundToCell(position.x - origin.x);
    const std::int32_t cy = RoundToCell(position.y - origin.y);
    const std::string name = textureName ? textureName : "";
    // Checked before the removal below, so a null or too short name leaves the existing tile in
    // place.
    if (name.size() < 2)
        return;
    // Clearing the cell first keeps one tile per cell even when the new texture belongs to another
    // set. It may erase a whole set, so the set count and index must be worked out after it.
    RemoveTile(cx, cy);
    const std::size_t sets = ListSetCount();
    // Only names within the usable sets are searched; a result equal to sets means the texture has
    // no usable set yet.
    std::size_t set = std::find(tileTextureNames.begin(), tileTextureNames.begin() + static_cast<std::ptrdiff_t>(sets), name) -
                      tileTextureNames.begin();
    if (set == sets)
    {
        // Lists left uneven by a file are cut back to the sets they all hold before one is added.
        tileTextureNames.resize(sets);
        tileTextures.resize(sets);
        tileX.resize(sets);
        tileY.resize(sets);
        tileMinUV.resize(sets);
        tileMaxUV.resize(sets);
        // After the trim all six lists have the same length, so each append lands at index set,
        // which equals sets here. With 3 usable sets the new one is index 3 in every list.
        tileTextureNames.push_back(name);
        tileTextures.push_back(GraphicsJson::FindTexture(name));
        tileX.emplace_back();
        tileY.emplace_back();
        tileMinUV.emplace_back();
        tileMaxUV.emplace_back();
        ++textureCount;
    }
    std::vector<std::int32_t>& xs = tileX[set];
    std::vector<std::int32_t>& ys = tileY[set];
    // The four tile lists are cut to their common length so that one insert position fits them
    // all.
    const std::size_t count = UsableTileCount(set);
    xs.resize(count);
    ys.resize(count);
    tileMinUV[set].resize(count);
    tileMaxUV[set].resize(count);
    // Finds the slot that keeps tiles sorted by y, then x. With cells (5,0), (1,1), (4,1), (0,2),
    // painting (3,1) starts at index 1, steps past x 1, stops at x 4 and inserts at index 2.
    std::size_t j = static_cast<std::size_t>(std::lower_bound(ys.begin(), ys.end(), cy) - ys.begin());
    while (j < count && ys[j] == cy && xs[j] <= cx)
        ++j;
    const auto at = static_cast<std::ptrdiff_t>(j);
    xs.insert(xs.begin() + at, cx);
    ys.insert(ys.begin() + at, cy);
    tileMinUV[set].insert(tileMinUV[set].begin() + at, minUV);
    tileMaxUV[set].insert(tileMaxUV[set].begin() + at, maxUV);
    ++tileCount;
    RecomputeBounds();
}

// Derives both corners from the first and last tile of each set instead of visiting every tile, so
// it depends on the order PaintTile keeps. It also erases sets without tiles, which can lower
// textureCount and shift set indices.
void cTilemap::RecomputeBounds()
{
    if (tileX.empty() || tileY.empty())
    {
        minCorner = maxCorner = MathLib::Vector2D();
        return;
    }
    bool seeded = false;
    for (std::size_t i = 0; i < std::min(tileX.size(), tileY.size());)
    {
        const std::size_t count = std::min(tileX[i].size(), tileY[i].size());
        if (count == 0)
        {
            // The index is not advanced after an erase, because the next set has moved into this
            // position; the loop condition reads the list sizes again each time.
            EraseSet(i);
            continue;
        }
        const MathLib::Vector2D first(static_cast<float>(tileX[i][0]), static_cast<float>(tileY[i][0]));
        const MathLib::Vector2D last(static_cast<float>(tileX[i][count - 1]), static_cast<float>(tileY[i][count - 1]));
        if (!seeded)
        {
            // The first tile of the first set that has tiles: a file may hold an empty set first.
            minCorner = maxCorner = first;
            seeded = true;
        }
        if (minCorner.y >= first.y && minCorner.x > first.x)
            minCorner = first;
        if (last.y >= maxCorner.y && last.x > maxCorner.x)
            maxCorner = last;
        ++i;
    }
    // Reached unseeded when every set was empty and has been erased, so the corners return to
    // their default value.
    if (!seeded)
        minCorner = maxCorner = MathLib::Vector2D();
}

template <>
bool Serialize<cTilemap>(JsonWriter& writer, const cTilemap& m)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "enableTilemap", m.enableTilemap);
    Write(writer, "gridDimension", m.gridDimension);
    WriteUint(writer, "tileCount", m.tileCount);
    WriteUint(writer, "textureCount", m.textureCount);
    WriteInt(writer, "layer", m.layer);
    Write(writer, "minCorner", m.minCorner);
    Write(writer, "maxCorner", m.maxCorner);
    writer.Key("tilesTexturename", true).StartArray(false);
    for (const std::string& name : m.tileTextureNames)
        writer.String(name);
    writer.EndArray(false);
    // One flat array alternates a texture name with that set's tile array: name 0, tiles 0, name
    // 1, tiles 1. Deserialize relies on this pairing to find the tiles at odd positions.
    writer.Key("All Tile Info", true).StartArray(true);
    for (std::size_t i = 0; i < m.tileX.size(); ++i)
    {
        // A missing name is written as an empty string, since leaving it out would shift every
        // later pair.
        writer.String(i < m.tileTextureNames.size() ? m.tileTextureNames[i] : std::string());
        writer.StartArray(true);
        // The loop follows tileX alone, so the other lists are checked for this set before they
        // are indexed. A set missing from one of them is written with an empty tile array.
        const std::size_t count = i < m.tileY.size() && i < m.tileMinUV.size() && i < m.tileMaxUV.size()
                                      ? std::min(std::min(m.tileX[i].size(), m.tileY[i].size()),
                                                 std::min(m.tileMinUV[i].size(), m.tileMaxUV[i].size()))
                                      : 0;
        for (std::size_t j = 0; j < count; ++j)
        {
            writer.StartObject(false);
            writer.Key("posX", false).Int(m.tileX[i][j]);
            writer.Key("posY", false).Int(m.tileY[i][j]);
            writer.Key("minUV", false).Float2(m.tileMinUV[i][j].x, m.tileMinUV[i][j].y);
            writer.Key("maxUV", false).Float2(m.tileMaxUV[i][j].x, m.tileMaxUV[i][j].y);
            writer.EndObject(false);
        }
        writer.EndArray(true);
    }
    writer.EndArray(true);
    writer.EndObject(true);
    return true;
}

namespace
{
    // The value must be a JSON object, which the caller checks first. Integers are accepted as
    // well as decimals, elements after the second are ignored, and out is written only on success.
    bool ReadPair(const rapidjson::Value& tile, const char* key, MathLib::Vector2D& out)
    {
        auto it = tile.FindMember(key);
        if (it == tile.MemberEnd() || !it->value.IsArray() || it->value.Size() < 2 || !it->value[0].IsNumber() ||
            !it->value[1].IsNumber())
            return false;
        out = MathLib::Vector2D(it->value[0].GetFloat(), it->value[1].GetFloat());
        return true;
    }
    // Accepts only whole numbers that fit 32 bits; a cell written as 3.0 is parsed as a decimal
    // and refused.
    bool ReadCell(const rapidjson::Value& tile, const char* key, std::int32_t& out)
    {
        auto it = tile.FindMember(key);
        if (it == tile.MemberEnd() || !it->value.IsInt())
            return false;
        out = it->value.GetInt();
        return true;
    }
}

template <>
bool Deserialize<cTilemap>(cTilemap& m, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadBool(prefix, "enableTilemap", m.enableTilemap);
    ReadFloat(prefix, "gridDimension", m.gridDimension);
    ReadUint(prefix, "tileCount", m.tileCount);
    ReadUint(prefix, "textureCount", m.textureCount);
    ReadInt(prefix, "layer", m.layer);
    ReadVec2(prefix, "minCorner", m.minCorner);
    ReadVec2(prefix, "maxCorner", m.maxCorner);
    if (const rapidjson::Value* names = Find(prefix, "tilesTexturename"); names && names->IsArray())
    {
        // Texture pointers are not saved, so each one is looked up again by name. An entry that is
        // not a string becomes an empty name and keeps its place, so later names still match their
        // sets.
        m.tileTextureNames.resize(names->Size());
        m.tileTextures.resize(names->Size());
        for (rapidjson::SizeType i = 0; i < names->Size(); ++i)
        {
            m.tileTextureNames[i] = (*names)[i].IsString() ? (*names)[i].GetString() : std::string();
            m.tileTextures[i] = GraphicsJson::FindTexture(m.tileTextureNames[i]);
        }
    }
    if (const rapidjson::Value* info = Find(prefix, "All Tile Info"); info && info->IsArray())
    {
        // Two entries make one set, so 5 entries give 2 sets and the unpaired last one is ignored.
        // The names inside this array are not read; they come from "tilesTexturename".
        const std::size_t sets = info->Size() / 2;
        m.tileX.resize(sets);
        m.tileY.resize(sets);
        m.tileMinUV.resize(sets);
        m.tileMaxUV.resize(sets);
        std::size_t bad = 0;
        for (std::size_t k = 0; k < sets && info->Size() > 1; ++k)
        {
            const rapidjson::Value& tiles = (*info)[static_cast<rapidjson::SizeType>(2 * k + 1)];
            // Resizing keeps the contents of sets that already existed, so they are emptied before
            // the file's tiles are added.
            m.tileX[k].clear();
            m.tileY[k].clear();
            m.tileMinUV[k].clear();
            m.tileMaxUV[k].clear();
            if (!tiles.IsArray())
            {
                // A malformed set counts as one bad entry and stays as an empty set, so the sets
                // after it keep their index.
                ++bad;
                continue;
            }
            for (const rapidjson::Value& tile : tiles.GetArray())
            {
                std::int32_t x = 0;
                std::int32_t y = 0;
                MathLib::Vector2D lo;
                MathLib::Vector2D hi;
                // All four values are read before any is stored, so a bad tile is skipped whole
                // and the lists stay equal in length.
                if (!tile.IsObject() || !ReadCell(tile, "posX", x) || !ReadCell(tile, "posY", y) ||
                    !ReadPair(tile, "minUV", lo) || !ReadPair(tile, "maxUV", hi))
                {
                    ++bad;
                    continue;
                }
                m.tileX[k].push_back(x);
                m.tileY[k].push_back(y);
                m.tileMinUV[k].push_back(lo);
                m.tileMaxUV[k].push_back(hi);
            }
        }
        if (bad > 0)
            Debug::Diagnostic("cTilemap", std::to_string(bad) + " malformed tile entries in \"All Tile Info\" skipped");
    }
    // Only reports the mismatch: textureCount keeps the value from the file, and UsableSetCount
    // applies the limit when it is asked.
    if (m.textureCount > m.tileX.size() || m.textureCount > m.tileTextureNames.size())
        Debug::Diagnostic("cTilemap", "\"textureCount\" " + std::to_string(m.textureCount) +
                                          " is larger than the tile sets stored; only the stored sets are drawn");
    return true;
}

COMPONENT_STORAGE_INSTANCES(cTilemap);

// Exposes the scalar settings and corners by reference, so reflection code edits the component
// itself and not a copy. The tile lists are not registered and change through the methods above or
// a load.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cTilemap>("Tilemap Component")
        .constructor(&cTilemap::CreateShared)
        .property("enableTilemap", &cTilemap::enableTilemap)(policy::prop::as_reference_wrapper)
        .property("gridDimension", &cTilemap::gridDimension)(policy::prop::as_reference_wrapper)
        .property("tileCount", &cTilemap::tileCount)(policy::prop::as_reference_wrapper)
        .property("textureCount", &cTilemap::textureCount)(policy::prop::as_reference_wrapper)
        .property("layer", &cTilemap::layer)(policy::prop::as_reference_wrapper)
        .property("minCorner", &cTilemap::minCorner)(policy::prop::as_reference_wrapper)
        .property("maxCorner", &cTilemap::maxCorner)(policy::prop::as_reference_wrapper);
}
