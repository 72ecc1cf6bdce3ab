#pragma once
// Image files written by tests: PNG and JPEG through stb_image_write, and DDS files of solid
// S3TC blocks with a mip chain.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport
{
    // pixels: rows top first, width * height * channels bytes.
    void WritePng(const std::filesystem::path& path, int width, int height, int channels,
                  const std::vector<std::uint8_t>& pixels);
    void WriteJpeg(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgb);
    // A width x height image of one colour per channel count.
    std::vector<std::uint8_t> SolidPixels(int width, int height, std::vector<std::uint8_t> colour);

    // One solid colour per mip level, as 5:6:5 colours with a 1-bit (DXT1) or 8-bit (DXT5) alpha.
    struct DdsLevelColour
    {
        std::uint8_t r = 0, g = 0, b = 0, a = 255;
    };
    // Writes a DDS file of FourCC fourCC ("DXT1", "DXT5") whose level i is solid levels[i]; the
    // header's mip count is headerMipCount. Levels are written while their size is non-zero.
    void WriteDds(const std::filesystem::path& path, const char* fourCC, int width, int height,
                  std::uint32_t headerMipCount, const std::vector<DdsLevelColour>& levels);
    // Bytes of one S3TC level of width x height pixels.
    std::size_t DdsLevelSize(int width, int height, std::size_t blockSize);
    // Writes bytes as they are.
    void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
}
