#pragma once
// Requests of the level-editing front end, published on the global bus; some are also
// published by the engine itself.

#include "Architecture/ECS/ComponentTypes.h"
#include "Architecture/ECS/ECSTypes.h"

#include <rttr/variant.h>

#include <cstdint>
#include <string>

namespace Editor_UI
{
    // Rebuild a world's hierarchy tree and/or move a name between an entity and its node.
    // Default-constructed it asks for a full rebuild.
    struct OnHeirachyRecreate
    {
        bool rebuild = true;
        bool nameFromEntity = false; // copy the entity's cEntityInfo name into its node
        bool nameToEntity = false;   // copy the node's name into the entity
        Entity entity = 0;           // 0 for none
    };

    // Hierarchy requests; the hierarchy system also makes tree-only moves of its own through them.
    // Move child to be the last child of parent (0: the top level). With treeOnly only the
    // tree changes; the saved links and the local transform values stay.
    struct OnModifyParentChildRelations
    {
        Entity parent = 0;
        Entity child = 0;
        bool treeOnly = false;
    };

    // Move entity to directly after sibling, below sibling's parent.
    struct OnModifySilbingRelations
    {
        Entity sibling = 0;
        Entity entity = 0;
        bool treeOnly = false;
    };

    // The editor selected an entity in its hierarchy view.
    struct OnSelectedEntityHeirachy
    {
        Entity entity = 0;
    };

    // --- Entity, component, prefab and tag requests (EntityRequests.h) ---
    struct OnEntityCreate
    {
        std::string name;
    };
    struct OnEntityDestroy
    {
        Entity entity = 0;
    };
    struct OnEntityClone
    {
        Entity entity = 0;
    };
    struct OnDestroyAllEntity
    {
    };
    struct OnComponentAdd
    {
        Entity entity = 0;
        COMPONENTID id = COMPONENT_NONE;
    };
    struct OnComponentRemove
    {
        Entity entity = 0;
        COMPONENTID id = COMPONENT_NONE;
    };
    // component holds a pointer to a component of the class registered under id.
    struct OnComponentCopy
    {
        Entity entity = 0;
        rttr::variant component;
        COMPONENTID id = COMPONENT_NONE;
    };
    struct OnPrefabCreate
    {
        Entity entity = 0;
    };
    // Instantiates the prefab; with place set it goes to (x, y) in world units.
    struct OnCreatePrefabEntity
    {
        float x = 0.0f;
        float y = 0.0f;
        std::string prefabName;
        bool place = false;
    };
    struct OnPrefabEdit
    {
        std::string prefabName;
    };
    // mode 1: save the prefab and update its instances in every world; other values reload it.
    struct OnPrefabSaveNUpdate
    {
        std::string prefabName;
        std::int32_t mode = 1;
    };
    struct OnStressTestCreate
    {
        Entity entity = 0;
        std::uint64_t count = 0;
    };
    struct OnCameraEntityCreate
    {
    };
    struct OnTilemapEntityCreate
    {
    };
    // Renames user tag slot (3 to 31) to tagName, or removes it.
    struct OnUpdateTags
    {
        std::string tagName;
        std::uint64_t slot = 0;
        bool remove = false;
    };

    // --- Transform requests (EntityRequests.h) ---
    struct OnQueryEntityPos
    {
        Entity entity = 0;
    };
    struct OnQueryEntityScale
    {
        Entity entity = 0;
    };
    struct OnQueryEntityRot
    {
        Entity entity = 0;
    };
    // mode 1: global position (x, y, z); 2: global rotation x (radians); other values: global scale.
    struct OnGizmoSetEntityTransformation
    {
        Entity entity = 0;
        std::int32_t mode = 1;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };
    // --- end of entity and transform requests ---

    // Input recording and playback.
    // Stops the running recording, or starts one into name + ".recording".
    struct OnToggleRecordingMode
    {
        std::string name;
    };

    // Stops the running playback, or starts playing fileName ("Run.recording").
    struct OnTogglePlaybackMode
    {
        std::string fileName;
    };

    // Lists the recording files into handle 16.
    struct OnRefreshPlaybackFiles
    {
    };

    // Writes {recorder active, player active} into handle 66.
    struct OnRequestRecordPlaybackStates
    {
    };
}
