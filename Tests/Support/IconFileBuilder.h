#pragma once
// Builds icon files (.ico) in memory for the icon tests: each image stored as a 32-bit bitmap
// (with its mask) or as PNG.

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport
{
    struct IconImageDesc
    {
        int width = 32;
        int height = 32;
        bool png = false;
        // Pixels as RGBA, rows top to bottom; a solid colour when left empty.
        std::vector<std::uint8_t> rgba;
        std::uint8_t r = 255, g = 0, b = 0, a = 255;
    };

    std::vector<std::uint8_t> BuildIconFile(const std::vector<IconImageDesc>& images);
    std::string ToString(const std::vector<std::uint8_t>& bytes);
}
