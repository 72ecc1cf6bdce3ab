// The broad phase: node pool, leaf placement and the ordered pair set.

#include "GameSystems/Physics/AABBTree.h"

#include "GameComponents/Core/cRigidBody.h"

#include <gtest/gtest.h>

#include <vector>

using MathLib::Vector3D;

namespace
{
    cCollider Box(float x, float y, Entity id, float half = 0.5f)
    {
        cRigidBody body;
        body.Position() = Vector3D(x, y, 1.0f);
        cCollider c;
        c.entityID = id;
        c.SetMaxExtent(Vector3D(half, half, 0));
        c.SetMinExtent(Vector3D(-half, -half, 0));
        c.UpdateFromBody(body);
        return c;
    }

    std::vector<std::uint32_t> Slots(std::initializer_list<std::pair<Entity, std::uint32_t>> slots)
    {
        std::vector<std::uint32_t> table(16, 0);
        for (const auto& [entity, slot] : slots)
            table[entity] = slot;
        return table;
    }
}

TEST(AABBTree, PoolGrowsByItsCapacityAndTreeHoldsEveryLeaf)
{
    AABBTree single(1);
    cCollider only = Box(0, 0, 1);
    single.AddCollider(&only);
    EXPECT_EQ(single.RootIndex(), 0);
    EXPECT_TRUE(single.FindOverlaps(only).empty()) << "a collider never finds itself";

    std::vector<cCollider> colliders{Box(0, 0, 1), Box(5, 0, 2), Box(10, 0, 3)};
    AABBTree tree(3);
    EXPECT_EQ(tree.Nodes().size(), 5u);
    tree.AddCollider(&colliders[0]);
    tree.AddCollider(&colliders[1]);
    EXPECT_EQ(tree.NodeCapacity(), 3u);
    tree.AddCollider(&colliders[2]); // the fourth node taken grows the pool
    EXPECT_EQ(tree.AllocatedNodeCount(), 5u);
    EXPECT_EQ(tree.NodeCapacity(), 6u);
    const AABBTreeNode& root = tree.Nodes()[static_cast<std::size_t>(tree.RootIndex())];
    EXPECT_EQ(root.aabb.Min, Vector3D(-0.5f, -0.5f, 1));
    EXPECT_EQ(root.aabb.Max, Vector3D(10.5f, 0.5f, 1));
    EXPECT_FLOAT_EQ(root.cost, 2 * 11.0f + 2 * 1.0f);
    EXPECT_EQ(root.collider, nullptr);
    for (const cCollider& c : colliders)
    {
        const std::vector<cCollider*> found = tree.FindOverlaps(c);
        EXPECT_TRUE(found.empty()) << c.entityID;
    }
    cCollider wide = Box(5, 0, 9, 5.0f); // touches the outer two, covers the middle
    EXPECT_EQ(tree.FindOverlaps(wide).size(), 3u);
}

TEST(AABBTree, PairsAreListedOnceInStorageSlotOrder)
{
    // Entities 1, 2, 3 overlap one another; 4 overlaps 2 and touches 3's edge; 5 is apart.
    std::vector<cCollider> c{Box(0, 0, 1), Box(0.5f, 0, 2), Box(0.25f, 0.25f, 3), Box(1.25f, 0.25f, 4), Box(20, 0, 5)};
    std::vector<cCollider*> list;
    for (cCollider& collider : c)
        list.push_back(&collider);
    // Slots run opposite to the ids.
    const auto slots = Slots({{1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 0}});
    AABBTree tree;
    const std::vector<ColliderPair> pairs = BuildBroadPhaseTree(list, tree, slots);
    std::vector<std::pair<Entity, Entity>> ids;
    for (const ColliderPair& p : pairs)
        ids.emplace_back(p.first->entityID, p.second->entityID);
    // First by the lower id's slot (3 -> 2, 2 -> 3, 1 -> 4), then by the other's slot.
    const std::vector<std::pair<Entity, Entity>> expected{{3, 4}, {2, 4}, {2, 3}, {1, 3}, {1, 2}};
    EXPECT_EQ(ids, expected);
}

TEST(AABBTree, NoCollidersEmptiesTheTree)
{
    cCollider a = Box(0, 0, 1), b = Box(0.5f, 0, 2);
    std::vector<cCollider*> list{&a, &b};
    AABBTree tree;
    EXPECT_EQ(BuildBroadPhaseTree(list, tree, Slots({{1, 0}, {2, 1}})).size(), 1u);
    EXPECT_FALSE(tree.Nodes().empty());
    EXPECT_TRUE(BuildBroadPhaseTree({}, tree, Slots({})).empty());
    EXPECT_TRUE(tree.Nodes().empty()) << "no pointer to the last step's colliders stays";
    EXPECT_EQ(tree.RootIndex(), AABBTree::null_node);
}
