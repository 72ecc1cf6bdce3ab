/*
 * Keeps numbered packets in one fixed memory pool, so that one part of the program can leave data
 * under a handle and another can pick it up. A map ties each handle to a block of the pool:
 * writing replaces the block, appending and modifying work inside it, and reading hands out its
 * address rather than a copy. Map, blocks and allocator are shared under one non-recursive mutex,
 * so a method holding it must not call another that locks it. After Cleanup, writes are refused
 * and lookups find no handle.
 */
#include "EditorHub/EditorHub.h"

#include "Debug/Assert.h"
#include "Debug/Diagnostics.h"

#include <cstring>
#include <new>

namespace
{
    constexpr const char* LOG_SOURCE = "Editor Hub";
    constexpr std::size_t POOL_ALIGNMENT = 16;

    EditorHub* g_editorHub = nullptr;

    // Tests the first byte of data against the half-open range of the block. With a block at
    // address 1000 and a capacity of 16, addresses 1000 to 1015 are inside and 1016 is not.
    bool LiesInside(const void* data, const void* block, std::uint64_t capacity)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        const auto* start = static_cast<const std::uint8_t*>(block);
        return block != nullptr && p >= start && p < start + capacity;
    }
}

EditorHub* EditorHub::Get()
{
    return g_editorHub;
}

void EditorHub::SetInstance(EditorHub* hub)
{
    g_editorHub = hub;
}

EditorHub::EditorHub()
{
    // The aligned operator new must be matched by an aligned delete with the same alignment, which
    // Cleanup performs.
    _sharedMemory = static_cast<std::uint8_t*>(::operator new(_capacity, std::align_val_t{POOL_ALIGNMENT}));
    _allocator = std::make_unique<MemoryManagement::FreelistAllocator>(_sharedMemory, _capacity);
}

EditorHub::~EditorHub()
{
    if (!ENGINE_ASSERT(_sharedMemory == nullptr && "Did not call clean up for Editor Hub!"))
        Cleanup();
}

// The caller holds the mutex. The map entry stays, with a null block and zero capacity, so the
// caller must give it a new block or remove it before unlocking.
void EditorHub::ReleaseBlock(EditorHubEntry& entry)
{
    if (entry.block != nullptr)
        _allocator->Deallocate(entry.block);
    entry.block = nullptr;
    entry.capacity = 0;
}

void* EditorHub::WriteData(const void* data, std::uint64_t size, std::uint64_t capacity, EditorHubHandle handle,
                           std::uint8_t writerTag)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Copying size bytes into a smaller block would run past it.
    if (!ENGINE_ASSERT(size <= capacity && "EditorHub: Data is larger than the capacity to write"))
        return nullptr;
    if (_sharedMemory == nullptr)
        return nullptr;

    auto found = _handles.find(handle);
    void* block = nullptr;
    if (found != _handles.end() && size > 0 && LiesInside(data, found->second.block, found->second.capacity))
    {
        // The writer grows its own packet: take the new block while the old content still exists.
        block = _allocator->Allocate(capacity, BLOCK_ALIGNMENT);
        if (block == nullptr)
        {
            Debug::Diagnostic(LOG_SOURCE, "No room for " + std::to_string(capacity) + " bytes: handle "
                                              + GetHandleName(handle) + " keeps its previous packet");
            return nullptr;
        }
        // The copy has to come before the release: once the old block is back in the allocator,
        // its bytes may be overwritten.
        std::memmove(block, data, size);
        ReleaseBlock(found->second);
    }
    else
    {
        // Releasing first lets the new packet reuse the old one's space. Replacing a packet of
        // 200,000 bytes with another of that size would otherwise need 400,000 of the pool's
        // 262,144.
        if (found != _handles.end())
            ReleaseBlock(found->second);
        block = _allocator->Allocate(capacity, BLOCK_ALIGNMENT);
        if (block == nullptr)
        {
            // Never leave the handle naming a block it does not have.
            if (found != _handles.end())
                _handles.erase(found);
            Debug::Diagnostic(LOG_SOURCE, "No room for " + std::to_string(capacity) + " bytes: handle "
                                              + GetHandleName(handle) + " was not written");
            return nullptr;
        }
        if (size > 0)
            std::memcpy(block, data, size);
    }

    if (found == _handles.end())
    {
        EditorHubEntry entry;
        entry.writerTag = writerTag;
        found = _handles.emplace(handle, entry).first;
    }
    found->second.block = block;
    found->second.capacity = capacity;
    found->second.valid = 1;
    return block;
}

bool EditorHub::AppendData(const void* data, std::uint64_t size, std::uint64_t offset, EditorHubHandle handle)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _handles.find(handle);
    if (found == _handles.end())
    {
        Debug::Diagnostic(LOG_SOURCE, "Data Handle to append did not exist  " + GetHandleName(handle));
        return false;
    }
    EditorHubEntry& entry = found->second;
    if (!entry.valid)
    {
        Debug::Diagnostic(LOG_SOURCE,
                          "Shared memory has been invalidated ... but requested to append data " + GetHandleName(handle));
        return false;
    }
    // Written so that a huge offset or size cannot wrap around and appear to fit.
    if (offset > entry.capacity || size > entry.capacity - offset)
    {
        // Reached, for example, with capacity 68, offset 60 and size 9, as 9 exceeds the 8 bytes
        // left; size 8 would fill the packet exactly.
        ENGINE_ASSERT(0 && "Appending Shared memory handle will result in overlapping memory! Please allocate more intial space");
        return false;
    }
    if (size > 0)
        std::memcpy(static_cast<std::uint8_t*>(entry.block) + offset, data, size);
    return true;
}

bool EditorHub::ReadData(void*& out, EditorHubHandle handle, bool invalidate, bool free, std::uint8_t readerTag)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _handles.find(handle);
    if (found == _handles.end() || !found->second.valid)
        return false;
    // Taken before the release below, which sets the entry's block to null. The address outlives
    // the lock, and a later write to the handle replaces the block behind it.
    out = found->second.block;
    found->second.readerTag = readerTag;
    if (invalidate)
        found->second.valid = 0;
    if (free)
    {
        ReleaseBlock(found->second);
        _handles.erase(found);
    }
    return true;
}

void EditorHub::InvalidateData(EditorHubHandle handle, bool free, std::uint8_t readerTag)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _handles.find(handle);
    if (found == _handles.end())
        return;
    found->second.valid = 0;
    found->second.readerTag = readerTag;
    if (free)
    {
        ReleaseBlock(found->second);
        _handles.erase(found);
    }
}

bool EditorHub::ModifyData(void*& out, std::uint64_t offset, EditorHubHandle handle)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _handles.find(handle);
    if (found == _handles.end())
    {
        ENGINE_ASSERT(0 && "EditorHub: Handle to modify does not exist");
        return false;
    }
    // An offset equal to the capacity is refused too, since no byte of the packet lies there; a
    // packet of zero capacity therefore cannot be modified.
    if (!ENGINE_ASSERT(offset < found->second.capacity && "EditorHub: Offset to modify is beyond the packet"))
        return false;
    out = static_cast<std::uint8_t*>(found->second.block) + offset;
    return true;
}

std::uint64_t EditorHub::GetDataSize(EditorHubHandle handle)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _handles.find(handle);
    return found == _handles.end() ? 0 : found->second.capacity;
}

bool EditorHub::HasHandle(EditorHubHandle handle)
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _handles.find(handle) != _handles.end();
}

EditorHubEntry EditorHub::GetEntry(EditorHubHandle handle)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _handles.find(handle);
    return found == _handles.end() ? EditorHubEntry{} : found->second;
}

std::uint64_t EditorHub::NameSlotSize(EditorHubHandle handle)
{
    return handle == Hdl_LIST_SCRIPTS ? SCRIPT_NAME_SLOT_SIZE : NAME_SLOT_SIZE;
}

void EditorHub::PublishNameList(EditorHubHandle handle, const std::vector<std::string>& names)
{
    const std::uint64_t slot = NameSlotSize(handle);
    const std::uint64_t count = names.size();
    // The mutex is not held across the list: WriteData and each AppendData lock it themselves.
    // Three names in 60-byte slots take 8 + 3 * 60 = 188 bytes, with the names at 8, 68 and 128;
    // an empty list is a packet holding just the count.
    if (WriteData(&count, sizeof count, count * slot + sizeof count, handle, 1) == nullptr)
        return;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const std::string& name = names[i];
        const std::uint64_t offset = i * slot + sizeof count;
        // The terminating zero counts: a 60-byte slot holds up to 59 characters, a 30-byte slot up
        // to 29.
        if (name.size() + 1 > slot)
        {
            // A longer name would overwrite the next slot or run past the packet.
            Debug::Diagnostic(LOG_SOURCE, "Name of " + std::to_string(name.size()) + " characters does not fit handle "
                                              + GetHandleName(handle) + " (at most " + std::to_string(slot - 1)
                                              + "): " + name);
            // One zero byte makes the slot read as an empty name, so later names keep their index.
            // Without it the slot would show whatever the block held before.
            const char empty = '\0';
            AppendData(&empty, 1, offset, handle);
            continue;
        }
        AppendData(name.c_str(), name.size() + 1, offset, handle);
    }
}

void EditorHub::Cleanup()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_sharedMemory == nullptr)
        return;
    // Blocks go back while the allocator still exists, and the allocator goes before the memory it
    // manages. The null pointer set at the end makes a second call return at once.
    for (auto& entry : _handles)
        ReleaseBlock(entry.second);
    _handles.clear();
    _allocator.reset();
    ::operator delete(_sharedMemory, std::align_val_t{POOL_ALIGNMENT});
    _sharedMemory = nullptr;
}

std::string EditorHub::GetHandleName(EditorHubHandle handle)
{
    switch (handle)
    {
    case Hdl_NULL: return "Hdl_NULL";
    case Hdl_UPDATETIME_GAMESYSTEMS: return "Hdl_UPDATETIME_GAMESYSTEMS";
    case Hdl_SCENEVIEW_MOUSEPOS: return "Hdl_SCENEVIEW_MOUSEPOS";
    case Hdl_SCENEVIEW_LISTOFENTITY: return "Hdl_SCENEVIEW_LISTOFENTITY";
    case Hdl_FBOID: return "Hdl_FBOID";
    case Hdl_ENABLE_DEBUGDRAW: return "Hdl_ENABLE_DEBUGDRAW";
    case Hdl_CREATE_RECTANGLEBOX: return "Hdl_CREATE_RECTANGLEBOX";
    case Hdl_CREATE_ZUZ: return "Hdl_CREATE_ZUZ";
    case Hdl_CREATE_EMPTYOBJECT: return "Hdl_CREATE_EMPTYOBJECT";
    case Hdl_PREFABID: return "Hdl_PREFABID";
    default: return std::to_string(handle);
    }
}
