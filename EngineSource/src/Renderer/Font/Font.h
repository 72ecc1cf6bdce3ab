#pragma once
// A TrueType font at one pixel size with its own glyph atlas (1024 x 1024, two channels:
// luminance and coverage). Glyphs are rasterised into the atlas on first use. Making a font
// does no GL work, so fonts may be made on loader threads; the atlas texture is created and
// updated by UploadAtlas on the thread that has the OpenGL context.

#include "Renderer/Font/TextureAtlas.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

// One rasterised glyph: metrics in pixels (y up from the baseline) and its atlas coordinates.
struct TextureGlyph
{
    std::uint32_t codepoint = 0;
    int offset_x = 0; // pen to the bitmap's left edge
    int offset_y = 0; // baseline to the bitmap's top edge
    int width = 0;
    int height = 0;
    float advance_x = 0.0f;
    float advance_y = 0.0f;
    float s0 = 0.0f, t0 = 0.0f, s1 = 0.0f, t1 = 0.0f; // t0 is the bitmap's top row
    float outline_thickness = 0.0f;
    std::uint32_t glyphIndex = 0; // the face's index, for kerning
};

class Font
{
public:
    static constexpr int ATLAS_SIZE = 1024;
    static constexpr int ATLAS_DEPTH = 2;

    // Opens the font file at size pixels; a file that cannot be opened gives a diagnostic and
    // a font without glyphs.
    Font(const std::string& name, const std::string& path, float size);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The glyph of the character code, rasterised on first use; null when the font did not
    // load, or the atlas has no room for it.
    const TextureGlyph* GetGlyph(std::uint32_t code);
    // Horizontal kerning in pixels of glyph after the character previous (0 without kerning).
    float GetKerning(const TextureGlyph& glyph, std::uint32_t previous) const;

    // Sends the atlas rows changed since the last upload; creates the texture the first time.
    // Needs the OpenGL context current.
    void UploadAtlas() { _atlas.Upload(); }
    std::uint32_t GetAtlasTextureID() const { return _atlas.GetID(); }
    const TextureAtlas& GetAtlas() const { return _atlas; }

    bool IsLoaded() const { return _face != nullptr; }
    const std::string& GetName() const { return _name; }
    const std::string& GetPath() const { return _path; }
    float GetSize() const { return _size; }
    // Line height in pixels (ascent - descent + gap).
    float GetHeight() const { return _height; }
    float GetHorizontalScale() const { return _horizontalScale; }
    float GetVerticalScale() const { return _verticalScale; }

private:
    struct FaceHandles;

    TextureGlyph* LoadGlyph(std::uint32_t code);

    TextureAtlas _atlas;
    std::string _name;
    std::string _path;
    float _size;
    float _horizontalScale = 1.0f;
    float _verticalScale = 1.0f;
    float _height = 0.0f;
    std::unique_ptr<FaceHandles> _handles;
    void* _face = nullptr; // FT_Face, kept opaque so users need no FreeType headers
    std::unordered_map<std::uint32_t, std::unique_ptr<TextureGlyph>> _glyphs;
    std::array<TextureGlyph*, 128> _asciiGlyphs{}; // quick path for the common codes
};
