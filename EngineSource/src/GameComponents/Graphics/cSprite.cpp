/*
 * Keeps a sprite's texture, UV rectangle, drawn size and colour in step as they are changed. A
 * picture comes either from a whole texture through SetTexture or from a frame of a sprite sheet
 * through SetSpriteMetaData and SetFrameNum, which both end in ApplyFrame. The colour is held
 * twice, as four floats and as a packed integer, and the colour setters update both. Loading
 * replays these steps in a fixed order, because later ones overwrite what earlier ones set.
 */
#include "GameComponents/Graphics/cSprite.h"

#include "Debug/Diagnostics.h"
#include "GameComponents/Core/ComponentJson.h"
#include "GameComponents/Graphics/GraphicsJson.h"
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Renderer/Texture.h"
#include "Serialization/SpriteFiles.h"

#include <rttr/registration>

#include <algorithm>

namespace
{
    // Gives (0, 0) without a texture, so callers need no null test of their own.
    MathLib::Vector2D TextureSize(const Texture* texture)
    {
        return texture ? MathLib::Vector2D(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()))
                       : MathLib::Vector2D();
    }
}

cSprite::cSprite() : Renderable2D(MathLib::Vector3D(), 0.0f, 0xFFFFFFFFu)
{
    // The base constructor was given opaque white in packed form; unpacking it here makes both
    // forms of the colour start out equal.
    SpriteColor = GraphicsJson::UnpackColor(color);
    // The default name is too short for the texture manager: no look-up, no not-found line.
    if (TextureName.size() >= 3)
    {
        texture = GraphicsJson::FindTexture(TextureName);
        if (texture)
            size = Dimension = TextureSize(texture);
    }
}

void cSprite::SetSpriteColor(const MathLib::Vector4D& colour)
{
    SpriteColor = GraphicsJson::ClampColor(colour);
    // Packed from the clamped colour and not from the argument, so both forms describe the same
    // colour.
    color = GraphicsJson::PackColor(SpriteColor);
    isDirty = true;
}

// Sets all four channels to the level, alpha included, which replaces any earlier tint: 0.5 gives
// (0.5, 0.5, 0.5, 0.5).
void cSprite::SetFadeLevel(float level)
{
    // With this argument order a NaN level comes out as 0, because std::max returns its first
    // argument when the comparison fails.
    const float x = std::min(1.0f, std::max(0.0f, level));
    SpriteColor = MathLib::Vector4D(x, x, x, x);
    color = GraphicsJson::PackColor(SpriteColor);
}

void cSprite::GetTextureUV(MathLib::Vector2D& minUV, MathLib::Vector2D& maxUV) const
{
    // The flip changes the caller's values, not the sprite's own rectangle.
    minUV = MinUV;
    maxUV = MaxUV;
    GraphicsJson::FlipForTexture(texture, minUV, maxUV);
}

std::uint32_t cSprite::GetTextureID() const { return GraphicsJson::TextureId(texture); }

void cSprite::SetTexture(const char* name)
{
    // When no texture is assigned, the size and the sheet name must stay as they are too.
    if (!GraphicsJson::AssignTexture(name, texture, TextureName))
        return;
    size = Dimension = TextureSize(texture);
    // The blank is shorter than the length Deserialize asks for, so a saved sprite does not load
    // its former sheet over this texture.
    SpriteMetaName = " ";
}

// Callers must make sure that SpriteMeta is set and index is within uvFrames; nothing is tested
// here.
void cSprite::ApplyFrame(std::size_t index)
{
    SetMinUV(SpriteMeta->uvFrames[index].min);
    SetMaxUV(SpriteMeta->uvFrames[index].max);
    const MathLib::Vector2D full = TextureSize(texture);
    // The UVs are fractions of the texture, so they have to be set before this line. A frame from
    // (0.25, 0) to (0.5, 0.5) on a 512 x 256 texture is drawn at 128 x 128.
    size = MathLib::Vector2D((MaxUV.x - MinUV.x) * full.x, (MaxUV.y - MinUV.y) * full.y);
}

// Switches to a sheet and shows its first frame. A missing manager, an unknown name or a sheet
// without frames is caught before any member is changed.
void cSprite::SetSpriteMetaData(const char* name)
{
    SpriteMetaDataResourceManager* manager = SpriteMetaDataResourceManager::Get();
    // A null name becomes an empty key, since a std::string must not be built from null. The copy
    // also lets name point into SpriteMetaName, which is assigned below.
    const std::string key = name ? name : "";
    SpriteMetaData* meta = manager ? manager->GetSpriteMetaData(key) : nullptr;
    if (meta == nullptr)
        return;
    // A sheet without frames has nothing to show: the sprite stays as it was.
    if (meta->uvFrames.empty())
    {
        Debug::Diagnostic("cSprite", "sprite sheet \"" + key + "\" has no frames; the sprite is unchanged");
        return;
    }
    SpriteMeta = meta;
    SpriteMetaName = key;
    TextureName = manager->GetTextureName(key);
    texture = GraphicsJson::FindTexture(TextureName);
    // The sheet and both names are kept at this point, but size, Dimension and the UVs still hold
    // their former values.
    if (texture == nullptr)
        return;
    Dimension = TextureSize(texture);
    ApplyFrame(0);
}

void cSprite::SetFrameNum(std::uint32_t index)
{
    // An index past the end is ignored and the present frame stays: a sheet of 4 frames accepts 0
    // to 3.
    if (SpriteMeta == nullptr || index >= SpriteMeta->uvFrames.size())
        return;
    FrameNum = index;
    // Without a texture the frame's corners still apply; the drawn size stays 0.
    ApplyFrame(index);
}

bool cSprite::ToggleRawOrSprite(bool toggle)
{
    // False leaves the flag alone and makes the call a plain query.
    if (toggle)
        RawOrSprite = !RawOrSprite;
    return RawOrSprite;
}

template <>
bool Serialize<cSprite>(JsonWriter& writer, const cSprite& s)
{
    using namespace ComponentJson;
    // FrameNum is not written; the frame on show survives through its corners under "Texture UVs".
    // The colour is written in both forms.
    writer.StartObject(true);
    Write(writer, "Position", s.position);
    Write(writer, "Rotation", s.rotation);
    Write(writer, "Size", s.size);
    Write(writer, "Dimensions", s.Dimension);
    WriteUint(writer, "Color", s.color);
    GraphicsJson::WriteCorners(writer, "Texture UVs", s.textureUVs);
    Write(writer, "Texture Name", s.TextureName);
    Write(writer, "Sprite Meta Name", s.SpriteMetaName);
    Write(writer, "Sprite Color", s.SpriteColor);
    Write(writer, "Shader Name", s.shaderName);
    Write(writer, "Visible", s.visible);
    Write(writer, "Mirrored", s.mirrored);
    Write(writer, "MirroredY", s.mirroredY);
    WriteInt(writer, "Layer", s.layer);
    Write(writer, "Offset", s.SpriteOffset);
    writer.EndObject(true);
    return true;
}

template <>
bool Deserialize<cSprite>(cSprite& s, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadVec3(prefix, "Position", s.position);
    ReadFloat(prefix, "Rotation", s.rotation);
    ReadVec2(prefix, "Size", s.size);
    ReadVec2(prefix, "Dimensions", s.Dimension);
    ReadUint(prefix, "Color", s.color);
    if (ReadString(prefix, "Texture Name", s.TextureName))
        s.texture = GraphicsJson::FindTexture(s.TextureName);
    // Names of five characters or fewer, the blank default among them, count as no sheet. A sheet
    // that loads replaces the texture, size and dimensions read above with its own.
    if (ReadString(prefix, "Sprite Meta Name", s.SpriteMetaName) && s.SpriteMetaName.size() > 5)
    {
        const std::string name = s.SpriteMetaName;
        s.SetSpriteMetaData(name.c_str());
    }
    // Must come after the sheet, which sets the UVs to frame 0; the stored corners then bring back
    // the frame that was on show when the sprite was saved.
    if (GraphicsJson::ReadCorners(prefix, "Texture UVs", s.textureUVs, "cSprite"))
    {
        // Opposite corners of the quad, which together give the rectangle back.
        s.MinUV = s.textureUVs[0];
        s.MaxUV = s.textureUVs[2];
    }
    // Restored as stored, without clamping or packing; the packed form was read on its own under
    // "Color".
    ReadVec4(prefix, "Sprite Color", s.SpriteColor);
    ReadString(prefix, "Shader Name", s.shaderName);
    ReadBool(prefix, "Visible", s.visible);
    ReadBool(prefix, "Mirrored", s.mirrored);
    ReadBool(prefix, "MirroredY", s.mirroredY);
    ReadInt(prefix, "Layer", s.layer);
    ReadVec2(prefix, "Offset", s.SpriteOffset);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cSprite);

// SpriteColor, MinUV, MaxUV and FrameNum are open to writing by reference. Such a write changes
// that one field: the packed colour follows only through SetSpriteColor, and a new frame is
// applied only through SetFrameNum.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Renderable2D>("Renderable2D")
        .property("texture", &Renderable2D::texture)
        .property("visible", &Renderable2D::visible)(policy::prop::as_reference_wrapper)
        .property("mirrored", &Renderable2D::mirrored)(policy::prop::as_reference_wrapper)
        .property("mirroredY", &Renderable2D::mirroredY)(policy::prop::as_reference_wrapper)
        .property("layer", &Renderable2D::layer)(policy::prop::as_reference_wrapper)
        .property("Dimension", &Renderable2D::Dimension)(policy::prop::as_reference_wrapper);
    registration::class_<cSprite>("Sprite Component")
        .constructor(&cSprite::CreateShared)
        .property("TextureName", &cSprite::TextureName)
        .property("Sprite Offset", &cSprite::SpriteOffset)(policy::prop::as_reference_wrapper)
        .property("MinUV", &cSprite::MinUV)(policy::prop::as_reference_wrapper)
        .property("MaxUV", &cSprite::MaxUV)(policy::prop::as_reference_wrapper)
        .property("FrameNum", &cSprite::FrameNum)(policy::prop::as_reference_wrapper)
        .property("SpriteColor", &cSprite::SpriteColor)(policy::prop::as_reference_wrapper)
        .method("GetTextureUV", &cSprite::GetTextureUV)
        .method("GetTextureID", &cSprite::GetTextureID)
        .method("SetMinUV", &cSprite::SetMinUV)
        .method("SetMaxUV", &cSprite::SetMaxUV)
        .method("SetSpriteColor", &cSprite::SetSpriteColor)
        .method("GetAddressSpriteColor", &cSprite::GetAddressSpriteColor)
        .method("SetTexture", &cSprite::SetTexture)
        .method("SetSpriteMetaData", &cSprite::SetSpriteMetaData)
        .method("SetFrameNum", &cSprite::SetFrameNum)
        .method("ToggleRawOrSprite", &cSprite::ToggleRawOrSprite);
}
