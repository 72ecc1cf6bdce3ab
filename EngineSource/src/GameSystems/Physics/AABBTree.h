#pragma once
// Broad phase: a binary tree of bounding boxes over one step's colliders, in a node pool with a
// free list, nodes referring to one another by index. Built from nothing every step and queried
// once per collider for the step's pairs (see BuildBroadPhaseTree).

#include "GameComponents/Core/cCollider.h"

#include <cstdint>
#include <utility>
#include <vector>

struct AABBTreeNode
{
    ::AABB aabb{MathLib::Vector3D(0.0f, 0.0f, 1.0f), MathLib::Vector3D(0.0f, 0.0f, 1.0f)};
    float cost = 0.0f; // perimeter of the box
    cCollider* collider = nullptr; // leaves only; not owned
    std::int64_t parentNodeIndex = -1;
    std::int64_t leftNodeIndex = -1;
    std::int64_t rightNodeIndex = -1;
    std::int64_t nextNodeIndex = -1; // free list
};

class AABBTree
{
public:
    static constexpr std::int64_t null_node = -1;

    AABBTree() = default;
    explicit AABBTree(std::uint64_t capacity);

    // Places the collider's box as a new leaf.
    void AddCollider(cCollider* collider);
    // Colliders of other entities whose boxes overlap the query's (touching counts), appended to out.
    void FindOverlaps(const cCollider& query, std::vector<cCollider*>& out) const;
    std::vector<cCollider*> FindOverlaps(const cCollider& query) const;
    // Replaces the tree by a balanced one over the colliders, leaves in the given order, paired
    // neighbour with neighbour level by level. Keeps the node array's storage.
    void BuildFromOrder(const std::vector<cCollider*>& colliders, const std::vector<std::uint32_t>& order);
    // Empties the tree and frees its nodes.
    void Clear();

    const std::vector<AABBTreeNode>& Nodes() const { return nodes; }
    std::int64_t RootIndex() const { return rootIndex; }
    std::uint64_t AllocatedNodeCount() const { return allocatedNodeCount; }
    std::uint64_t NodeCapacity() const { return nodeCapacity; }

    // Perimeter cost of a box.
    static float Cost(const ::AABB& box);
    // Box around both, z = 1, default extents.
    static ::AABB MergeBoxes(const ::AABB& a, const ::AABB& b);

private:
    std::int64_t TakeFreeNode();
    void PlaceLeaf(std::int64_t leaf);
    void Refit(std::int64_t index);

    std::vector<AABBTreeNode> nodes;
    std::int64_t rootIndex = null_node;
    std::uint64_t allocatedNodeCount = 0;
    std::int64_t nextFreeIndex = null_node;
    std::uint64_t nodeCapacity = 0;
    std::uint64_t growthStep = 0;
    mutable std::vector<std::int64_t> _stack; // query scratch, kept to avoid allocating per query
    std::vector<std::int64_t> _level; // build scratch
};

// A candidate pair: the collider of the lower entity id first, with both storage slots.
struct ColliderPair
{
    cCollider* first;
    cCollider* second;
    std::uint32_t firstSlot;
    std::uint32_t secondSlot;
};

// Rebuilds the tree over the colliders (emptied when there are none) and returns every pair of
// overlapping boxes once, ordered by the first collider's slot in the collider storage, then by
// the second's. slotOfEntity[e] is the slot of entity e's collider.
std::vector<ColliderPair> BuildBroadPhaseTree(const std::vector<cCollider*>& colliders, AABBTree& tree,
                                              const std::vector<std::uint32_t>& slotOfEntity);

// Working arrays of the broad phase, kept between steps so that a step allocates nothing.
struct BroadPhaseScratch
{
    std::vector<std::uint32_t> order; // leaf order of the tree
    std::vector<cCollider*> found;    // of one query
};

// The same into pairs (cleared first), with the scratch's arrays reused.
void BuildBroadPhaseTree(const std::vector<cCollider*>& colliders, AABBTree& tree,
                         const std::vector<std::uint32_t>& slotOfEntity, BroadPhaseScratch& scratch,
                         std::vector<ColliderPair>& pairs);
