/*
 * Finds the pairs of colliders whose boxes overlap in x and y, using a binary tree in which each
 * inner node's box encloses both of its children. BuildBroadPhaseTree is the per-step path: it
 * filters and sorts the colliders, has BuildFromOrder pair them up level by level, then queries
 * the tree once for each. AddCollider is the incremental path, which descends to a cheap sibling
 * and refits the boxes above it. Both paths keep the rule that a node has either two children or
 * none, which the descent and the queries rely on. Leaves hold copies of the boxes, so a collider
 * that moves afterwards is not noticed until the tree is rebuilt.
 */
#include "GameSystems/Physics/AABBTree.h"

#include "Debug/Assert.h"

#include <algorithm>
#include <cmath>

// A tree of n leaves has 2n - 1 nodes, hence the array size; zero is handled apart because the
// unsigned subtraction would wrap. The free list and nodeCapacity cover just the first capacity
// nodes, and the rest join at the first growth. With capacity 3 the array has 5 nodes, the list
// runs 0, 1, 2, and growth takes both to 6.
AABBTree::AABBTree(std::uint64_t capacity)
    : nodes(capacity > 0 ? 2 * capacity - 1 : 0), nextFreeIndex(capacity > 0 ? 0 : null_node),
      nodeCapacity(capacity), growthStep(capacity)
{
    for (std::uint64_t i = 0; i < capacity; ++i)
        nodes[i].nextNodeIndex = i + 1 < capacity ? static_cast<std::int64_t>(i + 1) : null_node;
}

float AABBTree::Cost(const AABB& box)
{
    // Depth is ignored: a box 3 wide and 2 high costs 10.
    return 2.0f * (box.Max.x - box.Min.x) + 2.0f * (box.Max.y - box.Min.y);
}

AABB AABBTree::MergeBoxes(const AABB& a, const AABB& b)
{
    AABB merged;
    merged.Min = MathLib::Vector3D(std::min(a.Min.x, b.Min.x), std::min(a.Min.y, b.Min.y), 1.0f);
    merged.Max = MathLib::Vector3D(std::max(a.Max.x, b.Max.x), std::max(a.Max.y, b.Max.y), 1.0f);
    return merged;
}

// Pops the head of the free list, growing the pool first when the list is empty. Growth can move
// the array, so references to nodes held across this call become invalid. Only the links are
// reset; box, cost and collider are the caller's to fill in.
std::int64_t AABBTree::TakeFreeNode()
{
    if (nextFreeIndex == null_node)
    {
        ENGINE_ASSERT(allocatedNodeCount == nodeCapacity && "Not enough capacity!");
        // A default-constructed or cleared tree has no step yet and grows by one node at a time.
        if (growthStep == 0)
            growthStep = 1;
        nodeCapacity += growthStep;
        nodes.resize(nodeCapacity);
        // With every old node in use, allocatedNodeCount is also the index of the first new one. A
        // full pool of 4 with step 4 chains nodes 4 to 7 and continues from 4.
        for (std::uint64_t i = allocatedNodeCount; i < nodeCapacity; ++i)
            nodes[i].nextNodeIndex = i + 1 < nodeCapacity ? static_cast<std::int64_t>(i + 1) : null_node;
        nextFreeIndex = static_cast<std::int64_t>(allocatedNodeCount);
    }
    const std::int64_t index = nextFreeIndex;
    AABBTreeNode& node = nodes[static_cast<std::size_t>(index)];
    node.parentNodeIndex = node.leftNodeIndex = node.rightNodeIndex = null_node;
    nextFreeIndex = node.nextNodeIndex;
    ++allocatedNodeCount;
    return index;
}

// The collider must not be null and has to outlive its place in the tree, which keeps the bare
// pointer.
void AABBTree::AddCollider(cCollider* collider)
{
    const std::int64_t index = TakeFreeNode();
    AABBTreeNode& node = nodes[static_cast<std::size_t>(index)];
    node.aabb = collider->AABB;
    node.collider = collider;
    node.cost = Cost(node.aabb);
    // PlaceLeaf may grow the array, so the node reference above must not be used after this call.
    PlaceLeaf(index);
}

// Walks down to an existing leaf and puts a new inner node in its place, with that leaf and the
// new one as children. Nothing is rebalanced, so the depth depends on the order of insertion.
void AABBTree::PlaceLeaf(std::int64_t leaf)
{
    {
        const AABBTreeNode& node = nodes[static_cast<std::size_t>(leaf)];
        // Each of the three is checked and reported on its own.
        const bool noParent = ENGINE_ASSERT(node.parentNodeIndex == null_node && "Node is occupied!");
        const bool noLeft = ENGINE_ASSERT(node.leftNodeIndex == null_node && "Node is occupied!");
        const bool noRight = ENGINE_ASSERT(node.rightNodeIndex == null_node && "Node is occupied!");
        if (!(noParent && noLeft && noRight))
            return;
    }
    if (rootIndex == null_node)
    {
        rootIndex = leaf;
        return;
    }
    const AABB leafBox = nodes[static_cast<std::size_t>(leaf)].aabb;
    std::int64_t current = rootIndex;
    // Testing the left link is enough to recognise a leaf, since inner nodes have both children.
    while (nodes[static_cast<std::size_t>(current)].leftNodeIndex != null_node)
    {
        const AABBTreeNode& node = nodes[static_cast<std::size_t>(current)];
        const float costLeft = Cost(MergeBoxes(leafBox, nodes[static_cast<std::size_t>(node.leftNodeIndex)].aabb));
        const float costRight = Cost(MergeBoxes(leafBox, nodes[static_cast<std::size_t>(node.rightNodeIndex)].aabb));
        // Goes to the child whose box would have the smaller perimeter after taking in the new
        // leaf; a tie goes right.
        current = costLeft < costRight ? node.leftNodeIndex : node.rightNodeIndex;
    }
    const std::int64_t sibling = current;
    // Taking a node may grow (and move) the array: index only from here on.
    const std::int64_t inner = TakeFreeNode();
    const std::int64_t oldParent = nodes[static_cast<std::size_t>(sibling)].parentNodeIndex;
    AABBTreeNode& node = nodes[static_cast<std::size_t>(inner)];
    node.parentNodeIndex = oldParent;
    node.aabb = MergeBoxes(leafBox, nodes[static_cast<std::size_t>(sibling)].aabb);
    node.cost = Cost(node.aabb);
    node.collider = nullptr;
    node.leftNodeIndex = sibling;
    node.rightNodeIndex = leaf;
    nodes[static_cast<std::size_t>(sibling)].parentNodeIndex = inner;
    nodes[static_cast<std::size_t>(leaf)].parentNodeIndex = inner;
    // The old parent must now point at the inner node in the sibling's place. Without a parent the
    // sibling was the root, so the inner node takes over that role.
    if (oldParent != null_node)
    {
        AABBTreeNode& parent = nodes[static_cast<std::size_t>(oldParent)];
        if (parent.leftNodeIndex == sibling)
            parent.leftNodeIndex = inner;
        else
            parent.rightNodeIndex = inner;
    }
    else
        rootIndex = inner;
    Refit(inner);
}

// Recomputes boxes from the given inner node up to the root. It has to go upwards, as each box is
// built from its children's. A leaf must not be passed in.
void AABBTree::Refit(std::int64_t index)
{
    while (index != null_node)
    {
        AABBTreeNode& treeNode = nodes[static_cast<std::size_t>(index)];
        if (!ENGINE_ASSERT(treeNode.leftNodeIndex != AABBTree::null_node &&
                           treeNode.rightNodeIndex != AABBTree::null_node))
            return;
        treeNode.aabb = MergeBoxes(nodes[static_cast<std::size_t>(treeNode.leftNodeIndex)].aabb,
                                   nodes[static_cast<std::size_t>(treeNode.rightNodeIndex)].aabb);
        treeNode.cost = Cost(treeNode.aabb);
        index = treeNode.parentNodeIndex;
    }
}

// Depth-first walk with an explicit stack. The stack is a shared member even though the method is
// const, so two queries on the same tree must not run at the same time. Results are appended, and
// the caller clears the vector.
void AABBTree::FindOverlaps(const cCollider& query, std::vector<cCollider*>& out) const
{
    const AABB& q = query.AABB;
    _stack.clear();
    _stack.push_back(rootIndex);
    while (!_stack.empty())
    {
        const std::int64_t index = _stack.back();
        _stack.pop_back();
        // An empty tree pushes its null root, which ends the walk here.
        if (index == null_node)
            continue;
        const AABBTreeNode& node = nodes[static_cast<std::size_t>(index)];
        const AABB& box = node.aabb;
        // Inclusive on both axes: boxes that touch overlap.
        if (!(q.Min.x <= box.Max.x && box.Min.x <= q.Max.x && q.Min.y <= box.Max.y && box.Min.y <= q.Max.y))
            continue;
        // An inner node that fails the box test drops its whole subtree, because its box encloses
        // everything below it.
        if (node.leftNodeIndex == null_node && node.rightNodeIndex == null_node)
        {
            // Comparing entity ids leaves out the query itself and also any other collider of the
            // same entity.
            if (node.collider && node.collider->entityID != query.entityID)
                out.push_back(node.collider);
            continue;
        }
        _stack.push_back(node.leftNodeIndex);
        if (node.rightNodeIndex != null_node)
            _stack.push_back(node.rightNodeIndex);
    }
}

std::vector<cCollider*> AABBTree::FindOverlaps(const cCollider& query) const
{
    std::vector<cCollider*> found;
    FindOverlaps(query, found);
    return found;
}

// The growth step is zeroed too, so a later AddCollider starts again from single-node growth.
void AABBTree::Clear()
{
    nodes.clear();
    rootIndex = nextFreeIndex = null_node;
    allocatedNodeCount = nodeCapacity = growthStep = 0;
}

// The order holds indices into colliders and may leave some out; those get no leaf. Leaves take
// nodes 0 to n - 1 and inner nodes follow, children before parents. With n = 5, nodes 5 and 6 join
// leaves 0-1 and 2-3, node 7 joins 5 and 6, and node 8, the root, joins 7 and leaf 4.
void AABBTree::BuildFromOrder(const std::vector<cCollider*>& colliders, const std::vector<std::uint32_t>& order)
{
    const std::size_t n = order.size();
    if (n == 0)
    {
        Clear();
        return;
    }
    nodes.assign(2 * n - 1, AABBTreeNode{});
    _level.resize(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        AABBTreeNode& leaf = nodes[i];
        leaf.collider = colliders[order[i]];
        leaf.aabb = leaf.collider->AABB;
        leaf.cost = Cost(leaf.aabb);
        _level[i] = static_cast<std::int64_t>(i);
    }
    // Neighbours in the order become siblings, a left-over node moves up a level as it is.
    std::size_t next = n;
    std::size_t count = n;
    while (count > 1)
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i + 1 < count; i += 2)
        {
            const std::int64_t inner = static_cast<std::int64_t>(next++);
            AABBTreeNode& node = nodes[static_cast<std::size_t>(inner)];
            node.leftNodeIndex = _level[i];
            node.rightNodeIndex = _level[i + 1];
            node.aabb = MergeBoxes(nodes[static_cast<std::size_t>(_level[i])].aabb,
                                   nodes[static_cast<std::size_t>(_level[i + 1])].aabb);
            node.cost = Cost(node.aabb);
            nodes[static_cast<std::size_t>(_level[i])].parentNodeIndex = inner;
            nodes[static_cast<std::size_t>(_level[i + 1])].parentNodeIndex = inner;
            // Compacting in place works because kept never passes i, so no unread entry is
            // overwritten.
            _level[kept++] = inner;
        }
        if (count % 2 == 1)
            _level[kept++] = _level[count - 1];
        count = kept;
    }
    rootIndex = _level[0];
    // The pool is exactly full after a build, so the free list is empty and a following
    // AddCollider grows it by n.
    allocatedNodeCount = nodeCapacity = 2 * n - 1;
    growthStep = n;
    nextFreeIndex = null_node;
}

namespace
{
    bool HasNaN(const AABB& box)
    {
        return std::isnan(box.Min.x) || std::isnan(box.Max.x) || std::isnan(box.Min.y) || std::isnan(box.Max.y);
    }
}

// Colliders must not be null. An entity beyond the end of slotOfEntity is given slot 0.
void BuildBroadPhaseTree(const std::vector<cCollider*>& colliders, AABBTree& tree,
                         const std::vector<std::uint32_t>& slotOfEntity, BroadPhaseScratch& scratch,
                         std::vector<ColliderPair>& pairs)
{
    pairs.clear();
    // A NaN coordinate fails every overlap test, so such a collider pairs with nothing; it stays
    // out of the tree, where it would spoil the boxes of the inner nodes above it.
    auto& order = scratch.order;
    order.clear();
    float lowX = 0.0f, highX = 0.0f, lowY = 0.0f, highY = 0.0f;
    for (std::uint32_t i = 0; i < colliders.size(); ++i)
    {
        const AABB& box = colliders[i]->AABB;
        if (HasNaN(box))
            continue;
        // The ranges start from the first usable box, not from the origin. Otherwise boxes between
        // x 100 and 110 would count as a spread of 110 instead of 10.
        if (order.empty())
            lowX = highX = box.Min.x, lowY = highY = box.Min.y;
        // Both corners go into each bound, so a box with Min above Max still widens the range
        // correctly.
        lowX = std::min(lowX, std::min(box.Min.x, box.Max.x));
        highX = std::max(highX, std::max(box.Min.x, box.Max.x));
        lowY = std::min(lowY, std::min(box.Min.y, box.Max.y));
        highY = std::max(highY, std::max(box.Min.y, box.Max.y));
        order.push_back(i);
    }
    if (order.empty())
    {
        tree.Clear(); // no pointer may outlive the step's colliders
        return;
    }
    // Leaves ordered along the wider spread, so that neighbours in space become siblings.
    const bool alongX = !(highY - lowY > highX - lowX);
    const auto centre = [&](std::uint32_t i) {
        const AABB& box = colliders[i]->AABB;
        // The sum is twice the centre, which sorts the same without halving.
        return alongX ? box.Min.x + box.Max.x : box.Min.y + box.Max.y;
    };
    // Equal centres fall back to the collider index, so the same input gives the same tree.
    std::sort(order.begin(), order.end(), [&](std::uint32_t l, std::uint32_t r) {
        const float a = centre(l), b = centre(r);
        return a != b ? a < b : l < r;
    });
    tree.BuildFromOrder(colliders, order);

    // Each overlapping pair is found from both colliders; it is kept from the lower entity's side.
    const auto slot = [&](Entity e) { return e < slotOfEntity.size() ? slotOfEntity[e] : 0u; };
    auto& found = scratch.found;
    for (const std::uint32_t i : order)
    {
        cCollider* query = colliders[i];
        found.clear();
        tree.FindOverlaps(*query, found);
        // For overlapping boxes of entities 3 and 7, the query from 3 records the pair and the one
        // from 7 drops it. An entity with two colliders touching the same box yields two pairs
        // with equal slots.
        for (cCollider* other : found)
            if (query->entityID < other->entityID)
                pairs.push_back(ColliderPair{query, other, slot(query->entityID), slot(other->entityID)});
    }
    // By the first collider's slot, then the second's. Stable: pairs with a slot in common (two
    // colliders of one entity) keep the order the queries found them in.
    std::stable_sort(pairs.begin(), pairs.end(), [](const ColliderPair& l, const ColliderPair& r) {
        return l.firstSlot != r.firstSlot ? l.firstSlot < r.firstSlot : l.secondSlot < r.secondSlot;
    });
}

std::vector<ColliderPair> BuildBroadPhaseTree(const std::vector<cCollider*>& colliders, AABBTree& tree,
                                              const std::vector<std::uint32_t>& slotOfEntity)
{
    // The scratch is local, so this form allocates anew on each call, unlike the overload that
    // takes one.
    BroadPhaseScratch scratch;
    std::vector<ColliderPair> pairs;
    BuildBroadPhaseTree(colliders, tree, slotOfEntity, scratch, pairs);
    return pairs;
}
