/*
 * Writes small image files for tests and throws std::runtime_error when a write is seen to fail.
 * PNG and JPEG go through stb_image_write, while WriteDds lays out the header and the solid blocks
 * byte by byte and hands the buffer to WriteBytes. DdsLevelSize rounds up to 4 x 4 blocks just as
 * WriteDds does, so tests can compute where a level lies. The writers create no folders, so the
 * target's folder must exist.
 */
#include "Support/ImageFixtures.h"

#include <stb_image_write.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace TestSupport
{
    namespace
    {
        // Overwrites four bytes in place, low byte first, so the buffer must already reach offset
        // + 4.
        void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
        {
            for (int i = 0; i < 4; ++i)
                bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }

        std::uint16_t To565(const DdsLevelColour& c)
        {
            // Keeps the high 5, 6 and 5 bits: red 255 alone becomes 31 << 11 = 0xF800. The low
            // bits are lost, so a decoded colour can differ slightly from c.
            return static_cast<std::uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
        }

        // A colour block whose every texel is colour 0 (four-colour mode needs c0 > c1).
        void AppendColourBlock(std::vector<std::uint8_t>& out, const DdsLevelColour& c)
        {
            const std::uint16_t c0 = To565(c);
            out.push_back(static_cast<std::uint8_t>(c0));
            out.push_back(static_cast<std::uint8_t>(c0 >> 8));
            out.push_back(0);
            out.push_back(0);
            for (int i = 0; i < 4; ++i)
                out.push_back(0);
        }
    }

    void WritePng(const std::filesystem::path& path, int width, int height, int channels,
                  const std::vector<std::uint8_t>& pixels)
    {
        if (!stbi_write_png(path.string().c_str(), width, height, channels, pixels.data(), width * channels))
            throw std::runtime_error("cannot write " + path.string());
    }

    void WriteJpeg(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgb)
    {
        // Quality 95 is still lossy, so pixels read back are only close to rgb.
        if (!stbi_write_jpg(path.string().c_str(), width, height, 3, rgb.data(), 95))
            throw std::runtime_error("cannot write " + path.string());
    }

    std::vector<std::uint8_t> SolidPixels(int width, int height, std::vector<std::uint8_t> colour)
    {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < width * height; ++i)
            pixels.insert(pixels.end(), colour.begin(), colour.end());
        return pixels;
    }

    std::size_t DdsLevelSize(int width, int height, std::size_t blockSize)
    {
        // Partial blocks count as whole: 5 x 5 pixels take 2 x 2 blocks, 32 bytes at 8 per block.
        return static_cast<std::size_t>((width + 3) / 4) * ((height + 3) / 4) * blockSize;
    }

    void WriteDds(const std::filesystem::path& path, const char* fourCC, int width, int height,
                  std::uint32_t headerMipCount, const std::vector<DdsLevelColour>& levels)
    {
        // Holds the 4 magic bytes and the 124-byte header; fields not set below stay zero.
        std::vector<std::uint8_t> bytes(128, 0);
        std::memcpy(bytes.data(), "DDS ", 4);
        PutU32(bytes, 4, 124);
        PutU32(bytes, 12, static_cast<std::uint32_t>(height));
        PutU32(bytes, 16, static_cast<std::uint32_t>(width));
        // Taken as given, not derived from levels, so a test can make the header disagree with the
        // data.
        PutU32(bytes, 28, headerMipCount);
        PutU32(bytes, 76, 32);
        PutU32(bytes, 80, 4); // DDPF_FOURCC
        std::memcpy(bytes.data() + 84, fourCC, 4);
        const bool dxt5 = std::strcmp(fourCC, "DXT5") == 0;
        int w = width, h = height;
        for (const DdsLevelColour& colour : levels)
        {
            // A 4 x 4 image gets levels of 4 x 4, 2 x 2 and 1 x 1, one block each; the next
            // halving gives 0, and further colours are ignored.
            if (w == 0 || h == 0)
                break;
            const int blocks = ((w + 3) / 4) * ((h + 3) / 4);
            for (int b = 0; b < blocks; ++b)
            {
                if (dxt5)
                {
                    // Alpha block: every index 0 selects alpha0.
                    bytes.push_back(colour.a);
                    bytes.push_back(0);
                    for (int i = 0; i < 6; ++i)
                        bytes.push_back(0);
                }
                AppendColourBlock(bytes, colour);
            }
            w /= 2;
            h /= 2;
        }
        WriteBytes(path, bytes);
    }

    void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
    }

    std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
    {
        // A file that cannot be opened gives an empty vector, not an exception.
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
}
