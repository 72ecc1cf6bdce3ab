#include "Managers/ResourceManager/DialogueResourceManager.h"

#include "Debug/Diagnostics.h"
#include "Platform/FileSystem.h"

#include <fstream>
#include <iterator>

namespace
{
    DialogueResourceManager* g_instance = nullptr;
}

void DialogueResourceManager::SetInstance(DialogueResourceManager* instance)
{
    g_instance = instance;
}

DialogueResourceManager* DialogueResourceManager::Get()
{
    return g_instance;
}

void DialogueResourceManager::ReadDialogFile(const std::string& path, DialogueLines& lines)
{
    lines.clear();
    std::ifstream file(Platform::NormalizePath(path), std::ios::binary);
    if (!file)
    {
        Debug::Diagnostic("DialogueResourceManager", "Dialog file does not exist! File given: " + path);
        return;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end != std::string::npos && !line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void DialogueResourceManager::Load(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr || _dialogues.count(name) != 0)
        return;
    DialogueLines lines;
    ReadDialogFile(path, lines);
    _dialogues.emplace(name, std::move(lines));
}

void DialogueResourceManager::Unload(const char* name)
{
    if (name != nullptr)
        _retired.Retire(_dialogues, name);
}

void DialogueResourceManager::Clear()
{
    _retired.RetireAll(_dialogues);
}

std::uint64_t DialogueResourceManager::GetMemoryUsage()
{
    std::uint64_t characters = 0;
    for (const auto& [name, lines] : _dialogues)
        for (const std::string& line : lines)
            characters += line.size();
    return characters;
}

const DialogueLines* DialogueResourceManager::GetDialogue(const std::string& name) const
{
    const auto found = _dialogues.find(name);
    return found == _dialogues.end() ? nullptr : &found->second;
}
