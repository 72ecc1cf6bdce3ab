#include "Renderer/Font/FontManager.h"

#include "Debug/Diagnostics.h"
#include "Renderer/Font/Font.h"

#include <atomic>

namespace
{
    // The size a label gets when it asks for one no font is made at.
    constexpr unsigned DEFAULT_FONT_SIZE = 40;

    std::atomic<FontManager*> g_fontManager{nullptr};
}

FontManager::~FontManager()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _fonts.clear();
    _files.clear();
}

void FontManager::RegisterFontFile(const std::string& name, const std::string& path)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _registry.emplace(name, path);
}

void FontManager::AddFont(Font* font)
{
    if (font == nullptr)
        return;
    std::lock_guard<std::mutex> lock(_mutex);
    _fonts.emplace_back(font);
}

Font* FontManager::GetFont(const std::string& name, unsigned size)
{
    std::lock_guard<std::mutex> lock(_mutex);
    float wanted = static_cast<float>(size);
    if (!(wanted >= Font::MIN_SIZE && wanted <= Font::MAX_SIZE))
    {
        Debug::Diagnostic("Font Manager", "Font size " + std::to_string(size) + " of " + name + " is outside " +
                                              std::to_string(static_cast<int>(Font::MIN_SIZE)) + " to " +
                                              std::to_string(static_cast<int>(Font::MAX_SIZE)) + " pixels; size " +
                                              std::to_string(DEFAULT_FONT_SIZE) + " is used.");
        wanted = static_cast<float>(DEFAULT_FONT_SIZE);
    }
    for (const auto& font : _fonts)
    {
        if (font->GetSize() == wanted && font->GetName() == name)
            return font.get();
    }
    const auto registered = _registry.find(name);
    if (registered == _registry.end())
    {
        Debug::WriteLine("[Font Manager] Provided font name (" + name + ") does not exist!");
        return nullptr;
    }
    // Made under the lock so that two threads asking for one font get the same one. Every size of
    // a file shares its face and atlas.
    std::shared_ptr<FontFile>& file = _files[registered->second];
    if (!file)
        file = std::make_shared<FontFile>(registered->second);
    _fonts.push_back(std::make_unique<Font>(name, file, wanted));
    return _fonts.back().get();
}

Font* FontManager::GetDefaultFont()
{
    // Locked: the scene-load thread may be appending a font at the same time.
    std::lock_guard<std::mutex> lock(_mutex);
    return _fonts.empty() ? nullptr : _fonts.front().get();
}

void FontManager::SetInstance(FontManager* instance)
{
    g_fontManager.store(instance);
}

FontManager* FontManager::Get()
{
    return g_fontManager.load();
}
