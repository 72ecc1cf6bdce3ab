/*
 * Sorts reported files into two name-to-path tables by the extension of their path, and answers
 * lookups and counts from them. Load fills the tables and the getters read them under one mutex,
 * so a reader can run while loaders are still adding. The instance pointer lies outside that lock:
 * SetInstance stores a borrowed pointer and Get hands it out unchecked.
 */
#include "Scripting/CSharpScriptResourceManager.h"

namespace
{
    CSharpScriptResourceManager* s_instance = nullptr;

    // The file name's text from its last dot, dot included; "" when the file name has none.
    std::string ExtensionOf(const std::string& path)
    {
        const std::size_t separator = path.find_last_of("/\\");
        const std::size_t dot = path.find_last_of('.');
        // A dot before the last separator belongs to a folder: in "mods.v2/readme" the dot is at 4
        // and the separator at 7, so the result is "".
        if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
            return std::string();
        return path.substr(dot);
    }

    std::string Lookup(const std::map<std::string, std::string>& table, const std::string& name)
    {
        const auto found = table.find(name);
        // Returned by value, so the caller's string stays good after the lock is released and the
        // table changes.
        return found == table.end() ? std::string() : found->second;
    }
}

void CSharpScriptResourceManager::SetInstance(CSharpScriptResourceManager* instance)
{
    s_instance = instance;
}

CSharpScriptResourceManager* CSharpScriptResourceManager::Get()
{
    return s_instance;
}

void CSharpScriptResourceManager::Load(const char* name, const char* path)
{
    // Tested first because building a std::string from a null pointer is undefined behaviour.
    if (name == nullptr || path == nullptr)
        return;
    std::lock_guard<std::mutex> guard(_lock);
    const std::string extension = ExtensionOf(path);
    if (extension == ".cs")
        _sources.emplace(name, path);
    else if (extension == ".dll")
        _assemblies.emplace(name, path);
}

std::string CSharpScriptResourceManager::GetSourcePath(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(_lock);
    return Lookup(_sources, name);
}

std::string CSharpScriptResourceManager::GetAssemblyPath(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(_lock);
    return Lookup(_assemblies, name);
}

std::size_t CSharpScriptResourceManager::GetSourceCount() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _sources.size();
}

std::size_t CSharpScriptResourceManager::GetAssemblyCount() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _assemblies.size();
}
