#pragma once
// The base of every resource manager: a long-lived object mapping asset names to loaded records
// and handing out pointers to them. A manager that does not provide an operation keeps the base
// behaviour: Load, Unload and Clear do nothing and GetMemoryUsage returns 0.

#include <cstdint>

class IResourceManager
{
public:
    virtual ~IResourceManager() = default;

    // Stores the record read from path under name (as a rule the file name with its extension).
    virtual void Load(const char* name, const char* path)
    {
        (void)name;
        (void)path;
    }
    // Removes the named record.
    virtual void Unload(const char* name) { (void)name; }
    // Removes all records.
    virtual void Clear() {}
    // Bytes held, an estimate.
    virtual std::uint64_t GetMemoryUsage() { return 0; }
};
