#include "Managers/MemoryManager/MemoryManager.h"

#include "Debug/Assert.h"

namespace
{
    MemoryManager* g_memoryManager = nullptr;
}

MemoryManager::MemoryManager(std::uint64_t size)
    : _linearMemoryPool(new char[size]), _linearAllocator(_linearMemoryPool, size)
{
}

MemoryManager::~MemoryManager()
{
    if (!ENGINE_ASSERT(_linearMemoryPool == nullptr && "Did not call clean up for Memory Manager!"))
    {
        // The run goes on past the report; keep it from losing the whole pool. The allocator's
        // own check still reports the allocations that were never cleared.
        delete[] _linearMemoryPool;
        _linearMemoryPool = nullptr;
    }
}

void MemoryManager::RecordAllocation(void* object, const std::string& name)
{
    _managers.push_back(ManagerEntry{object, name});
}

void MemoryManager::CleanUp()
{
    // Cleared first so that the allocator's destructor later finds both counters at 0.
    _linearAllocator.Clear();
    delete[] _linearMemoryPool;
    _linearMemoryPool = nullptr;
}

MemoryManager* MemoryManager::Get()
{
    return g_memoryManager;
}

void MemoryManager::SetInstance(MemoryManager* manager)
{
    g_memoryManager = manager;
}
