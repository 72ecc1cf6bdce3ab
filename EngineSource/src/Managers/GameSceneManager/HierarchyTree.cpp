/*
 * Edits and walks a tree whose nodes are joined by parent, first-child, last-child and
 * next-sibling links. Attaching a node checks for a cycle first, then sets the links, then brings
 * the depths of the moved subtree up to date. Removal closes the gap in the sibling list and
 * leaves the subtree hanging on the removed node. Attaching does not take a node out of the list
 * it is in, so moving one means Unlink first, then AddChild or InsertSibling.
 */
#include "Managers/GameSceneManager/HierarchyTree.h"

namespace HierarchyTree
{
    namespace
    {
        // Depths of node's subtree from node's own depth.
        void DeriveSubtreeDepths(HierarchyNode* node)
        {
            // Goes in pre-order, so a parent's depth is final before its children read it. With
            // node at depth 2, its children get 3 and theirs get 4.
            for (HierarchyNode* child = node->firstChild; child != nullptr;)
            {
                child->depth = static_cast<std::uint16_t>(child->parentNode->depth + 1);
                if (child->firstChild != nullptr)
                {
                    child = child->firstChild;
                    continue;
                }
                // Climb back towards node, never past it.
                while (child != node && child->nextSibling == nullptr)
                    child = child->parentNode;
                // Reaching node again means its subtree is done; stopping there keeps node's own
                // siblings out of the walk.
                child = child == node ? nullptr : child->nextSibling;
            }
        }

        // The last child of parent: its kept link when that still names a child at the end of
        // the list (and not the node being attached), else found by walking the list (links
        // set from outside).
        HierarchyNode* LastChildOf(HierarchyNode* parent, const HierarchyNode* attaching)
        {
            if (parent->firstChild == nullptr)
                return nullptr;
            HierarchyNode* last = parent->lastChild;
            // The parent test rejects a kept link to a node that now hangs elsewhere, and the
            // sibling test rejects one that has had nodes linked behind it.
            if (last != nullptr && last != attaching && last->parentNode == parent && last->nextSibling == nullptr)
                return last;
            last = parent->firstChild;
            while (last->nextSibling != nullptr)
                last = last->nextSibling;
            return last;
        }
    }

    HierarchyNode* CreateNode()
    {
        return new HierarchyNode();
    }

    void DeleteNode(HierarchyNode* node)
    {
        delete node;
    }

    HierarchyNode* NextInPreOrder(const HierarchyNode* node)
    {
        if (node == nullptr)
            return nullptr;
        if (node->firstChild != nullptr)
            return node->firstChild;
        return NextAfterSubtree(node);
    }

    HierarchyNode* NextAfterSubtree(const HierarchyNode* node)
    {
        // Starts with node itself, then climbs. If the root holds A and B, and A holds only A1,
        // then A1 has no sibling, A has B, and the result is B.
        for (const HierarchyNode* n = node; n != nullptr; n = n->parentNode)
            if (n->nextSibling != nullptr)
                return n->nextSibling;
        return nullptr;
    }

    bool IsSelfOrAncestor(const HierarchyNode* ancestor, const HierarchyNode* node)
    {
        for (const HierarchyNode* n = node; n != nullptr; n = n->parentNode)
            if (n == ancestor)
                return true;
        return false;
    }

    HierarchyNode* AddChildById(HierarchyNode* root, std::int32_t parentId, HierarchyNode* node)
    {
        HierarchyNode* parent = FindById(root, parentId, -1);
        return parent ? AddChild(root, parent, node) : nullptr;
    }

    HierarchyNode* AddChild(HierarchyNode* /*root*/, HierarchyNode* parent, HierarchyNode* node)
    {
        // If parent lay inside node's subtree, linking them would close a ring and the walks would
        // not end.
        if (parent == nullptr || node == nullptr || IsSelfOrAncestor(node, parent))
            return nullptr;
        node->parentNode = parent;
        node->nextSibling = nullptr;
        if (HierarchyNode* last = LastChildOf(parent, node))
        {
            last->nextSibling = node;
        }
        else
        {
            parent->firstChild = node;
            parent->isLeaf = false;
        }
        parent->lastChild = node;
        // Set before the subtree pass, which derives the children's depths from this one.
        node->depth = static_cast<std::uint16_t>(parent->depth + 1);
        DeriveSubtreeDepths(node);
        return node;
    }

    HierarchyNode* InsertSibling(HierarchyNode* /*root*/, HierarchyNode* previous, HierarchyNode* node,
                                 bool directlyAfter)
    {
        // A previous without a parent is a root or a detached node, so there is no child list to
        // insert into.
        if (previous == nullptr || node == nullptr || previous == node || previous->parentNode == nullptr)
            return nullptr;
        if (IsSelfOrAncestor(node, previous))
            return nullptr;
        HierarchyNode* after = previous;
        if (!directlyAfter)
            while (after->nextSibling != nullptr)
                after = after->nextSibling;
        // Takes over the rest of the list before the next line overwrites the link to it; the
        // other order would lose the nodes behind.
        node->nextSibling = after->nextSibling;
        after->nextSibling = node;
        node->parentNode = previous->parentNode;
        // Only a node that lands at the end changes the parent's kept last link.
        if (node->nextSibling == nullptr)
            node->parentNode->lastChild = node;
        node->depth = previous->depth;
        DeriveSubtreeDepths(node);
        return node;
    }

    HierarchyNode* GetFirstChild(HierarchyNode* root)
    {
        return root ? root->firstChild : nullptr;
    }

    HierarchyNode* FindById(HierarchyNode* root, std::int32_t id, int skip)
    {
        if (root == nullptr)
            return nullptr;
        if (id == 0)
            return root;
        HierarchyNode* start = root->firstChild;
        // A skip of 0 or -1 leaves the start at the first child. With children A, B and C, a skip
        // of 1 searches B and C with their subtrees, but not A's. A skip past the last child finds
        // nothing.
        for (int i = 0; i < skip && start != nullptr; ++i)
            start = start->nextSibling;
        for (HierarchyNode* n = start; n != nullptr; n = NextInPreOrder(n))
            if (n->entity == id)
                return n;
        return nullptr;
    }

    HierarchyNode* GetPreviousSibling(HierarchyNode* /*root*/, HierarchyNode* node)
    {
        if (node == nullptr || node->parentNode == nullptr)
            return nullptr;
        HierarchyNode* parent = node->parentNode;
        // A first child yields its parent, the same convention as Unlink's result, so callers must
        // tell the two cases apart.
        if (parent->firstChild == node)
            return parent;
        for (HierarchyNode* n = parent->firstChild; n != nullptr; n = n->nextSibling)
            if (n->nextSibling == node)
                return n;
        return nullptr;
    }

    void Clear(HierarchyNode* root)
    {
        if (root != nullptr)
        {
            // The former children still point to root as their parent. Unlink on one of them then
            // finds it in no list and returns null.
            root->firstChild = nullptr;
            root->lastChild = nullptr;
        }
    }

    HierarchyNode* RemoveById(HierarchyNode* root, std::int32_t id)
    {
        if (id == 0)
            return nullptr;
        // An unknown id gives a null node, which Unlink turns into a null result.
        return Unlink(root, FindById(root, id, -1));
    }

    HierarchyNode* Unlink(HierarchyNode* root, HierarchyNode* node)
    {
        if (node == nullptr || node == root || node->parentNode == nullptr)
            return nullptr;
        HierarchyNode* parent = node->parentNode;
        HierarchyNode* result = nullptr;
        if (parent->firstChild == node)
        {
            parent->firstChild = node->nextSibling;
            if (parent->firstChild == nullptr)
            {
                parent->isLeaf = true;
                parent->lastChild = nullptr;
            }
            result = parent;
        }
        else
        {
            for (HierarchyNode* n = parent->firstChild; n != nullptr; n = n->nextSibling)
                if (n->nextSibling == node)
                {
                    n->nextSibling = node->nextSibling;
                    // The removed node was the last child, so its predecessor takes over the kept
                    // link.
                    if (n->nextSibling == nullptr)
                        parent->lastChild = n;
                    result = n;
                    break;
                }
            // A stale parent link: the node is in no child list, and nothing changes.
            if (result == nullptr)
                return nullptr;
        }
        // Cleared only after the neighbours were joined through this link. The depths in the
        // subtree keep their old values until the node is attached again.
        node->nextSibling = nullptr;
        node->parentNode = nullptr;
        return result;
    }
}
