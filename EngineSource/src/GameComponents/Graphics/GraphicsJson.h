#pragma once
// Shared pieces of the drawable components: colour packing and clamping, texture look-ups and
// the four-corner UV lists as they are written in scene files.

#include "Math/Vector2D.h"
#include "Math/Vector4D.h"
#include "Serialization/JsonWriter.h"

#include <cstdint>
#include <string>
#include <vector>

class Texture;

namespace GraphicsJson
{
    // 0 to 1, NaN as 0.
    float Clamp01(float value);
    // Each channel through Clamp01.
    MathLib::Vector4D ClampColor(const MathLib::Vector4D& colour);
    // Each channel clamped to 0..1 (NaN as 0), times 255, truncated; red in the lowest byte.
    std::uint32_t PackColor(const MathLib::Vector4D& colour);
    // Each byte divided by 255, red from the lowest byte.
    MathLib::Vector4D UnpackColor(std::uint32_t packed);
    // The texture manager's texture of that name; null when there is no manager or no texture.
    Texture* FindTexture(const std::string& name);
    // Points texture and textureName at the named texture; leaves both as they were and returns
    // false when there is none.
    bool AssignTexture(const char* name, Texture*& texture, std::string& textureName);
    // Lower-left, upper-left, upper-right, lower-right from the two corners, written in place.
    // Inline: every frame change of a sprite-sheet clip comes here, and the list nearly always
    // holds its four corners already.
    inline void SetCorners(std::vector<MathLib::Vector2D>& corners, const MathLib::Vector2D& minUV,
                           const MathLib::Vector2D& maxUV)
    {
        if (corners.size() != 4)
            corners.resize(4);
        MathLib::Vector2D* corner = corners.data();
        corner[0] = MathLib::Vector2D(minUV.x, minUV.y);
        corner[1] = MathLib::Vector2D(minUV.x, maxUV.y);
        corner[2] = MathLib::Vector2D(maxUV.x, maxUV.y);
        corner[3] = MathLib::Vector2D(maxUV.x, minUV.y);
    }
    // The y values mirrored (1 - y) when the texture is a DDS texture.
    void FlipForTexture(const Texture* texture, MathLib::Vector2D& minUV, MathLib::Vector2D& maxUV);
    std::uint32_t TextureId(const Texture* texture);

    // One [u, v] array per corner.
    void WriteCorners(JsonWriter& writer, const char* key, const std::vector<MathLib::Vector2D>& corners);
    // Entries of the array at prefix/key replace the first four corners in order; entries that
    // are not two numbers are reported and skipped. False when the key is absent or no array.
    bool ReadCorners(const std::string& prefix, const char* key, std::vector<MathLib::Vector2D>& corners,
                     const char* source);
}
