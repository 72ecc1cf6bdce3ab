// The tree operations on their own: appending keeps the child order through removals, moves and
// clears (the end of each child list is remembered, never walked to), and refused links change nothing.

#include "Managers/GameSceneManager/HierarchyTree.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
    constexpr std::size_t NODE_COUNT = 8;

    struct Forest
    {
        HierarchyNode root;
        std::array<HierarchyNode, NODE_COUNT> nodes{}; // node i has entity id i + 1

        Forest()
        {
            for (std::size_t i = 0; i < NODE_COUNT; ++i)
                nodes[i].entity = static_cast<std::int32_t>(i + 1);
        }

        HierarchyNode* N(int id) { return &nodes[static_cast<std::size_t>(id - 1)]; }

        // Ids of parent's children in list order, each checked for its parent link and depth,
        // and the kept end of the list checked against the walk.
        std::vector<int> Children(HierarchyNode* parent)
        {
            std::vector<int> out;
            const HierarchyNode* last = nullptr;
            for (HierarchyNode* c = parent->firstChild; c != nullptr && out.size() <= NODE_COUNT; c = c->nextSibling)
            {
                EXPECT_EQ(c->parentNode, parent) << "child " << c->entity;
                EXPECT_EQ(c->depth, parent->depth + 1) << "child " << c->entity;
                out.push_back(c->entity);
                last = c;
            }
            if (last != nullptr)
            {
                EXPECT_EQ(parent->lastChild, last) << "the end an append would go after";
            }
            return out;
        }
    };

    using Ids = std::vector<int>;
}

TEST(HierarchyTree, AppendsLandAfterTheLastChildWhateverWasTakenOut)
{
    Forest f;
    for (int id = 1; id <= 4; ++id)
        ASSERT_EQ(HierarchyTree::AddChild(&f.root, &f.root, f.N(id)), f.N(id));
    EXPECT_EQ(f.Children(&f.root), (Ids{1, 2, 3, 4}));

    struct Step
    {
        const char* what;
        int unlink;   // 0: none
        int append;   // 0: none
        Ids expected; // the root's children afterwards
    };
    const Step steps[] = {
        {"the last child out, then an append", 4, 5, {1, 2, 3, 5}},
        {"the first child out", 1, 6, {2, 3, 5, 6}},
        {"a middle child out", 3, 7, {2, 5, 6, 7}},
        {"the last again", 7, 0, {2, 5, 6}},
        {"a removed node back", 0, 4, {2, 5, 6, 4}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.unlink != 0)
            HierarchyTree::Unlink(&f.root, f.N(step.unlink));
        if (step.append != 0)
            HierarchyTree::AddChild(&f.root, &f.root, f.N(step.append));
        EXPECT_EQ(f.Children(&f.root), step.expected);
    }

    // Emptied, the parent becomes a leaf and the next append is its first child again.
    for (int id : Ids{2, 5, 6, 4})
        HierarchyTree::RemoveById(&f.root, id);
    EXPECT_TRUE(f.root.isLeaf);
    EXPECT_EQ(f.root.firstChild, nullptr);
    HierarchyTree::AddChild(&f.root, &f.root, f.N(8));
    HierarchyTree::AddChild(&f.root, &f.root, f.N(1));
    EXPECT_EQ(f.Children(&f.root), (Ids{8, 1}));
}

TEST(HierarchyTree, MovesAndClearsKeepTheEndOfEachList)
{
    Forest f;
    for (int id = 1; id <= 3; ++id)
        HierarchyTree::AddChild(&f.root, &f.root, f.N(id));
    // 4 and 5 below 1.
    HierarchyTree::AddChild(&f.root, f.N(1), f.N(4));
    HierarchyTree::AddChild(&f.root, f.N(1), f.N(5));

    // Inserted behind the last child, the moved node is the end an append goes after.
    HierarchyTree::Unlink(&f.root, f.N(5));
    HierarchyTree::InsertSibling(&f.root, f.N(3), f.N(5), true);
    EXPECT_EQ(f.Children(&f.root), (Ids{1, 2, 3, 5}));
    HierarchyTree::AddChild(&f.root, &f.root, f.N(6));
    EXPECT_EQ(f.Children(&f.root), (Ids{1, 2, 3, 5, 6}));
    EXPECT_EQ(f.Children(f.N(1)), (Ids{4}));

    // At the end of the sibling list of a node in the middle.
    HierarchyTree::Unlink(&f.root, f.N(4));
    HierarchyTree::InsertSibling(&f.root, f.N(2), f.N(4), false);
    EXPECT_EQ(f.Children(&f.root), (Ids{1, 2, 3, 5, 6, 4}));
    HierarchyTree::AddChild(&f.root, &f.root, f.N(7));
    EXPECT_EQ(f.Children(&f.root), (Ids{1, 2, 3, 5, 6, 4, 7}));
    EXPECT_TRUE(f.N(1)->isLeaf);

    // A subtree moved below another node: the append goes below that node, after the move.
    HierarchyTree::AddChild(&f.root, f.N(2), f.N(8));
    HierarchyTree::Unlink(&f.root, f.N(7));
    HierarchyTree::AddChild(&f.root, f.N(8), f.N(7));
    HierarchyTree::Unlink(&f.root, f.N(8));
    HierarchyTree::AddChild(&f.root, f.N(1), f.N(8));
    EXPECT_EQ(f.Children(f.N(1)), (Ids{8}));
    EXPECT_EQ(f.Children(f.N(8)), (Ids{7}));
    EXPECT_EQ(f.N(7)->depth, 3);
    EXPECT_EQ(f.Children(&f.root), (Ids{1, 2, 3, 5, 6, 4}));

    // After a clear the old children still name the root as parent; none of them may be taken
    // for the end of the new list.
    HierarchyTree::Clear(&f.root);
    HierarchyTree::AddChild(&f.root, &f.root, f.N(2));
    HierarchyTree::AddChild(&f.root, &f.root, f.N(3));
    EXPECT_EQ(f.Children(&f.root), (Ids{2, 3}));

    // Children cut loose by hand, as the system does below a node that is about to go: the next
    // append starts a new list.
    HierarchyTree::Unlink(&f.root, f.N(3));
    HierarchyTree::AddChild(&f.root, f.N(2), f.N(3));
    HierarchyTree::AddChild(&f.root, f.N(2), f.N(5));
    HierarchyNode leftOut;
    for (int id : Ids{3, 5})
    {
        f.N(id)->parentNode = &leftOut;
        f.N(id)->nextSibling = nullptr;
    }
    f.N(2)->firstChild = nullptr;
    HierarchyTree::AddChild(&f.root, f.N(2), f.N(6));
    EXPECT_EQ(f.Children(f.N(2)), (Ids{6}));
    HierarchyTree::AddChild(&f.root, f.N(2), f.N(4));
    EXPECT_EQ(f.Children(f.N(2)), (Ids{6, 4}));
}

TEST(HierarchyTree, RefusedLinksChangeNothing)
{
    Forest f;
    HierarchyTree::AddChild(&f.root, &f.root, f.N(1));
    HierarchyTree::AddChild(&f.root, f.N(1), f.N(2));
    HierarchyTree::AddChild(&f.root, f.N(2), f.N(3));
    HierarchyTree::AddChild(&f.root, f.N(1), f.N(4));

    // A node below itself or below its own descendant, and a sibling inside the moved subtree.
    EXPECT_EQ(HierarchyTree::AddChild(&f.root, f.N(1), f.N(1)), nullptr);
    EXPECT_EQ(HierarchyTree::AddChild(&f.root, f.N(3), f.N(1)), nullptr);
    EXPECT_EQ(HierarchyTree::InsertSibling(&f.root, f.N(3), f.N(2), true), nullptr);
    EXPECT_EQ(HierarchyTree::AddChildById(&f.root, 42, f.N(5)), nullptr);

    EXPECT_EQ(f.Children(&f.root), (Ids{1}));
    EXPECT_EQ(f.Children(f.N(1)), (Ids{2, 4}));
    EXPECT_EQ(f.Children(f.N(2)), (Ids{3}));
    EXPECT_EQ(f.N(5)->parentNode, nullptr);

    // The list ends are intact: appends still go to the ends.
    HierarchyTree::AddChild(&f.root, f.N(1), f.N(5));
    HierarchyTree::AddChildById(&f.root, 2, f.N(6));
    EXPECT_EQ(f.Children(f.N(1)), (Ids{2, 4, 5}));
    EXPECT_EQ(f.Children(f.N(2)), (Ids{3, 6}));
}
