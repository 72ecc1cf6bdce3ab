/*
 * Opens font files with FreeType and rasterises characters on demand into an atlas shared by all
 * sizes of a file. A FontFile loads the face, each Font adds its own size object to it, and
 * GetGlyph sends a new character through LoadGlyph into the atlas. A face has one active size at a
 * time, so code that depends on the size takes the file's mutex and activates its own first. New
 * glyphs reach the GPU with the next UploadAtlas, which therefore belongs between fetching glyphs
 * and drawing them.
 */
#include "Renderer/Font/Font.h"

#include "Debug/Diagnostics.h"
#include "Platform/FileSystem.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <sstream>
#include <utility>
#include <vector>

namespace
{
    const char* const SOURCE = "Font";
    // Far above any font a game ships (DejaVu Sans is 740 KiB).
    constexpr std::uint64_t MAX_FONT_FILE_BYTES = 64ull * 1024 * 1024;

    // The character as it was in the text: ASCII as itself, others by code.
    std::string CharacterText(std::uint32_t code)
    {
        // Control codes and 0x7F take the numeric form, since they would not show in a message.
        if (code >= 0x20 && code < 0x7F)
            return std::string(1, static_cast<char>(code));
        return "U+" + std::to_string(code);
    }
}

// One FreeType library per file: fonts are made on several threads, and a library must not be
// used by two threads at once; the file's mutex keeps its users apart.
struct FontFile::Handles
{
    std::string bytes; // the face reads from them for as long as it lives
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    // The face belongs to the library, so it goes first. The bytes are a member and outlive this
    // body, as the face needs.
    ~Handles()
    {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

FontFile::FontFile(const std::string& path)
    : _path(path), _handles(std::make_unique<Handles>()), _atlas(ATLAS_SIZE, ATLAS_SIZE, ATLAS_DEPTH)
{
    const Platform::FileRead read = Platform::ReadWholeFile(path, MAX_FONT_FILE_BYTES, _handles->bytes);
    if (read != Platform::FileRead::Read)
    {
        // An empty problem makes the font report the plain "Could not open" line; the same happens
        // when FreeType rejects the data below.
        _problem = read == Platform::FileRead::NotFound ? std::string()
                                                        : Platform::FileReadProblem(read, MAX_FONT_FILE_BYTES);
        return;
    }
    if (FT_Init_FreeType(&_handles->library) != 0)
    {
        _handles->library = nullptr;
        _problem = "cannot be opened: FreeType could not start";
        return;
    }
    const auto* bytes = reinterpret_cast<const FT_Byte*>(_handles->bytes.data());
    if (FT_New_Memory_Face(_handles->library, bytes, static_cast<FT_Long>(_handles->bytes.size()), 0,
                           &_handles->face) != 0)
    {
        _handles->face = nullptr;
        return;
    }
    // Set last, so IsLoaded is true only when every step has worked.
    _face = _handles->face;
}

FontFile::~FontFile() = default;

Font::Font(const std::string& name, const std::string& path, float size)
    : Font(name, std::make_shared<FontFile>(path), size)
{
}

Font::Font(const std::string& name, std::shared_ptr<FontFile> file, float size)
    : _file(std::move(file)), _name(name), _path(_file->GetPath()), _size(size)
{
    // Fonts of one file may be constructed on several threads, and both the face and _reported are
    // shared.
    std::lock_guard<std::mutex> lock(_file->_mutex);
    if (!_file->IsLoaded())
    {
        // Said by the first font of the file; its other sizes fail for the same reason.
        if (std::exchange(_file->_reported, true))
            return;
        if (_file->_problem.empty())
            Debug::Diagnostic(SOURCE, "Could not open font file " + _path + " (" + name + ")");
        else
            Debug::Diagnostic(SOURCE, "Font file " + _path + " (" + name + ") " + _file->_problem + "; it has no glyphs");
        return;
    }
    const FT_Face face = static_cast<FT_Face>(_file->_face);
    FT_Size sized = nullptr;
    // Written as a negated range so that NaN is refused as well. The range is tested first, so no
    // size object is created for a bad value.
    if (!(size >= MIN_SIZE && size <= MAX_SIZE) || FT_New_Size(face, &sized) != 0)
    {
        Debug::Diagnostic(SOURCE, "Font file " + _path + " cannot be sized to " + std::to_string(size));
        return;
    }
    // A new size is not active by itself; without the activation, FT_Set_Char_Size would resize
    // whichever font was active. Sizes are in 1/64 units, and at 72 dpi a point is one pixel: 16.5
    // becomes 1056.
    if (FT_Activate_Size(sized) != 0 || FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(size * 64.0f), 0, 72, 72) != 0)
    {
        Debug::Diagnostic(SOURCE, "Font file " + _path + " cannot be sized to " + std::to_string(size));
        FT_Done_Size(sized);
        return;
    }
    // From here on IsLoaded is true and the destructor has a size to release.
    _fontSize = sized;
    _height = static_cast<float>(sized->metrics.height) / 64.0f;
}

Font::~Font()
{
    if (_fontSize == nullptr)
        return;
    // The guard ends before the members do, so the mutex and the face still exist here even when
    // this is the file's last font.
    std::lock_guard<std::mutex> lock(_file->_mutex);
    FT_Done_Size(static_cast<FT_Size>(_fontSize));
}

void Font::UploadAtlas()
{
    // Held for the whole upload so that no other thread writes glyphs into the atlas meanwhile.
    std::lock_guard<std::mutex> lock(_file->_mutex);
    _file->_atlas.Upload();
}

std::uint32_t Font::GetAtlasTextureID() const
{
    std::lock_guard<std::mutex> lock(_file->_mutex);
    return _file->_atlas.GetID();
}

const TextureGlyph* Font::GetGlyph(std::uint32_t code)
{
    if (_fontSize == nullptr)
        return nullptr;
    // The acquire pairs with the release store below, so a thread that sees the pointer also sees
    // the finished glyph. A null entry may mean "not tried" or "cannot be had"; the map tells them
    // apart.
    if (code < _asciiGlyphs.size())
        if (const TextureGlyph* glyph = _asciiGlyphs[code].load(std::memory_order_acquire))
            return glyph;
    std::lock_guard<std::mutex> lock(_file->_mutex);
    // Looked up again under the lock, because another thread may have added the glyph since the
    // quick check.
    const auto found = _glyphs.find(code);
    if (found != _glyphs.end())
        return found->second.get();
    // Another size of the same file may have been active last.
    FT_Activate_Size(static_cast<FT_Size>(_fontSize));
    // Kept even when null, so that a glyph that cannot be had is not rasterised again each frame.
    const TextureGlyph* glyph = _glyphs.emplace(code, LoadGlyph(code)).first->second.get();
    // The glyph is owned through a unique_ptr, so its address holds when the map grows, and
    // callers may keep it while the font lives.
    if (glyph != nullptr && code < _asciiGlyphs.size())
        _asciiGlyphs[code].store(glyph, std::memory_order_release);
    return glyph;
}

std::unique_ptr<TextureGlyph> Font::LoadGlyph(std::uint32_t code)
{
    const FT_Face face = static_cast<FT_Face>(_file->_face);
    // A character the font lacks gives index 0, the font's "missing glyph" shape, so it still
    // yields a glyph.
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
        return nullptr;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A blank such as a space has no rows; it passes so that its advance is kept.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows != 0)
        return nullptr;

    const int width = static_cast<int>(bitmap.width), height = static_cast<int>(bitmap.rows);
    AtlasRegion region;
    if (!_file->_atlas.Allocate(width, height, region))
    {
        // Once per font and character: the glyph is remembered as missing.
        std::ostringstream message;
        message << "Font texture atlas is too small! The letter '" << CharacterText(code)
                << "' does not exist at font size " << _size;
        Debug::WriteLine(message.str());
        return nullptr;
    }

    std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * height * ATLAS_DEPTH);
    for (int row = 0; row < height; ++row)
    {
        // Rows are pitch bytes apart, which can be more than width. The signed cast keeps a
        // negative pitch correct.
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (int column = 0; column < width; ++column)
        {
            std::uint8_t* texel = texels.data() + (static_cast<std::size_t>(row) * width + column) * ATLAS_DEPTH;
            // Luminance is always full; the shape is in the coverage channel alone.
            texel[0] = 255;
            texel[1] = source[column];
        }
    }
    _file->_atlas.SetRegion(region, texels.data(), width * ATLAS_DEPTH);

    auto glyph = std::make_unique<TextureGlyph>();
    glyph->codepoint = code;
    glyph->glyphIndex = index;
    glyph->offset_x = slot->bitmap_left;
    glyph->offset_y = slot->bitmap_top;
    glyph->width = width;
    glyph->height = height;
    // FreeType counts in 1/64 pixel: 672 is an advance of 10.5.
    glyph->advance_x = static_cast<float>(slot->advance.x) / 64.0f;
    glyph->advance_y = static_cast<float>(slot->advance.y) / 64.0f;
    const float atlasSize = static_cast<float>(ATLAS_SIZE);
    // A glyph 32 wide at x = 256 spans s from 0.25 to 0.28125.
    glyph->s0 = static_cast<float>(region.x) / atlasSize;
    glyph->t0 = static_cast<float>(region.y) / atlasSize;
    glyph->s1 = static_cast<float>(region.x + width) / atlasSize;
    glyph->t1 = static_cast<float>(region.y + height) / atlasSize;
    return glyph;
}

float Font::GetKerning(const TextureGlyph& glyph, std::uint32_t previous) const
{
    if (_fontSize == nullptr)
        return 0.0f;
    const FT_Face face = static_cast<FT_Face>(_file->_face);
    if (!FT_HAS_KERNING(face))
        return 0.0f;
    std::lock_guard<std::mutex> lock(_file->_mutex);
    // Kerning is scaled by the active size.
    FT_Activate_Size(static_cast<FT_Size>(_fontSize));
    FT_Vector kerning{};
    // The previous character comes as a code and needs a lookup, while the glyph carries its
    // index. The order matters: the left glyph goes first.
    const FT_UInt previousIndex = FT_Get_Char_Index(face, previous);
    if (FT_Get_Kerning(face, previousIndex, glyph.glyphIndex, FT_KERNING_DEFAULT, &kerning) != 0)
        return 0.0f;
    // Negative values pull the pair together: -64 is one pixel closer.
    return static_cast<float>(kerning.x) / 64.0f;
}
