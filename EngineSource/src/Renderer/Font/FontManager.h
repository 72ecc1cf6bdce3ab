#pragma once
// The program's fonts: a registry from font names to font files and the fonts loaded so far;
// the fonts of one file share its face and glyph atlas. Registered with the memory manager as
// "Font Manager".

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Font;
class FontFile;

class FontManager
{
public:
    FontManager() = default;
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;
    ~FontManager();

    // Records name -> path unless name is registered already (the first registration wins).
    void RegisterFontFile(const std::string& name, const std::string& path);
    // Takes ownership of an already created font.
    void AddFont(Font* font);
    // The loaded font of that name and pixel size, created from the registry on first request;
    // null (with a diagnostic) for an unregistered name. A size outside Font::MIN_SIZE to
    // Font::MAX_SIZE is refused with one line, and the default size (40) is used.
    Font* GetFont(const std::string& name, unsigned size);
    // The first loaded font, or null.
    Font* GetDefaultFont();

    static void SetInstance(FontManager* instance);
    static FontManager* Get();

private:
    std::vector<std::unique_ptr<Font>> _fonts;
    std::map<std::string, std::string> _registry;
    std::map<std::string, std::shared_ptr<FontFile>> _files; // by path
    std::mutex _mutex;
};
