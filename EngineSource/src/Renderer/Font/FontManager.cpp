#include "Renderer/Font/FontManager.h"

#include "Debug/Diagnostics.h"
#include "Renderer/Font/Font.h"

#include <atomic>

namespace
{
    std::atomic<FontManager*> g_fontManager{nullptr};
}

FontManager::~FontManager()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _fonts.clear();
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
    const float wanted = static_cast<float>(size);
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
    // Made under the lock so that two threads asking for one font get the same one.
    _fonts.push_back(std::make_unique<Font>(name, registered->second, wanted));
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
