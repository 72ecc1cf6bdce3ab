/*
 * Manages a label's text, font and colour, with saving, loading and reflection. CurrentFont is a
 * cached lookup of the font name and size, refreshed by the setter of either one. FontColor is the
 * lasting colour, while DrawColor is derived from it by the fade level and is not saved.
 * TextChanged is raised here but never cleared here.
 */
#include "GameComponents/Graphics/cLabel.h"

#include "GameComponents/Core/ComponentJson.h"
#include "GameComponents/Graphics/GraphicsJson.h"
#include "Renderer/Font/FontManager.h"

#include <rttr/registration>

#include <algorithm>

namespace
{
    // Gives null when there is no font manager, so labels can still be built and loaded without
    // one.
    Font* FindFont(const std::string& name, std::uint32_t size)
    {
        FontManager* fonts = FontManager::Get();
        return fonts ? fonts->GetFont(name, size) : nullptr;
    }
}

cLabel::cLabel()
{
    // Starts with the manager's default font rather than a lookup of FontName and FontSize; the
    // first call to a font setter replaces it.
    FontManager* fonts = FontManager::Get();
    CurrentFont = fonts ? fonts->GetDefaultFont() : nullptr;
}

void cLabel::SetText(std::string text)
{
    // Equal text returns early and leaves TextChanged as it was, so an earlier change still
    // pending is not lost.
    if (text == Text)
        return;
    Text = std::move(text);
    TextChanged = true;
}

void cLabel::SetFontName(std::string name)
{
    // The lookup must come before the move, which leaves name without a dependable value.
    CurrentFont = FindFont(name, FontSize);
    FontName = std::move(name);
}

void cLabel::SetFontSize(std::uint32_t size)
{
    CurrentFont = FindFont(FontName, size);
    FontSize = size;
}

void cLabel::SetFontColor(const MathLib::Vector4D& colour)
{
    // Both colours are set, so a fade in effect ends until SetFadeLevel is called again.
    FontColor = DrawColor = GraphicsJson::ClampColor(colour);
}

void cLabel::SetFadeLevel(float level)
{
    const float x = std::min(1.0f, std::max(0.0f, level));
    // Computed from FontColor rather than the previous DrawColor, so repeated fades do not add up:
    // 0.5 set twice is still half. A font colour of (1, 0.5, 0, 1) at 0.5 draws as (0.5, 0.25, 0,
    // 0.5).
    DrawColor = MathLib::Vector4D(FontColor.x * x, FontColor.y * x, FontColor.z * x, FontColor.w * x);
}

template <>
bool Serialize<cLabel>(JsonWriter& writer, const cLabel& l)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "Visible", l.Visible);
    WriteInt(writer, "Layer", l.Layer);
    // Saved as a number, so the TextAlignment values are part of the file format.
    WriteInt(writer, "Alignment", static_cast<std::int32_t>(l.Alignment));
    Write(writer, "Text", l.Text);
    Write(writer, "Position", l.Position);
    Write(writer, "Offset", l.TextOffset);
    Write(writer, "Font Name", l.FontName);
    WriteUint(writer, "Font Size", l.FontSize);
    WriteUint(writer, "Char Per Line", l.CharPerLine);
    Write(writer, "Font Color", l.FontColor);
    writer.EndObject(true);
    return true;
}

template <>
bool Deserialize<cLabel>(cLabel& l, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadBool(prefix, "Visible", l.Visible);
    ReadInt(prefix, "Layer", l.Layer);
    ReadEnum(prefix, "Alignment", l.Alignment);
    std::string text;
    if (ReadString(prefix, "Text", text))
    {
        l.Text = text;
        l.SetText(text);
    }
    ReadVec2(prefix, "Position", l.Position);
    ReadVec2(prefix, "Offset", l.TextOffset);
    std::string fontName;
    if (ReadString(prefix, "Font Name", fontName))
        l.SetFontName(fontName);
    // Each font setter looks up with the other's current value. Once both have run, CurrentFont
    // belongs to the loaded name and size together.
    std::uint32_t fontSize = 0;
    if (ReadUint(prefix, "Font Size", fontSize))
        l.SetFontSize(fontSize);
    ReadUint(prefix, "Char Per Line", l.CharPerLine);
    MathLib::Vector4D colour;
    if (ReadVec4(prefix, "Font Color", colour))
        l.SetFontColor(colour);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cLabel);

// Changing FontName or FontSize as a property leaves CurrentFont alone; the Set methods fetch the
// matching font.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<TextAlignment>("Text Alignment")(value("RIGHT", RIGHT), value("CENTER", CENTER),
                                                               value("LEFT", LEFT));
    registration::class_<cLabel>("Text Component")
        .constructor(&cLabel::CreateShared)
        .property("Visible", &cLabel::Visible)(policy::prop::as_reference_wrapper)
        .property("Layer", &cLabel::Layer)(policy::prop::as_reference_wrapper)
        .property("Alignment", &cLabel::Alignment)
        .property("Text", &cLabel::Text)
        .property("Text Offset", &cLabel::TextOffset)(policy::prop::as_reference_wrapper)
        .property("FontName", &cLabel::FontName)
        .property("FontSize", &cLabel::FontSize)(policy::prop::as_reference_wrapper)
        .property("CharPerLine", &cLabel::CharPerLine)(policy::prop::as_reference_wrapper)
        .property("FontColor", &cLabel::FontColor)(policy::prop::as_reference_wrapper)
        .method("SetText", &cLabel::SetText)
        .method("SetFontName", &cLabel::SetFontName)
        .method("SetFontSize", &cLabel::SetFontSize)
        .method("SetFontColor", &cLabel::SetFontColor)
        .method("SetCharPerLine", &cLabel::SetCharPerLine);
}
