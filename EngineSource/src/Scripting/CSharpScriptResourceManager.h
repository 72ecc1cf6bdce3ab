#pragma once
// Records where the managed-script files of the asset tree are: ".cs" sources and ".dll"
// assemblies. No managed script is compiled, loaded or run, and nothing reads the record yet.
//
// Threads: the asset loader's workers call Load at the same time; the lock serialises them.

#include "Managers/ResourceManager/IResourceManager.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

class CSharpScriptResourceManager : public IResourceManager
{
public:
    CSharpScriptResourceManager() = default;
    CSharpScriptResourceManager(const CSharpScriptResourceManager&) = delete;
    CSharpScriptResourceManager& operator=(const CSharpScriptResourceManager&) = delete;

    // The program's instance, set by the resource set-up right after its creation; null before.
    static void SetInstance(CSharpScriptResourceManager* instance);
    static CSharpScriptResourceManager* Get();

    // Adds name -> path to the sources when the path's extension (from its last dot) is exactly
    // ".cs", to the assemblies when it is exactly ".dll"; anything else is ignored. A name
    // already recorded keeps its first path.
    void Load(const char* name, const char* path) override;

    // The recorded path of a source or an assembly; "" when the name is not recorded.
    std::string GetSourcePath(const std::string& name) const;
    std::string GetAssemblyPath(const std::string& name) const;
    std::size_t GetSourceCount() const;
    std::size_t GetAssemblyCount() const;

private:
    mutable std::mutex _lock;
    std::map<std::string, std::string> _sources;
    std::map<std::string, std::string> _assemblies;
};
