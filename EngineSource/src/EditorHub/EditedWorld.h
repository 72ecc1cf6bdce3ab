#pragma once
// Steps every editor request handler shares: the edited world named by handle 4 (or the prefab
// being edited), the hierarchy refresh after a change and the selection change.

#include "Architecture/ECS/Core.h"
#include "EditorHub/EditorHub.h"

#include <cstdint>
#include <optional>

namespace EditorLink
{
    // Handle 4's value while a prefab (the prefab store's own entity) is edited instead of a world.
    constexpr std::uint64_t PREFAB_EDIT_MODE = 59;
    // Reader tag of every read of handle 4 by the request handlers.
    constexpr std::uint8_t EDITED_WORLD_READER_TAG = 2;

    // What handle 4 names right now.
    enum class EditTarget
    {
        World,  // a world below the world count
        Prefab, // 59: a prefab is being edited
        None,   // missing, unreadable, or a world index that does not exist (a diagnostic was given)
    };

    // Reads handle 4 (reader tag 2). index = the world index for EditTarget::World.
    // source prefixes the diagnostic of EditTarget::None.
    EditTarget ReadEditedWorld(std::uint64_t& index, const char* source = "EditorLink");

    // Writes handle 4 = value (8 bytes): a world index or PREFAB_EDIT_MODE.
    void WriteEditedWorld(std::uint64_t value, std::uint8_t writerTag);

    // The edited world made current for the object's life (WorldScope); the world current before
    // is current again when it ends. In prefab mode or for a bad handle 4 nothing changes.
    //   EditedWorld edited("EditorLink");
    //   if (!edited.IsWorld()) return false;   // prefab mode, or no such world
    class EditedWorld
    {
    public:
        explicit EditedWorld(const char* source = "EditorLink");
        EditedWorld(const EditedWorld&) = delete;
        EditedWorld& operator=(const EditedWorld&) = delete;

        EditTarget Target() const { return _target; }
        bool IsWorld() const { return _target == EditTarget::World; }
        bool IsPrefabMode() const { return _target == EditTarget::Prefab; }
        // The edited world's index; meaningful only when IsWorld().
        std::uint64_t Index() const { return _index; }

    private:
        EditTarget _target = EditTarget::None;
        std::uint64_t _index = 0;
        std::optional<WorldScope> _scope;
    };

    // Hierarchy refresh: publishes Editor_UI::OnHeirachyRecreate on the current world's bus
    // (call it while the edited world is current).
    void RefreshHierarchy(bool rebuild, bool nameFromEntity, Entity entity);
    // The three flag sets in use: after creating, destroying or changing components of entities
    // (rebuild + name from entity, entity 0); after cloning or instantiating (name from entity,
    // the new entity); after the stress test (rebuild only).
    inline void RefreshHierarchyAfterChange() { RefreshHierarchy(true, true, 0); }
    inline void RefreshHierarchyName(Entity entity) { RefreshHierarchy(false, true, entity); }
    inline void RefreshHierarchyRebuild() { RefreshHierarchy(true, false, 0); }

    // Selection change: publishes Editor_UI::OnSelectedEntityHeirachy (0 clears) on the global bus.
    void PublishSelection(Entity entity);
    // Writes handle 7 = entity (4 bytes).
    void WriteSelectedEntity(Entity entity, std::uint8_t writerTag);
}
