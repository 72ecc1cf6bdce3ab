#include "GameSystems/Physics/AABBTree.h"

#include "Debug/Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The order in which colliders enter the tree. Any order gives the same overlapping pairs,
    // but placing leaves in neighbourhood order makes a chain of the tree (a row of tiles goes
    // down one side). So they are sorted along the wider spread of their centres and taken
    // middle first, then the middles of each half, and so on.
    void InsertionOrder(const std::vector<cCollider*>& colliders, std::vector<std::uint32_t>& order)
    {
        const std::size_t n = colliders.size();
        float minX = colliders[0]->Position.x, maxX = minX, minY = colliders[0]->Position.y, maxY = minY;
        for (const cCollider* c : colliders)
        {
            minX = std::min(minX, c->Position.x);
            maxX = std::max(maxX, c->Position.x);
            minY = std::min(minY, c->Position.y);
            maxY = std::max(maxY, c->Position.y);
        }
        const bool alongX = !(maxY - minY > maxX - minX);
        std::vector<std::pair<float, std::uint32_t>> keyed(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            const float key = alongX ? colliders[i]->Position.x : colliders[i]->Position.y;
            keyed[i] = {std::isnan(key) ? 0.0f : key, static_cast<std::uint32_t>(i)}; // NaN would break the sort
        }
        std::sort(keyed.begin(), keyed.end());
        order.clear();
        order.reserve(n);
        // Breadth-first over halving ranges of the sorted list.
        std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, n}};
        for (std::size_t next = 0; next < ranges.size(); ++next)
        {
            const auto [lo, hi] = ranges[next];
            if (lo >= hi)
                continue;
            const std::size_t mid = lo + (hi - lo) / 2;
            order.push_back(keyed[mid].second);
            ranges.emplace_back(lo, mid);
            ranges.emplace_back(mid + 1, hi);
        }
    }
}

AABBTree::AABBTree(std::uint64_t capacity)
    : nodes(capacity > 0 ? 2 * capacity - 1 : 0), nextFreeIndex(capacity > 0 ? 0 : null_node),
      nodeCapacity(capacity), growthStep(capacity)
{
    for (std::uint64_t i = 0; i < capacity; ++i)
        nodes[i].nextNodeIndex = i + 1 < capacity ? static_cast<std::int64_t>(i + 1) : null_node;
}

float AABBTree::Cost(const AABB& box)
{
    return 2.0f * (box.Max.x - box.Min.x) + 2.0f * (box.Max.y - box.Min.y);
}

AABB AABBTree::MergeBoxes(const AABB& a, const AABB& b)
{
    AABB merged;
    merged.Min = MathLib::Vector3D(std::min(a.Min.x, b.Min.x), std::min(a.Min.y, b.Min.y), 1.0f);
    merged.Max = MathLib::Vector3D(std::max(a.Max.x, b.Max.x), std::max(a.Max.y, b.Max.y), 1.0f);
    return merged;
}

std::int64_t AABBTree::TakeFreeNode()
{
    if (nextFreeIndex == null_node)
    {
        ENGINE_ASSERT(allocatedNodeCount == nodeCapacity && "Not enough capacity!");
        if (growthStep == 0)
            growthStep = 1;
        nodeCapacity += growthStep;
        nodes.resize(nodeCapacity);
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

void AABBTree::AddCollider(cCollider* collider)
{
    const std::int64_t index = TakeFreeNode();
    AABBTreeNode& node = nodes[static_cast<std::size_t>(index)];
    node.aabb = collider->AABB;
    node.collider = collider;
    node.cost = Cost(node.aabb);
    PlaceLeaf(index);
}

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
    while (nodes[static_cast<std::size_t>(current)].leftNodeIndex != null_node)
    {
        const AABBTreeNode& node = nodes[static_cast<std::size_t>(current)];
        const float costLeft = Cost(MergeBoxes(leafBox, nodes[static_cast<std::size_t>(node.leftNodeIndex)].aabb));
        const float costRight = Cost(MergeBoxes(leafBox, nodes[static_cast<std::size_t>(node.rightNodeIndex)].aabb));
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

void AABBTree::FindOverlaps(const cCollider& query, std::vector<cCollider*>& out) const
{
    const AABB& q = query.AABB;
    _stack.clear();
    _stack.push_back(rootIndex);
    while (!_stack.empty())
    {
        const std::int64_t index = _stack.back();
        _stack.pop_back();
        if (index == null_node)
            continue;
        const AABBTreeNode& node = nodes[static_cast<std::size_t>(index)];
        const AABB& box = node.aabb;
        // Inclusive on both axes: boxes that touch overlap.
        if (!(q.Min.x <= box.Max.x && box.Min.x <= q.Max.x && q.Min.y <= box.Max.y && box.Min.y <= q.Max.y))
            continue;
        if (node.leftNodeIndex == null_node && node.rightNodeIndex == null_node)
        {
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

std::vector<ColliderPair> BuildBroadPhaseTree(const std::vector<cCollider*>& colliders, AABBTree& tree,
                                              const std::vector<std::uint32_t>& slotOfEntity)
{
    std::vector<ColliderPair> pairs;
    if (colliders.empty())
    {
        tree = AABBTree(); // no pointer may outlive the step's colliders
        return pairs;
    }
    tree = AABBTree(colliders.size());
    std::vector<std::uint32_t> order;
    InsertionOrder(colliders, order);
    for (std::uint32_t index : order)
        tree.AddCollider(colliders[index]);
    const auto slot = [&](const cCollider* c) {
        return c->entityID < slotOfEntity.size() ? slotOfEntity[c->entityID] : 0u;
    };
    std::vector<cCollider*> found;
    for (cCollider* collider : colliders)
    {
        found.clear();
        tree.FindOverlaps(*collider, found);
        // Overlap is symmetric, so every pair is also found from its lower entity's side:
        // keeping it from that side alone lists it once.
        for (cCollider* other : found)
            if (collider->entityID < other->entityID)
                pairs.push_back(ColliderPair{collider, other, slot(collider), slot(other)});
    }
    std::sort(pairs.begin(), pairs.end(), [](const ColliderPair& a, const ColliderPair& b) {
        return a.firstSlot != b.firstSlot ? a.firstSlot < b.firstSlot : a.secondSlot < b.secondSlot;
    });
    return pairs;
}
