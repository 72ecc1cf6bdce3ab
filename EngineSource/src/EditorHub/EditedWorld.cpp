/*
 * Reads and writes the hub values that say what the editor is working on, and announces changes to
 * the hierarchy and the selection. EditedWorld's constructor runs ReadEditedWorld and enters a
 * WorldScope only for an existing world. RefreshHierarchy publishes on the current world's bus, so
 * it belongs inside that scope, while PublishSelection uses the global bus.
 */
#include "EditorHub/EditedWorld.h"

#include "Architecture/ECS/EventHandlerMap.h"
#include "Debug/Diagnostics.h"

#include <cstring>
#include <string>

namespace EditorLink
{
    // index is assigned only for EditTarget::World; the caller's value survives the other two
    // results.
    EditTarget ReadEditedWorld(std::uint64_t& index, const char* source)
    {
        EditorHub* hub = EditorHub::Get();
        void* block = nullptr;
        // The size is tested first because the memcpy below takes 8 bytes from the block.
        if (hub == nullptr || hub->GetDataSize(Hdl_EDITOR_WORLD) < sizeof(std::uint64_t)
            || !hub->ReadData(block, Hdl_EDITOR_WORLD, false, false, EDITED_WORLD_READER_TAG))
        {
            Debug::Diagnostic(source, "There is no edited world (handle 4) to act on.");
            return EditTarget::None;
        }
        std::uint64_t value = 0;
        std::memcpy(&value, block, sizeof value);
        // Tested before the world count, so 59 means prefab mode however many worlds exist.
        if (value == PREFAB_EDIT_MODE)
            return EditTarget::Prefab;
        Core& core = Core::Get();
        if (value >= core.GetActiveWorldCount() || core.GetWorld(value) == nullptr)
        {
            Debug::Diagnostic(source, "The edited world " + std::to_string(value) + " does not exist ("
                                          + std::to_string(core.GetActiveWorldCount()) + " worlds).");
            return EditTarget::None;
        }
        index = value;
        return EditTarget::World;
    }

    void WriteEditedWorld(std::uint64_t value, std::uint8_t writerTag)
    {
        if (EditorHub* hub = EditorHub::Get())
            hub->WriteData(&value, sizeof value, sizeof value, Hdl_EDITOR_WORLD, writerTag);
    }

    EditedWorld::EditedWorld(const char* source)
    {
        _target = ReadEditedWorld(_index, source);
        if (_target == EditTarget::World)
            _scope.emplace(_index);
    }

    void RefreshHierarchy(bool rebuild, bool nameFromEntity, Entity entity)
    {
        auto* event = new Editor_UI::OnHeirachyRecreate;
        event->rebuild = rebuild;
        event->nameFromEntity = nameFromEntity;
        event->nameToEntity = false;
        event->entity = entity;
        Core::Get().Publish(event);
    }

    void PublishSelection(Entity entity)
    {
        EventHandlerMap* bus = EventHandlerMap::GetGlobal();
        if (bus == nullptr)
            return;
        // Allocated only once the bus is known to exist, so the early return leaves no event
        // behind.
        auto* event = new Editor_UI::OnSelectedEntityHeirachy;
        event->entity = entity;
        bus->Publish(event);
    }

    void WriteSelectedEntity(Entity entity, std::uint8_t writerTag)
    {
        if (EditorHub* hub = EditorHub::Get())
        {
            // The fixed-width copy keeps the packet at 4 bytes whatever type Entity is.
            const std::uint32_t id = entity;
            hub->WriteData(&id, sizeof id, sizeof id, Hdl_SELECTED_ENTITY, writerTag);
        }
    }
}
