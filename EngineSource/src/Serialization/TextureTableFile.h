#pragma once
// "Data/LightWeightTexture.json": which textures each scene requested, so that a later run in
// the light-weight mode loads only those.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Serializer
{
    // The file, below the asset root.
    constexpr const char* TEXTURE_TABLE_FILE = "Data/LightWeightTexture.json";

    // Per scene: the first table position of its textures and the position after its last.
    using TextureRange = std::pair<std::uint64_t, std::uint64_t>;

    // Replaces every list with the file's (all empty when the file is missing). reducedCount
    // always receives a value, 0 when it cannot be read. Ranges reaching past the table are
    // cut back to it. True when the whole file was read without a problem; the first problem is
    // reported as one line naming the file, and a file that does not parse changes no list.
    bool ReadLightWeightTextureFile(std::vector<std::string>& requestedNames, std::vector<std::string>& resolvedNames,
                                    std::vector<std::string>& paths, std::vector<std::string>& scenes,
                                    std::vector<TextureRange>& ranges, std::uint64_t& reducedCount);
    // False when writing failed.
    bool WriteLightWeightTextureFile(const std::vector<std::string>& requestedNames,
                                     const std::vector<std::string>& resolvedNames,
                                     const std::vector<std::string>& paths, const std::vector<std::string>& scenes,
                                     const std::vector<TextureRange>& ranges, std::uint64_t reducedCount);
}
