#pragma once
// Checks an assembled content tree for names that resolve to nothing: every asset file name a
// scene, prefab, animation state, timeline or dialogue holds must be a file of the tree, and
// every sound record must name a sound file in "Audio/". A texture asked for as ".dds" resolves
// to the ".DDS" file, as the texture manager's fallback does. Shared by every content test that
// adds scenes to the tree.

#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport
{
    // One line per name that resolves to nothing: "<file>: <name>"; empty when all resolve.
    std::vector<std::string> UnresolvedContentNames(const std::filesystem::path& root);
}
