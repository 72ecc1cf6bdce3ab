#pragma once
// The registry of the scripts compiled into the program: each registered name maps to the
// factory (CPPWrapper<T>) that makes scripts of its class. Filled once at start-up by Load from
// the fixed list in code; names are compared exactly.
//
// Threads: Load runs on the main thread before any loader thread exists; afterwards the table
// does not change and is only read, by the thread that creates scripts.

#include "Managers/ResourceManager/IResourceManager.h"
#include "Scripting/CPPWrapper.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CPPScriptResourceManager : public IResourceManager
{
public:
    CPPScriptResourceManager() = default;
    ~CPPScriptResourceManager() override;
    CPPScriptResourceManager(const CPPScriptResourceManager&) = delete;
    CPPScriptResourceManager& operator=(const CPPScriptResourceManager&) = delete;

    // The program's instance, set by the resource set-up right after its creation; null before.
    static void SetInstance(CPPScriptResourceManager* instance);
    static CPPScriptResourceManager* Get();

    // Registers every script of the game (both arguments are ignored). A name already in the
    // table keeps its entry, also one emptied by Clear: the first registration wins.
    void Load(const char* name, const char* path) override;
    // Destroys every factory; the names stay in the table without one.
    void Clear() override;

    // The factory of the name, not owned by the caller; null when the name is not registered
    // or its factory was cleared.
    CPPWrapperBase* GetScriptWrapper(const char* name) const;
    // Every registered name once (also names whose factory was cleared), in no set order.
    std::vector<std::string> GetScriptNames() const;

    // Inserts name with the factory unless the name is present; false (the factory destroyed
    // with its prototype) when it was. Load registers every row through this.
    bool RegisterScript(const std::string& name, std::unique_ptr<CPPWrapperBase> wrapper);

    template <typename T>
    bool Register(const std::string& name)
    {
        return RegisterScript(name, std::make_unique<CPPWrapper<T>>());
    }

private:
    std::unordered_map<std::string, std::unique_ptr<CPPWrapperBase>> _scripts;
};
