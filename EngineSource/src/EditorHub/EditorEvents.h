#pragma once
// Requests of the level-editing front end, published on the global bus; some are also
// published by the engine itself.

#include "Architecture/ECS/ECSTypes.h"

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
