/*
 * Lays out a nine-piece panel and its tail around a label, and saves, loads and reflects its
 * settings. The layout setters store a value and raise rebuild; BuildQuads then turns the text
 * size, anchor, margins and paddings into a position, size and texture coordinates for each piece.
 * BuildQuads neither tests nor clears rebuild, so that is up to its caller, who must also set
 * anchor, textWidth and textHeight beforehand. Textures are found by name and not owned; only
 * their names are saved.
 */
#include "GameComponents/Graphics/cDynamicBackground.h"

#include "Debug/Diagnostics.h"
#include "GameComponents/Core/ComponentJson.h"
#include "GameComponents/Graphics/GraphicsJson.h"
#include "Renderer/Texture.h"

#include <rttr/registration>

#include <algorithm>

cDynamicBackground::cDynamicBackground()
{
    // Room for four corners per piece; clear() in BuildQuads keeps the capacity, so refilling
    // needs no new allocation.
    for (std::vector<MathLib::Vector2D>& uvs : pieceUVs)
        uvs.reserve(4);
}

void cDynamicBackground::SetShowBorderPadding(bool show)
{
    ShowBorderPadding = show;
    // Switches to the debug texture, or back to the one named by TextureName. TextureName itself
    // is not changed, so it can be restored and is what a save writes. When the lookup finds
    // nothing, the present texture stays.
    if (Texture* found = GraphicsJson::FindTexture(show ? std::string(BORDER_DEBUG_TEXTURE) : TextureName))
        texture = found;
    // The layout changes too, since BuildQuads spreads the pieces apart while the switch is on.
    rebuild = true;
}

void cDynamicBackground::SetMarginUVs(const MathLib::Vector2D& v)
{
    MarginUVs = v;
    rebuild = true;
}

void cDynamicBackground::SetBorderPadding(const MathLib::Vector2D& v)
{
    BorderPadding = v;
    rebuild = true;
}

void cDynamicBackground::SetTextPadding(const MathLib::Vector2D& v)
{
    TextPadding = v;
    rebuild = true;
}

void cDynamicBackground::SetManualOffset(const MathLib::Vector2D& v)
{
    ManualOffset = v;
    rebuild = true;
}

void cDynamicBackground::SetTexture(const char* name)
{
    // No rebuild is needed: BuildQuads works in fractions of the texture and never looks at the
    // texture itself.
    GraphicsJson::AssignTexture(name, texture, TextureName);
}

std::uint32_t cDynamicBackground::GetTextureID() const { return GraphicsJson::TextureId(texture); }

void cDynamicBackground::SetTailSize(const MathLib::Vector2D& v)
{
    TailSize = v;
    rebuild = true;
}

void cDynamicBackground::SetManualTailOffset(const MathLib::Vector2D& v)
{
    ManualTailOffset = v;
    rebuild = true;
}

void cDynamicBackground::SetTailTextureName(std::string name)
{
    tailTexture = GraphicsJson::FindTexture(name);
    if (tailTexture != nullptr)
    {
        // The name is taken from the texture found, not from the request.
        TailTextureName = tailTexture->GetName();
        return;
    }
    // The requested name is kept so that a save does not lose it (the texture manager has
    // already reported it missing); no tail is drawn meanwhile.
    TailTextureName = std::move(name);
}

void cDynamicBackground::SetMinUV(const MathLib::Vector2D& uv)
{
    MinUV = uv;
    // The tail corners are rewritten at once from both ends of the range. BuildQuads does not
    // touch them, so rebuild stays as it is.
    GraphicsJson::SetCorners(tailUVs, MinUV, MaxUV);
}

void cDynamicBackground::SetMaxUV(const MathLib::Vector2D& uv)
{
    MaxUV = uv;
    GraphicsJson::SetCorners(tailUVs, MinUV, MaxUV);
}

void cDynamicBackground::SetFadeLevel(float level)
{
    // A level of 1.7 gives 1 and -0.2 gives 0. Alpha gets the same value as the colour channels,
    // so 0.5 gives (0.5, 0.5, 0.5, 0.5).
    const float x = std::min(1.0f, std::max(0.0f, level));
    colour = MathLib::Vector4D(x, x, x, x);
}

// Positions are quad centres, so a neighbour lies half its own size beyond the centre piece's
// edge. With text 200 by 100, text padding 10 and border 50, the centre piece is 220 by 120 and e
// is 110. The right edge piece is then centred at x = 110 + 25 = 135 and covers 110 to 160,
// meeting the centre piece without a gap.
void cDynamicBackground::BuildQuads()
{
    using MathLib::Vector2D;
    const Vector2D& M = MarginUVs;
    const Vector2D& P = TextPadding;
    const Vector2D& B = BorderPadding;
    // The padding counts twice, once for each side of the text.
    const float a = textWidth + 2.0f * P.x;
    const float b = textHeight + 2.0f * P.y;
    const float e = a * 0.5f;
    const float v = b * 0.5f;
    const Vector2D h(B.x * 0.5f, B.y * 0.5f);
    const Vector2D c(anchor.x + ManualOffset.x, anchor.y + ManualOffset.y);

    struct Piece
    {
        // offset is measured from the panel centre c; u and v each hold a low and a high texture
        // coordinate in x and y.
        Vector2D offset, size, u, v, nudge;
    };
    // The margins cut the texture into three bands per axis. A margin of 0.34 gives cuts at 0.34
    // and 0.66, leaving the middle 0.32 for the stretched parts.
    const float lo = M.x, hi = 1.0f - M.x, vlo = M.y, vhi = 1.0f - M.y;
    // The centre comes first, then the border counter-clockwise from the right edge. Corners keep
    // the border size, edges stretch along one axis and the centre along both. The arrays filled
    // below use this same index order.
    const Piece pieces[PIECE_COUNT] = {
        {{0, 0}, {a, b}, {lo, hi}, {vlo, vhi}, {0, 0}},
        {{e + h.x, 0}, {B.x, b}, {hi, 1}, {vlo, vhi}, {10, 0}},
        {{e + h.x, v + h.y}, {B.x, B.y}, {hi, 1}, {vhi, 1}, {10, 10}},
        {{0, v + h.y}, {a, B.y}, {lo, hi}, {vhi, 1}, {0, 10}},
        {{-e - h.x, v + h.y}, {B.x, B.y}, {0, lo}, {vhi, 1}, {-10, 10}},
        {{-e - h.x, 0}, {B.x, b}, {0, lo}, {vlo, vhi}, {-10, 0}},
        {{-e - h.x, -v - h.y}, {B.x, B.y}, {0, lo}, {0, vlo}, {-10, -10}},
        {{0, -v - h.y}, {a, B.y}, {lo, hi}, {0, vlo}, {0, -10}},
        {{e + h.x, -v - h.y}, {B.x, B.y}, {hi, 1}, {0, vlo}, {10, -10}},
    };
    for (std::size_t k = 0; k < PIECE_COUNT; ++k)
    {
        const Piece& p = pieces[k];
        // While the border switch is on, each border piece moves 10 outwards on its own axes,
        // opening gaps that show where the pieces meet.
        const Vector2D nudge = ShowBorderPadding ? p.nudge : Vector2D();
        piecePositions[k] = Vector2D(c.x + p.offset.x + nudge.x, c.y + p.offset.y + nudge.y);
        pieceSizes[k] = p.size;
        // Emptied first, or a second call would append to the four corners of the previous one.
        pieceUVs[k].clear();
        // Same corner order as DefaultQuadUVs. With margins of 0.34 the upper-right piece gets
        // (0.66, 0.66), (0.66, 1), (1, 1), (1, 0.66).
        pieceUVs[k].push_back(Vector2D(p.u.x, p.v.x));
        pieceUVs[k].push_back(Vector2D(p.u.x, p.v.y));
        pieceUVs[k].push_back(Vector2D(p.u.y, p.v.y));
        pieceUVs[k].push_back(Vector2D(p.u.y, p.v.x));
    }
    // Placed on the outer edge of the bottom border before the manual offset: with v = 60 and a
    // border of 50, that is 110 below c. Being relative to c, the tail follows ManualOffset as
    // well.
    tailPosition = Vector2D(c.x + ManualTailOffset.x, c.y + ManualTailOffset.y - v - B.y);
}

template <>
bool Serialize<cDynamicBackground>(JsonWriter& writer, const cDynamicBackground& d)
{
    using namespace ComponentJson;
    // MinUV and MaxUV are not written on their own because loading recovers them from the tail
    // corners.
    writer.StartObject(true);
    Write(writer, "Visible", d.Visible);
    Write(writer, "Margin", d.MarginUVs);
    Write(writer, "Border Padding", d.BorderPadding);
    Write(writer, "Text Padding", d.TextPadding);
    Write(writer, "Manual Offset", d.ManualOffset);
    Write(writer, "Texture Name", d.TextureName);
    Write(writer, "Manual Tail Offset", d.ManualTailOffset);
    Write(writer, "Tail Size", d.TailSize);
    Write(writer, "Tail Texture Name", d.TailTextureName);
    GraphicsJson::WriteCorners(writer, "Tail Texture UVs", d.tailUVs);
    writer.EndObject(true);
    return true;
}

template <>
bool Deserialize<cDynamicBackground>(cDynamicBackground& d, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadBool(prefix, "Visible", d.Visible);
    ReadVec2(prefix, "Margin", d.MarginUVs);
    ReadVec2(prefix, "Border Padding", d.BorderPadding);
    ReadVec2(prefix, "Text Padding", d.TextPadding);
    ReadVec2(prefix, "Manual Offset", d.ManualOffset);
    if (ReadString(prefix, "Texture Name", d.TextureName))
        d.texture = GraphicsJson::FindTexture(d.TextureName);
    ReadVec2(prefix, "Manual Tail Offset", d.ManualTailOffset);
    ReadVec2(prefix, "Tail Size", d.TailSize);
    std::string tail;
    // Uses the setter so that a name without a texture is still kept for the next save.
    if (ReadString(prefix, "Tail Texture Name", tail))
        d.SetTailTextureName(tail);
    if (GraphicsJson::ReadCorners(prefix, "Tail Texture UVs", d.tailUVs, "cDynamicBackground"))
    {
        // Corners 0 and 2 are the opposite ends of the range. Without this, a later SetMinUV would
        // rebuild the corners with an outdated MaxUV.
        d.MinUV = d.tailUVs[0];
        d.MaxUV = d.tailUVs[2];
    }
    return true;
}

COMPONENT_STORAGE_INSTANCES(cDynamicBackground);

// Edits made through the reference wrappers change the field alone. The Set methods also raise
// rebuild or, for MinUV and MaxUV, rewrite the tail corners.
RTTR_REGISTRATION
{
    using namespace rttr;
    using D = cDynamicBackground;
    registration::class_<D>("Dynamic Background Component")
        .constructor(&D::CreateShared)
        .property("Visible", &D::Visible)(policy::prop::as_reference_wrapper)
        .property("ShowBorderPadding", &D::ShowBorderPadding)(policy::prop::as_reference_wrapper)
        .property("Show Text Center", &D::ShowTextCenter)(policy::prop::as_reference_wrapper)
        .property("Margin UVs", &D::MarginUVs)(policy::prop::as_reference_wrapper)
        .property("Border Padding", &D::BorderPadding)(policy::prop::as_reference_wrapper)
        .property("Text Padding", &D::TextPadding)(policy::prop::as_reference_wrapper)
        .property("Manual Offset", &D::ManualOffset)(policy::prop::as_reference_wrapper)
        .property("Tail Size", &D::TailSize)(policy::prop::as_reference_wrapper)
        .method("SetShowBorderPadding", &D::SetShowBorderPadding)
        .method("SetMargin UVs", &D::SetMarginUVs)
        .method("SetBorder Padding", &D::SetBorderPadding)
        .method("SetText Padding", &D::SetTextPadding)
        .method("SetManual Offset", &D::SetManualOffset)
        .property("Texture", &D::texture)
        .property("TextureName", &D::TextureName)
        .method("SetTexture", &D::SetTexture)
        .method("GetTextureUV", &D::GetTextureUV)
        .method("GetTextureID", &D::GetTextureID)
        .method("ToggleRawOrSprite", &D::ToggleRawOrSprite)
        .property("Manual Tail Offset", &D::ManualTailOffset)(policy::prop::as_reference_wrapper)
        .property("TailTextureName", &D::TailTextureName)
        .property("MinUV", &D::MinUV)(policy::prop::as_reference_wrapper)
        .property("MaxUV", &D::MaxUV)(policy::prop::as_reference_wrapper)
        .method("SetTail Size", &D::SetTailSize)
        .method("SetManual Tail Offset", &D::SetManualTailOffset)
        .method("SetTailTextureName", &D::SetTailTextureName)
        .method("SetMinUV", &D::SetMinUV)
        .method("SetMaxUV", &D::SetMaxUV);
}
