/*
 * Converts colours between float channels and packed bytes, resolves texture names through the
 * texture manager, and reads and writes corner UV lists. The functions keep no state of their own.
 * Failed look-ups and unusable JSON leave the caller's values in place, so defaults set beforehand
 * survive.
 */
#include "GameComponents/Graphics/GraphicsJson.h"

#include "Debug/Diagnostics.h"
#include "GameComponents/Core/ComponentJson.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Renderer/Texture.h"

#include <algorithm>

namespace GraphicsJson
{
    namespace
    {
        // Clamped first: a negative or NaN float converted to unsigned is undefined.
        std::uint32_t Byte(float channel) { return static_cast<std::uint32_t>(Clamp01(channel) * 255.0f); }
    }

    float Clamp01(float v)
    {
        // NaN gives 0 (max keeps its first argument when the comparison fails).
        return std::min(1.0f, std::max(0.0f, v));
    }

    MathLib::Vector4D ClampColor(const MathLib::Vector4D& c)
    {
        return MathLib::Vector4D(Clamp01(c.x), Clamp01(c.y), Clamp01(c.z), Clamp01(c.w));
    }

    std::uint32_t PackColor(const MathLib::Vector4D& c)
    {
        // Opaque (1, 0.5, 0, 1) gives bytes 255, 127, 0, 255 and packs to 0xFF007FFF. Since 127.5
        // was truncated, UnpackColor returns about 0.498 for green, not 0.5.
        return Byte(c.x) | (Byte(c.y) << 8) | (Byte(c.z) << 16) | (Byte(c.w) << 24);
    }

    MathLib::Vector4D UnpackColor(std::uint32_t packed)
    {
        const auto channel = [packed](int shift) { return static_cast<float>((packed >> shift) & 0xFFu) / 255.0f; };
        return MathLib::Vector4D(channel(0), channel(8), channel(16), channel(24));
    }

    Texture* FindTexture(const std::string& name)
    {
        Texture2DResourceManager* manager = Texture2DResourceManager::Get();
        return manager ? manager->GetTexture(name) : nullptr;
    }

    bool AssignTexture(const char* name, Texture*& texture, std::string& textureName)
    {
        // A null name becomes an empty string first, because building a std::string from a null
        // pointer is undefined.
        Texture* found = FindTexture(name ? name : "");
        if (found == nullptr)
            return false;
        texture = found;
        // Taken from the texture itself, not from the requested name.
        textureName = found->GetName();
        return true;
    }

    void FlipForTexture(const Texture* texture, MathLib::Vector2D& minUV, MathLib::Vector2D& maxUV)
    {
        if (texture != nullptr && texture->IsDDS())
        {
            // The corners are not reordered, so 0 and 1 become 1 and 0 and minUV.y may end up the
            // larger. A second call undoes the first, so flip a pair only once.
            minUV.y = 1.0f - minUV.y;
            maxUV.y = 1.0f - maxUV.y;
        }
    }

    std::uint32_t TextureId(const Texture* texture) { return texture ? texture->GetID() : 0u; }

    void WriteCorners(JsonWriter& writer, const char* key, const std::vector<MathLib::Vector2D>& corners)
    {
        writer.Key(key, true).StartArray(false);
        for (const MathLib::Vector2D& corner : corners)
            writer.Float2(corner.x, corner.y);
        writer.EndArray(false);
    }

    bool ReadCorners(const std::string& prefix, const char* key, std::vector<MathLib::Vector2D>& corners,
                     const char* source)
    {
        const rapidjson::Value* value = ComponentJson::Find(prefix, key);
        if (value == nullptr || !value->IsArray())
            return false;
        // Entries beyond four are dropped and missing ones added before reading, so even an empty
        // array leaves exactly four corners and returns true. A shorter array leaves the later
        // corners unchanged.
        corners.resize(4);
        // The template argument is spelt out because Size() and the literal 4 have different
        // types, which std::min cannot deduce.
        const rapidjson::SizeType count = std::min<rapidjson::SizeType>(value->Size(), 4);
        for (rapidjson::SizeType i = 0; i < count; ++i)
        {
            const rapidjson::Value& entry = (*value)[i];
            // The order matters: rapidjson asserts when Size or an index is used on a value that
            // is not an array. Numbers after the second are ignored.
            if (!entry.IsArray() || entry.Size() < 2 || !entry[0].IsNumber() || !entry[1].IsNumber())
            {
                Debug::Diagnostic(source, std::string("\"") + key + "\" entry " + std::to_string(i) +
                                              " is not a pair of numbers; the corner keeps its value");
                continue;
            }
            corners[i] = MathLib::Vector2D(entry[0].GetFloat(), entry[1].GetFloat());
        }
        return true;
    }
}
