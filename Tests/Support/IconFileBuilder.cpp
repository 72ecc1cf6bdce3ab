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

        std::vector<std::uint8_t> Pixels(const IconImageSpec& spec)
        {
            if (!spec.rgba.empty())
                return spec.rgba;
            std::vector<std::uint8_t> pixels;
            for (int i = 0; i < spec.width * spec.height; ++i)
                pixels.insert(pixels.end(), {spec.r, spec.g, spec.b, spec.a});
            return pixels;
        }

        void AppendToVector(void* context, void* data, int size)
        {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            auto* bytes = static_cast<std::uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        }

        std::vector<std::uint8_t> Bitmap(const IconImageSpec& spec)
        {
            const std::vector<std::uint8_t> pixels = Pixels(spec);
            std::vector<std::uint8_t> out;
            Put32(out, 40);
            Put32(out, static_cast<std::uint32_t>(spec.width));
            Put32(out, static_cast<std::uint32_t>(spec.height * 2));
            Put16(out, 1);  // planes
            Put16(out, 32); // bits
            for (int i = 0; i < 6; ++i)
                Put32(out, 0);
            for (int row = spec.height - 1; row >= 0; --row)
            {
                for (int x = 0; x < spec.width; ++x)
                {
                    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(row) * spec.width + x) * 4];
                    out.insert(out.end(), {p[2], p[1], p[0], p[3]});
                }
            }
            const std::size_t maskStride = ((spec.width + 31) / 32) * 4;
            out.insert(out.end(), maskStride * spec.height, 0);
            return out;
        }

        std::vector<std::uint8_t> Png(const IconImageSpec& spec)
        {
            const std::vector<std::uint8_t> pixels = Pixels(spec);
            std::vector<std::uint8_t> out;
            stbi_write_png_to_func(&AppendToVector, &out, spec.width, spec.height, 4, pixels.data(), spec.width * 4);
            return out;
        }
    }

    std::vector<std::uint8_t> BuildIconFile(const std::vector<IconImageSpec>& images)
    {
        std::vector<std::vector<std::uint8_t>> data;
        for (const IconImageSpec& spec : images)
            data.push_back(spec.png ? Png(spec) : Bitmap(spec));
        std::vector<std::uint8_t> out;
        Put16(out, 0);
        Put16(out, 1);
        Put16(out, static_cast<unsigned>(images.size()));
        std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
        for (std::size_t i = 0; i < images.size(); ++i)
        {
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
