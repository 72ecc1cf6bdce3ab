#pragma once
// A TrueType font at one pixel size. The fonts of one file share a FontFile: the file read once,
// one FreeType face and one glyph atlas (1024 x 1024, two channels: luminance and coverage) for
// every size. Glyphs are rasterised into the atlas on first use. Making a font does no GL work,
// so fonts may be made on loader threads; the atlas texture is created and updated by
// UploadAtlas on the thread that has the OpenGL context.

#include "Renderer/Font/TextureAtlas.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// What the fonts of one file share. Its face and atlas are used only under its mutex, so fonts
// of one file may be made and drawn on several threads.
class FontFile
{
public:
    static constexpr int ATLAS_SIZE = 1024;
    static constexpr int ATLAS_DEPTH = 2;

    // Reads and opens the file; prints nothing (each font made from it reports a failure).
    explicit FontFile(const std::string& path);
    ~FontFile();
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    const std::string& GetPath() const { return _path; }
    bool IsLoaded() const { return _face != nullptr; }

private:
    friend class Font;
    struct Handles;

    std::string _path;
    std::string _problem; // why the file did not open, for the fonts' lines
    bool _reported = false; // the file's failure was said
    std::unique_ptr<Handles> _handles;
    void* _face = nullptr; // FT_Face
    TextureAtlas _atlas;
    std::mutex _mutex;
};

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
    static constexpr int ATLAS_SIZE = FontFile::ATLAS_SIZE;
    static constexpr int ATLAS_DEPTH = FontFile::ATLAS_DEPTH;
    // Pixel sizes a font is made at; outside them a glyph could need more than the atlas.
    static constexpr float MIN_SIZE = 1.0f;
    static constexpr float MAX_SIZE = 512.0f;

    // Opens the font file at size pixels, with a file and atlas of its own; a file that cannot
    // be opened gives a diagnostic and a font without glyphs.
    Font(const std::string& name, const std::string& path, float size);
    // A font at size pixels over a file shared with other sizes.
    Font(const std::string& name, std::shared_ptr<FontFile> file, float size);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The glyph of the character code, rasterised on first use; null when the font did not
    // load, or the glyph cannot be had (remembered: it is not tried again). A glyph for which the
    // atlas has no room is reported once, with the atlas-too-small line.
    const TextureGlyph* GetGlyph(std::uint32_t code);
    // Horizontal kerning in pixels of glyph after the character previous (0 without kerning).
    float GetKerning(const TextureGlyph& glyph, std::uint32_t previous) const;

    // Sends the atlas rows changed since the last upload; creates the texture the first time.
    // Needs the OpenGL context current.
    void UploadAtlas();
    std::uint32_t GetAtlasTextureID() const;
    // The shared atlas; its data may change while another thread draws a font of the same file.
    const TextureAtlas& GetAtlas() const { return _file->_atlas; }
    const std::shared_ptr<FontFile>& GetFile() const { return _file; }

    bool IsLoaded() const { return _fontSize != nullptr; }
    const std::string& GetName() const { return _name; }
    const std::string& GetPath() const { return _path; }
    float GetSize() const { return _size; }
    // Line height in pixels (ascent - descent + gap).
    float GetHeight() const { return _height; }
    float GetHorizontalScale() const { return _horizontalScale; }
    float GetVerticalScale() const { return _verticalScale; }

private:
    // Under the file's mutex, with this font's size active.
    std::unique_ptr<TextureGlyph> LoadGlyph(std::uint32_t code);

    std::shared_ptr<FontFile> _file;
    std::string _name;
    std::string _path;
    float _size;
    float _horizontalScale = 1.0f;
    float _verticalScale = 1.0f;
    float _height = 0.0f;
    void* _fontSize = nullptr; // FT_Size on the file's face, kept opaque so users need no FreeType headers
    // Codes tried so far; null for a glyph that cannot be had. Under the file's mutex.
    std::unordered_map<std::uint32_t, std::unique_ptr<TextureGlyph>> _glyphs;
    // Quick path for the common codes, read without the lock; set once under it.
    std::array<std::atomic<const TextureGlyph*>, 128> _asciiGlyphs{};
};
