#include "Renderer/Font/Font.h"

#include "Debug/Diagnostics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace
{
    const char* const SOURCE = "Font";
}

// One FreeType library per font: fonts are made on several threads, and a library must not
// be used by two threads at once.
struct Font::FaceHandles
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~FaceHandles()
    {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

Font::Font(const std::string& name, const std::string& path, float size)
    : _atlas(ATLAS_SIZE, ATLAS_SIZE, ATLAS_DEPTH), _name(name), _path(path), _size(size),
      _handles(std::make_unique<FaceHandles>())
{
    if (FT_Init_FreeType(&_handles->library) != 0)
    {
        _handles->library = nullptr;
        Debug::Diagnostic(SOURCE, "FreeType could not start; font " + name + " has no glyphs");
        return;
    }
    if (FT_New_Face(_handles->library, path.c_str(), 0, &_handles->face) != 0)
    {
        _handles->face = nullptr;
        Debug::Diagnostic(SOURCE, "Could not open font file " + path + " (" + name + ")");
        return;
    }
    if (size <= 0.0f || FT_Set_Char_Size(_handles->face, static_cast<FT_F26Dot6>(size * 64.0f), 0, 72, 72) != 0)
    {
        Debug::Diagnostic(SOURCE, "Font file " + path + " cannot be sized to " + std::to_string(size));
        FT_Done_Face(_handles->face);
        _handles->face = nullptr;
        return;
    }
    _face = _handles->face;
    _height = static_cast<float>(_handles->face->size->metrics.height) / 64.0f;
}

Font::~Font() = default;

const TextureGlyph* Font::GetGlyph(std::uint32_t code)
{
    if (_face == nullptr)
        return nullptr;
    if (code < _asciiGlyphs.size() && _asciiGlyphs[code] != nullptr)
        return _asciiGlyphs[code];
    const auto found = _glyphs.find(code);
    if (found != _glyphs.end())
        return found->second.get();
    TextureGlyph* glyph = LoadGlyph(code);
    if (glyph != nullptr && code < _asciiGlyphs.size())
        _asciiGlyphs[code] = glyph;
    return glyph;
}

TextureGlyph* Font::LoadGlyph(std::uint32_t code)
{
    FT_Face face = _handles->face;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
        return nullptr;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows != 0)
        return nullptr;

    const int width = static_cast<int>(bitmap.width), height = static_cast<int>(bitmap.rows);
    AtlasRegion region;
    if (!_atlas.Allocate(width, height, region))
        return nullptr; // the atlas is full: the caller reports it

    std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * height * ATLAS_DEPTH);
    for (int row = 0; row < height; ++row)
    {
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (int column = 0; column < width; ++column)
        {
            std::uint8_t* texel = texels.data() + (static_cast<std::size_t>(row) * width + column) * ATLAS_DEPTH;
            texel[0] = 255;
            texel[1] = source[column];
        }
    }
    _atlas.SetRegion(region, texels.data(), width * ATLAS_DEPTH);

    auto glyph = std::make_unique<TextureGlyph>();
    glyph->codepoint = code;
    glyph->glyphIndex = index;
    glyph->offset_x = slot->bitmap_left;
    glyph->offset_y = slot->bitmap_top;
    glyph->width = width;
    glyph->height = height;
    glyph->advance_x = static_cast<float>(slot->advance.x) / 64.0f;
    glyph->advance_y = static_cast<float>(slot->advance.y) / 64.0f;
    const float atlasSize = static_cast<float>(ATLAS_SIZE);
    glyph->s0 = static_cast<float>(region.x) / atlasSize;
    glyph->t0 = static_cast<float>(region.y) / atlasSize;
    glyph->s1 = static_cast<float>(region.x + width) / atlasSize;
    glyph->t1 = static_cast<float>(region.y + height) / atlasSize;
    TextureGlyph* result = glyph.get();
    _glyphs.emplace(code, std::move(glyph));
    return result;
}

float Font::GetKerning(const TextureGlyph& glyph, std::uint32_t previous) const
{
    if (_face == nullptr || !FT_HAS_KERNING(_handles->face))
        return 0.0f;
    FT_Vector kerning{};
    const FT_UInt previousIndex = FT_Get_Char_Index(_handles->face, previous);
    if (FT_Get_Kerning(_handles->face, previousIndex, glyph.glyphIndex, FT_KERNING_DEFAULT, &kerning) != 0)
        return 0.0f;
    return static_cast<float>(kerning.x) / 64.0f;
}
