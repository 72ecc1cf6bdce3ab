// The broad phase: node pool, leaf placement and the ordered pair set.

#include "GameSystems/Physics/AABBTree.h"

#include "GameComponents/Core/cRigidBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

namespace
{
    // Every pair passing the query's inclusive test, lower id first, in slot order: what the
    // broad phase must hand on however it finds the pairs.
    std::vector<std::pair<cCollider*, cCollider*>> AllOverlappingPairs(std::vector<cCollider>& c,
                                                                       const std::vector<std::uint32_t>& slots)
    {
        std::vector<std::pair<cCollider*, cCollider*>> pairs;
        for (std::size_t i = 0; i < c.size(); ++i)
            for (std::size_t j = i + 1; j < c.size(); ++j)
            {
                const AABB &a = c[i].AABB, &b = c[j].AABB;
                if (c[i].entityID == c[j].entityID ||
                    !(a.Min.x <= b.Max.x && b.Min.x <= a.Max.x && a.Min.y <= b.Max.y && b.Min.y <= a.Max.y))
                    continue;
                const bool iFirst = c[i].entityID < c[j].entityID;
                pairs.emplace_back(iFirst ? &c[i] : &c[j], iFirst ? &c[j] : &c[i]);
            }
        std::sort(pairs.begin(), pairs.end(), [&](const auto& l, const auto& r) {
            const auto key = [&](const auto& p) {
                return std::make_pair(slots[p.first->entityID], slots[p.second->entityID]);
            };
            return key(l) < key(r);
        });
        return pairs;
    }
}

TEST(AABBTree, PairsAreExactlyTheOverlappingOnesAndTheTreeFindsThemToo)
{
    // A crowd of boxes on a half-unit grid (many share edges or corners), a wide floor under
    // them, a box with Min above Max, a box with a NaN corner and two colliders of one entity.
    std::vector<cCollider> c;
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (Entity id = 1; id <= 150; ++id)
        c.push_back(Box(0.5f * static_cast<float>(next(40)), 0.5f * static_cast<float>(next(20)), id,
                        0.25f * static_cast<float>(1 + next(4))));
    c.push_back(Box(10, -1, 151, 12.0f));
    c.push_back(Box(5, 5, 152));
    std::swap(c.back().AABB.Min, c.back().AABB.Max);
    c.push_back(Box(6, 6, 153));
    c.back().AABB.Max.y = std::nanf("");
    c.push_back(Box(3, 3, 7)); // a second collider of entity 7

    std::vector<std::uint32_t> slots(160, 0);
    for (Entity id = 0; id < slots.size(); ++id)
        slots[id] = (id * 37u) % 160u; // a permutation unrelated to the ids
    std::vector<cCollider*> list;
    for (cCollider& collider : c)
        list.push_back(&collider);

    AABBTree tree;
    const std::vector<ColliderPair> pairs = BuildBroadPhaseTree(list, tree, slots);
    const auto expected = AllOverlappingPairs(c, slots);
    ASSERT_GT(expected.size(), 200u);
    ASSERT_EQ(pairs.size(), expected.size());
    // The slot order, and the same pairs (the two colliders of entity 7 share a slot, so their
    // pairs may come in either order).
    std::vector<std::pair<cCollider*, cCollider*>> got;
    for (std::size_t k = 0; k < pairs.size(); ++k)
    {
        EXPECT_EQ(pairs[k].firstSlot, slots[expected[k].first->entityID]) << k;
        EXPECT_EQ(pairs[k].secondSlot, slots[expected[k].second->entityID]) << k;
        EXPECT_EQ(pairs[k].firstSlot, slots[pairs[k].first->entityID]);
        EXPECT_EQ(pairs[k].secondSlot, slots[pairs[k].second->entityID]);
        got.emplace_back(pairs[k].first, pairs[k].second);
    }
    auto sortedExpected = expected;
    std::sort(got.begin(), got.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(got, sortedExpected);

    // The step's tree holds every collider and its queries agree (a NaN box would spoil the
    // inner boxes above it, so that one is left out here).
    c.erase(c.begin() + 152);
    list.clear();
    for (cCollider& collider : c)
        list.push_back(&collider);
    BuildBroadPhaseTree(list, tree, slots);
    EXPECT_EQ(tree.AllocatedNodeCount(), 2 * c.size() - 1);
    for (cCollider& query : c)
    {
        std::vector<cCollider*> found = tree.FindOverlaps(query);
        std::vector<cCollider*> brute;
        for (cCollider& other : c)
        {
            const AABB &a = query.AABB, &b = other.AABB;
            if (other.entityID != query.entityID && a.Min.x <= b.Max.x && b.Min.x <= a.Max.x && a.Min.y <= b.Max.y &&
                b.Min.y <= a.Max.y)
                brute.push_back(&other);
        }
        std::sort(found.begin(), found.end());
        std::sort(brute.begin(), brute.end());
        EXPECT_EQ(found, brute) << query.entityID;
    }
}
