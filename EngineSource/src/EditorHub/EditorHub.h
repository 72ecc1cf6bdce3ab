#pragma once
// The in-process store of numbered packets that the engine writes for a level-editing front
// end and reads the editing state from. One fixed 256 KB pool under a free-list allocator;
// every operation holds one store-wide mutex (the scene-load thread writes too).

#include "Memory/FreelistAllocator.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// A packet number, 0 to 67.
using EditorHubHandle = std::int32_t;

enum EditorHubHandleId : EditorHubHandle
{
    Hdl_NULL = 0,
    Hdl_UPDATETIME_GAMESYSTEMS = 1,
    Hdl_WORLD_ENTITYCOUNTS = 2,
    Hdl_WORLD_NAMES = 3,
    Hdl_EDITOR_WORLD = 4,
    Hdl_SCENE_PLAYSTATE = 5,
    Hdl_HIERARCHY = 6,
    Hdl_SELECTED_ENTITY = 7,
    Hdl_ENTITY_COMPONENTS = 8,
    Hdl_LIST_TEXTURES = 9,
    Hdl_LIST_SPRITEMETA = 10,
    Hdl_LIST_ANIMMETA = 11,
    Hdl_LIST_SCRIPTS = 12,
    Hdl_LIST_ANIMGRAPHS = 13,
    Hdl_LIST_ANIMSTATES = 14,
    Hdl_LIST_AUDIO = 15,
    Hdl_LIST_RECORDINGS = 16,
    Hdl_ENTITY_POSITION = 17,
    Hdl_ENTITY_SCALE = 18,
    Hdl_ENTITY_ROTATION = 19,
    Hdl_SCENEVIEW_MOUSEPOS = 20,
    Hdl_SCENEVIEW_LISTOFENTITY = 21,
    Hdl_EDITOR_VIEW = 23,
    Hdl_LIST_SCENES = 24,
    Hdl_LIST_COMMONSCENES = 25,
    Hdl_ASSET_ROOT = 26,
    Hdl_SPRITEMETA_DATA = 29,
    Hdl_ANIMMETA_DATA = 30,
    Hdl_TAG_LIST = 31,
    Hdl_FBOID = 32,
    Hdl_ENABLE_DEBUGDRAW = 33,
    Hdl_CREATE_RECTANGLEBOX = 34,
    Hdl_CREATE_ZUZ = 36,
    Hdl_CREATE_EMPTYOBJECT = 37,
    Hdl_PREFABID = 38,
    Hdl_TEXTURE_INFO = 39,
    Hdl_SPRITE_TEXTURE_INFO = 40,
    Hdl_SPRITE_FRAMES = 42,
    Hdl_DROPPED_FILE = 43,
    Hdl_FRAME_TIME = 44,
    Hdl_TILEMAP_DATA = 45,
    Hdl_SCENEVIEW_PRESS_OFF_TILE = 46,
    Hdl_CAMERA_RESET = 48,
    Hdl_TIMELINE = 49,
    Hdl_TIMELINE_COMPONENT = 50,
    Hdl_ENTITY_SOUND = 51,
    Hdl_ANIMGRAPH_VARIANT = 55,
    Hdl_ANIMGRAPH = 57,
    Hdl_ANIMGRAPH_NODE = 58,
    Hdl_ANIMGRAPH_EDGE = 60,
    Hdl_ANIMGRAPH_NODE_EDGES = 62,
    Hdl_ANIMSTATE = 63,
    Hdl_ANIMGRAPH_REMOVED_EDGES = 64,
    Hdl_LIST_TIMELINES = 65,
    Hdl_RECORDPLAYBACK_STATE = 66,
    Hdl_LAYER_DATA = 67,
};

// One live handle. Tags are opaque bytes the store keeps and never compares.
struct EditorHubEntry
{
    std::uint8_t writerTag = 0; // from the write that created the handle
    std::uint8_t readerTag = 0; // from the last read or invalidation
    std::uint8_t valid = 0;     // 1 after every write, 0 after an invalidation
    std::uint64_t capacity = 0; // block size in bytes
    void* block = nullptr;      // inside the store's pool
};

class EditorHub
{
public:
    static constexpr std::uint64_t CAPACITY = 262144;
    static constexpr std::uint8_t BLOCK_ALIGNMENT = 8;
    // Slot sizes of the name-list packets (handle 12 lists script names in shorter slots).
    static constexpr std::uint64_t NAME_SLOT_SIZE = 60;
    static constexpr std::uint64_t SCRIPT_NAME_SLOT_SIZE = 30;

    EditorHub();
    // Asserts that Cleanup ran (and releases the pool if it did not).
    ~EditorHub();
    EditorHub(const EditorHub&) = delete;
    EditorHub& operator=(const EditorHub&) = delete;

    // Creates the handle (keeping writerTag) or gives it a new block of capacity bytes, marks it
    // valid and copies size bytes of data to the block's start. data may lie in the handle's own
    // block. Returns the block, or null when refused: capacity below size, or no room in the
    // pool. A refused write to an existing handle keeps its previous packet when the data lives
    // in it, and otherwise removes the handle, so no handle ever names a missing block.
    void* WriteData(const void* data, std::uint64_t size, std::uint64_t capacity, EditorHubHandle handle,
                    std::uint8_t writerTag);

    // Copies size bytes to offset of an existing, valid packet; false (with a diagnostic or an
    // assertion) when the handle is missing, invalidated or the bytes would pass its capacity.
    bool AppendData(const void* data, std::uint64_t size, std::uint64_t offset, EditorHubHandle handle);

    // out = the block of a present, valid handle, whose reader tag becomes readerTag. invalidate
    // clears valid; free releases the block and erases the handle (use the bytes before the next
    // store operation). False, with out unchanged, for a missing or invalidated handle.
    bool ReadData(void*& out, EditorHubHandle handle, bool invalidate, bool free, std::uint8_t readerTag);

    // Clears valid and stores readerTag on a present handle; free also releases and erases it.
    void InvalidateData(EditorHubHandle handle, bool free, std::uint8_t readerTag);

    // out = block + offset of a present handle (valid or not), for in-place edits. Refused with
    // an assertion for a missing handle or an offset at or past the capacity.
    bool ModifyData(void*& out, std::uint64_t offset, EditorHubHandle handle);
    template <typename T>
    bool ModifyData(T*& out, std::uint64_t offset, EditorHubHandle handle)
    {
        void* address = nullptr;
        if (!ModifyData(address, offset, handle))
            return false;
        out = static_cast<T*>(address);
        return true;
    }

    // Block size of the handle; 0 when it does not exist.
    std::uint64_t GetDataSize(EditorHubHandle handle);

    // Publishes a list of names: the 8-byte count, then each name with its terminating zero in
    // its slot (60 bytes, 30 for handle 12). A name that does not fit its slot is refused with a
    // diagnostic and its slot left as an empty name.
    void PublishNameList(EditorHubHandle handle, const std::vector<std::string>& names);
    static std::uint64_t NameSlotSize(EditorHubHandle handle);

    // Releases every block and the pool; must run before the destructor.
    void Cleanup();

    // The name of the ten named handles ("Hdl_FBOID"), else the decimal number ("5", "-3").
    static std::string GetHandleName(EditorHubHandle handle);

    // Whether the handle exists, valid or not.
    bool HasHandle(EditorHubHandle handle);
    // A copy of the handle's entry (all zero when absent).
    EditorHubEntry GetEntry(EditorHubHandle handle);

    // The program's store, set by the program entry; null before.
    static EditorHub* Get();
    static void SetInstance(EditorHub* hub);

private:
    void ReleaseBlock(EditorHubEntry& entry);

    std::uint64_t _capacity = CAPACITY;
    std::uint8_t* _sharedMemory = nullptr;
    std::unique_ptr<MemoryManagement::FreelistAllocator> _allocator;
    std::unordered_map<EditorHubHandle, EditorHubEntry> _handles;
    std::mutex _mutex;
};
