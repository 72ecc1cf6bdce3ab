/*
 * Keeps a mask's UV rectangle in two forms, the MinUV/MaxUV pair and the list of quad corners, and
 * ties its texture pointer to a name. The setters rebuild the corners from the pair, while loading
 * goes the other way and takes the pair from the stored corners. Only the texture name and the
 * corners are saved.
 */
#include "GameComponents/Graphics/cMask.h"

#include "GameComponents/Core/ComponentJson.h"
#include "GameComponents/Graphics/GraphicsJson.h"
#include "Renderer/Texture.h"

#include <rttr/registration>

void cMask::SetMinUV(const MathLib::Vector2D& uv)
{
    MinUV = uv;
    // CornerUVs is what Serialize writes, so a new MinUV without this rebuild would be lost on
    // saving.
    GraphicsJson::SetCorners(CornerUVs, MinUV, MaxUV);
}

void cMask::SetMaxUV(const MathLib::Vector2D& uv)
{
    MaxUV = uv;
    GraphicsJson::SetCorners(CornerUVs, MinUV, MaxUV);
}

void cMask::GetTextureUV(MathLib::Vector2D& minUV, MathLib::Vector2D& maxUV) const
{
    // The flip works on the caller's copies, so the stored pair and the saved corners stay as they
    // were set.
    minUV = MinUV;
    maxUV = MaxUV;
    GraphicsJson::FlipForTexture(texture, minUV, maxUV);
}

std::uint32_t cMask::GetTextureID() const { return GraphicsJson::TextureId(texture); }

void cMask::SetTexture(const char* name)
{
    GraphicsJson::AssignTexture(name, texture, TextureName);
}

// Passing false reads the current state without changing it.
bool cMask::ToggleRawOrSprite(bool toggle)
{
    if (toggle)
        RawOrSprite = !RawOrSprite;
    return RawOrSprite;
}

template <>
bool Serialize<cMask>(JsonWriter& writer, const cMask& m)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "Mask Texture Name", m.TextureName);
    GraphicsJson::WriteCorners(writer, "Texture UVs", m.CornerUVs);
    writer.EndObject(true);
    return true;
}

template <>
bool Deserialize<cMask>(cMask& m, const std::string& prefix)
{
    using namespace ComponentJson;
    if (ReadString(prefix, "Mask Texture Name", m.TextureName))
        m.texture = GraphicsJson::FindTexture(m.TextureName);
    if (GraphicsJson::ReadCorners(prefix, "Texture UVs", m.CornerUVs, "cMask"))
    {
        // Corners 0 and 2 are opposite each other, so these two are enough to restore the whole
        // rectangle.
        m.MinUV = m.CornerUVs[0];
        m.MaxUV = m.CornerUVs[2];
    }
    return true;
}

COMPONENT_STORAGE_INSTANCES(cMask);

// MinUV and MaxUV are handed out by reference; a write through them skips the setters and leaves
// CornerUVs alone.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cMask>("Mask Component")
        .constructor(&cMask::CreateShared)
        .property("texture", &cMask::texture)
        .property("TextureName", &cMask::TextureName)
        .property("MinUV", &cMask::MinUV)(policy::prop::as_reference_wrapper)
        .property("MaxUV", &cMask::MaxUV)(policy::prop::as_reference_wrapper)
        .method("GetTextureUV", &cMask::GetTextureUV)
        .method("GetTextureID", &cMask::GetTextureID)
        .method("SetMinUV", &cMask::SetMinUV)
        .method("SetMaxUV", &cMask::SetMaxUV)
        .method("ToggleRawOrSprite", &cMask::ToggleRawOrSprite)
        .method("SetTexture", &cMask::SetTexture);
}
