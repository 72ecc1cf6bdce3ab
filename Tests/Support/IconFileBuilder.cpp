/*
 * Assembles an icon file as a byte vector: a 6-byte header, one 16-byte directory entry per image,
 * then the image data in the same order. BuildIconFile encodes the images first, as PNG or as
 * bitmaps, because each directory entry needs the size and offset of its data. Both encoders start
 * from the same top-down RGBA pixels, and multi-byte numbers are written low byte first.
 */
#include "Support/IconFileBuilder.h"

#include <stb_image_write.h>

namespace TestSupport
{
    namespace
    {
        void Put16(std::vector<std::uint8_t>& out, unsigned value)
        {
            out.push_back(static_cast<std::uint8_t>(value & 0xFF));
            out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
        }

        void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
        {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
        }

        std::vector<std::uint8_t> Pixels(const IconImageDesc& image)
        {
            // Used as given, so rgba must hold width * height * 4 bytes.
            if (!image.rgba.empty())
                return image.rgba;
            std::vector<std::uint8_t> pixels;
            for (int i = 0; i < image.width * image.height; ++i)
                pixels.insert(pixels.end(), {image.r, image.g, image.b, image.a});
            return pixels;
        }

        void AppendToVector(void* context, void* data, int size)
        {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            auto* bytes = static_cast<std::uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        }

        std::vector<std::uint8_t> Bitmap(const IconImageDesc& image)
        {
            const std::vector<std::uint8_t> pixels = Pixels(image);
            std::vector<std::uint8_t> out;
            Put32(out, 40);
            Put32(out, static_cast<std::uint32_t>(image.width));
            // The height counts the colour rows and the mask rows together, so a 32 x 32 image
            // says 64.
            Put32(out, static_cast<std::uint32_t>(image.height * 2));
            Put16(out, 1);  // planes
            Put16(out, 32); // bits
            for (int i = 0; i < 6; ++i)
                Put32(out, 0);
            // Bitmap rows are stored bottom first, their pixels as blue, green, red, alpha.
            for (int row = image.height - 1; row >= 0; --row)
            {
                for (int x = 0; x < image.width; ++x)
                {
                    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(row) * image.width + x) * 4];
                    out.insert(out.end(), {p[2], p[1], p[0], p[3]});
                }
            }
            // Mask rows hold one bit per pixel, padded to 4 bytes: width 32 takes 4 bytes, width
            // 48 takes 8. Zero bits mask nothing out, which leaves transparency to the alpha
            // channel.
            const std::size_t maskStride = ((image.width + 31) / 32) * 4;
            out.insert(out.end(), maskStride * image.height, 0);
            return out;
        }

        std::vector<std::uint8_t> Png(const IconImageDesc& image)
        {
            const std::vector<std::uint8_t> pixels = Pixels(image);
            std::vector<std::uint8_t> out;
            stbi_write_png_to_func(&AppendToVector, &out, image.width, image.height, 4, pixels.data(), image.width * 4);
            return out;
        }
    }

    std::vector<std::uint8_t> BuildIconFile(const std::vector<IconImageDesc>& images)
    {
        std::vector<std::vector<std::uint8_t>> data;
        for (const IconImageDesc& image : images)
            data.push_back(image.png ? Png(image) : Bitmap(image));
        std::vector<std::uint8_t> out;
        Put16(out, 0);
        Put16(out, 1);
        Put16(out, static_cast<unsigned>(images.size()));
        // Data starts after the directory, with two images at 6 + 32 = 38. A 32 x 32 bitmap takes
        // 40 + 4096 + 128 = 4264 bytes, so the second image then starts at 4302.
        std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
        for (std::size_t i = 0; i < images.size(); ++i)
        {
            // The field is one byte wide, and 0 stands for 256.
            out.push_back(static_cast<std::uint8_t>(images[i].width >= 256 ? 0 : images[i].width));
            out.push_back(static_cast<std::uint8_t>(images[i].height >= 256 ? 0 : images[i].height));
            out.push_back(0);
            out.push_back(0);
            Put16(out, 1);
            Put16(out, 32);
            Put32(out, static_cast<std::uint32_t>(data[i].size()));
            Put32(out, offset);
            offset += static_cast<std::uint32_t>(data[i].size());
        }
        for (const auto& bytes : data)
            out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    }

    std::string ToString(const std::vector<std::uint8_t>& bytes)
    {
        return std::string(bytes.begin(), bytes.end());
    }
}
