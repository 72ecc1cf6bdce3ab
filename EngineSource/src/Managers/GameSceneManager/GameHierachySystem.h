#pragma once
// Keeps every entity of one world in a tree below a root node, built from the saved links of
// the entities' cHeirachy components, and passes a changed parent's world transform (and a
// parent sprite's alpha) down to its descendants each update. Answers the editor's hierarchy
// requests: rebuild, re-parent, re-order siblings, select.

#include "Architecture/ECS/System.h"
#include "EditorHub/EditorEvents.h"
#include "GameComponents/Core/cHeirachy.h"

#include <cstdint>
#include <set>

class World;

class GameHierachySystem : public System
{
public:
    GameHierachySystem();
    ~GameHierachySystem() override;
    GameHierachySystem(const GameHierachySystem&) = delete;
    GameHierachySystem& operator=(const GameHierachySystem&) = delete;

    // Called while this system's world is the current world: declares the signature
    // {cHeirachy}, subscribes to the hierarchy events and builds the (empty) tree.
    void Init() override;
    // Passes the changes of dirty transforms and sprites down the tree.
    void Update() override;
    void Render() override {}
    // A node outside the tree goes below the root; then, outside bulk operations, a rebuild.
    void OnEntityAdded(Entity entity) override;
    // The node leaves the tree with its subtree; then, outside bulk operations, a rebuild.
    void OnEntityRemoved(Entity entity) override;

    // Event handlers; subscriberWorld is the world index the subscription was made with.
    // Rebuild and name moves, when this system's world is the Core's current world.
    bool OnHeirachyRecreate(std::int32_t subscriberWorld, Editor_UI::OnHeirachyRecreate* event);
    // Editor moves, handled by the system of the editor's target world only. False (nothing
    // changed) when an entity has no node, a needed transform is missing, or the move would
    // put an entity below itself.
    bool OnModifyParentChildRelations(std::int32_t subscriberWorld, Editor_UI::OnModifyParentChildRelations* event);
    bool OnModifySilbingRelations(std::int32_t subscriberWorld, Editor_UI::OnModifySilbingRelations* event);
    // Sends the entity's components to the editor when this is the editor's target world.
    bool OnSelectedEntityHeirachy(std::int32_t subscriberWorld, Editor_UI::OnSelectedEntityHeirachy* event);

    // out = the ids below entity in the tree (only its children when childrenOnly); empty when
    // the entity is not in the tree.
    void GetDescendants(Entity entity, std::set<Entity>& out, bool childrenOnly = false);

    // Pre-order walk from start until the next node would be stop (null: to the end): each
    // dirty transform (transforms) or dirty sprite (spriteAlpha) passes its change down.
    void PropagateTransforms(HierarchyNode* start, HierarchyNode* stop, bool transforms, bool spriteAlpha);

    // Move c below p (0: the top level) / e to directly after s, in this system's world.
    bool MoveBelow(Entity child, Entity parent, bool treeOnly);
    bool MoveAfterSibling(Entity entity, Entity sibling, bool treeOnly);

    HierarchyNode* GetRoot() { return &root; }
    // The entity's node when it is in the tree, else null.
    HierarchyNode* FindNode(Entity entity);

    // Set by the world's scene load while it creates entities: no rebuilds on added or removed
    // entities, and a rebuild puts every entity directly below the root.
    bool sceneLoading = false;
    // True only while OnEntityRemoved rebuilds.
    bool removing = false;
    HierarchyNode root;

private:
    // The rebuild of OnHeirachyRecreate; excluded (when not 0) takes no part at all.
    void Rebuild(Entity removedEntity, Entity excluded);
    void Place(Entity removedEntity, Entity excluded);
    void Reconcile(Entity removedEntity);
    void PublishRoot();
    // This system's world and its index among the Core's worlds (-1 when it has gone).
    std::int64_t WorldIndex() const;
    bool IsEditorTargetWorld() const;
    // Tree-only re-parent used by the reconciliation: moves the node whatever transforms the
    // two entities have.
    bool ReparentTreeOnly(Entity child, Entity parent);
    // Takes the node out of the tree; its direct children are marked as left out.
    void DetachNode(HierarchyNode* node);

    template <typename T>
    T* Get(Entity entity);

    World* _world = nullptr;
    std::int32_t _subscriberId = 0;
    // Parent of the nodes deliberately left out of the tree (children of removed entities,
    // entities whose parent never entered the tree): they count as placed for OnEntityAdded
    // but are not reachable from the root.
    HierarchyNode _leftOut;
};
