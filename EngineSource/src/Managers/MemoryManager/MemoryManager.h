#pragma once
// One large pool for the engine's long-lived service objects, handed out by a linear
// allocator and released at once by CleanUp. Main thread only.

#include "Memory/LinearAllocator.h"

#include <cstdint>
#include <new>
#include <string>
#include <vector>

// An object placed in the pool and the name it was recorded with.
struct ManagerEntry
{
    void* object; // not owned
    std::string name;
};

class MemoryManager
{
public:
    // Takes size bytes from the system allocator as the pool; throws std::bad_alloc when it cannot.
    explicit MemoryManager(std::uint64_t size);
    // Expects CleanUp to have run.
    ~MemoryManager();

    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // Constructs a default T in the pool and records it under name; null when the pool is exhausted
    // (nothing is then constructed or recorded).
    template <typename T>
    T* CreateNamed(const std::string& name);

    // Records an object that its creator constructed in the pool itself.
    void RecordAllocation(void* object, const std::string& name);

    // Forgets every allocation and releases the pool. The pooled objects must already have been
    // ended in place by their owners: no destructor of theirs runs here.
    void CleanUp();

    // Creators that construct in place allocate from here directly (alignment 8).
    MemoryManagement::LinearAllocator& GetLinearAllocator() { return _linearAllocator; }
    // The recorded objects in creation order.
    const std::vector<ManagerEntry>& GetManagers() const { return _managers; }

    // The program's manager; null until the program entry sets it.
    static MemoryManager* Get();
    static void SetInstance(MemoryManager* manager);

private:
    static constexpr std::uint8_t POOL_ALIGNMENT = 8;

    char* _linearMemoryPool;
    MemoryManagement::LinearAllocator _linearAllocator;
    std::vector<ManagerEntry> _managers;
};

template <typename T>
T* MemoryManager::CreateNamed(const std::string& name)
{
    constexpr std::uint8_t alignment = alignof(T) > POOL_ALIGNMENT ? alignof(T) : POOL_ALIGNMENT;
    void* memory = _linearAllocator.Allocate(sizeof(T), alignment);
    if (memory == nullptr)
        return nullptr;
    T* object = new (memory) T();
    RecordAllocation(object, name);
    return object;
}
