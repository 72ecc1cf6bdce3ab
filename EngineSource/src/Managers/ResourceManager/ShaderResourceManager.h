#pragma once
// Shader source files (".vert", ".frag") recorded by program name, and a table of programs.
// The renderers use their built-in programs and the loader skips shader files, so in this
// program the manager is created, published and destroyed but holds nothing. Main thread only.

#include "Managers/ResourceManager/IResourceManager.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

class Shader;

class ShaderResourceManager : public IResourceManager
{
public:
    // (vertex source file, fragment source file)
    using SourceFiles = std::pair<std::string, std::string>;

    ShaderResourceManager();
    // Deletes the programs; the caller has the OpenGL context current.
    ~ShaderResourceManager() override;
    ShaderResourceManager(const ShaderResourceManager&) = delete;
    ShaderResourceManager& operator=(const ShaderResourceManager&) = delete;

    static void SetInstance(ShaderResourceManager* instance);
    static ShaderResourceManager* Get();

    // Makes sure name has a source entry; a path ending in ".vert" becomes its vertex file, one
    // ending in ".frag" its fragment file (exact extensions). Compiles nothing.
    void Load(const char* name, const char* path) override;
    // Removes the program of that name.
    void Unload(const char* name) override;
    // Removes every program.
    void Clear() override;
    // Programs x the size of one record.
    std::uint64_t GetMemoryUsage() override;

    // The source entry of a name, or null.
    const SourceFiles* GetSourceFiles(const std::string& name) const;

private:
    struct ShaderDeleter
    {
        void operator()(Shader* shader) const;
    };

    mutable std::mutex _mutex; // kept for the table's shape; nothing writes it concurrently
    std::unordered_map<std::string, std::unique_ptr<Shader, ShaderDeleter>> _programs;
    std::unordered_map<std::string, SourceFiles> _sourceFiles;
};
