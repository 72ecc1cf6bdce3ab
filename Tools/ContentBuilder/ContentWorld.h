#pragma once
// The cave's and the underground's generated content: tiles, platforms, the lift, the critter
// sheets, orbs, puffs, the rock textures, the effect kinds' sheets and textures, and the critter
// and level music sounds. Integer arithmetic only: the same bytes on every machine.

#include "Tools/ContentBuilder/ContentImages.h"

#include <filesystem>
#include <functional>
#include <string>

// Writes one texture into folder (relative to the tree) and remembers its size for the scenes.
using TextureWriter = std::function<bool(const std::string& folder, const std::string& name, const Image& image,
                                         DdsFormat format)>;

// The textures through writeTexture, the sheets and clips through the engine's record writers
// (their path resolvers set on out), the sounds into out/Audio with their records.
bool GenerateWorldContent(const std::filesystem::path& out, const TextureWriter& writeTexture);
