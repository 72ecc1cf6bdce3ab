/*
 * Records shader source paths by program name and owns a separate table of programs, whose deleter
 * runs the shader's own clean-up before freeing it. Load only sorts paths by extension, and Unload
 * and Clear touch only the programs, so recorded paths last as long as the manager.
 */
#include "Managers/ResourceManager/ShaderResourceManager.h"

#include "Renderer/Shader.h"

#include <filesystem>

namespace
{
    ShaderResourceManager* g_instance = nullptr;
}

void ShaderResourceManager::ShaderDeleter::operator()(Shader* shader) const
{
    if (shader == nullptr)
        return;
    // Comes before the delete expression because it needs the object still whole.
    shader->Delete();
    delete shader;
}

ShaderResourceManager::ShaderResourceManager() = default;
ShaderResourceManager::~ShaderResourceManager() = default;

void ShaderResourceManager::SetInstance(ShaderResourceManager* instance)
{
    g_instance = instance;
}

ShaderResourceManager* ShaderResourceManager::Get()
{
    return g_instance;
}

void ShaderResourceManager::Load(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr)
        return;
    // The entry is made before the extension is known, so a path with another extension leaves a
    // new name with two empty strings.
    SourceFiles& files = _sourceFiles[name];
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension == ".vert")
        files.first = path;
    else if (extension == ".frag")
        files.second = path;
}

void ShaderResourceManager::Unload(const char* name)
{
    if (name != nullptr)
        _programs.erase(name);
}

void ShaderResourceManager::Clear()
{
    _programs.clear();
}

std::uint64_t ShaderResourceManager::GetMemoryUsage()
{
    return _programs.size() * sizeof(Shader);
}

const ShaderResourceManager::SourceFiles* ShaderResourceManager::GetSourceFiles(const std::string& name) const
{
    const auto found = _sourceFiles.find(name);
    return found == _sourceFiles.end() ? nullptr : &found->second;
}
