#pragma once
// Operations on a first-child, next-sibling tree of HierarchyNode below a root node. The nodes
// live inside the entities' cHeirachy components (the root in the hierarchy system); links are
// non-owning. Every operation that links a node refuses to make a node its own ancestor, so the
// tree never holds a cycle and every walk over it ends.

#include "GameComponents/Core/cHeirachy.h"

#include <cstdint>

namespace HierarchyTree
{
    // A node with every field zero (the root).
    HierarchyNode* CreateNode();
    // Frees a node made by CreateNode.
    void DeleteNode(HierarchyNode* node);

    // The node that follows node in pre-order (first child, else next sibling, else the next
    // sibling of the nearest ancestor that has one); null at the end.
    HierarchyNode* NextInPreOrder(const HierarchyNode* node);
    // The node that follows node's whole subtree in pre-order; null at the end.
    HierarchyNode* NextAfterSubtree(const HierarchyNode* node);
    // True when ancestor is node itself or lies on node's parent chain.
    bool IsSelfOrAncestor(const HierarchyNode* ancestor, const HierarchyNode* node);

    // Attaches node as the last child of the node with that id (the root for 0); null when no
    // such node is in the tree.
    HierarchyNode* AddChildById(HierarchyNode* root, std::int32_t parentId, HierarchyNode* node);
    // Attaches node as parent's last child (without walking the siblings) and re-derives the
    // depths of node's subtree. Null (nothing changed) without a parent, or when parent is node
    // or one of its descendants.
    HierarchyNode* AddChild(HierarchyNode* root, HierarchyNode* parent, HierarchyNode* node);
    // Puts node right after previous (directlyAfter) or at the end of previous's sibling list,
    // below previous's parent. Null (nothing changed) when either is missing, both are the same,
    // previous is not in a tree, or previous lies inside node's subtree.
    HierarchyNode* InsertSibling(HierarchyNode* root, HierarchyNode* previous, HierarchyNode* node,
                                 bool directlyAfter);

    HierarchyNode* GetFirstChild(HierarchyNode* root);
    // id 0: the root; else the first node with that id in pre-order from the root's first
    // child, after skipping that many of its siblings when skip > 0.
    HierarchyNode* FindById(HierarchyNode* root, std::int32_t id, int skip);
    // The sibling before node, or its parent when node is the first child; null outside a tree.
    HierarchyNode* GetPreviousSibling(HierarchyNode* root, HierarchyNode* node);
    // The root loses its children; the nodes themselves are not changed.
    void Clear(HierarchyNode* root);

    // Takes the node (never the root) out of its parent's child list, with its subtree. The
    // result is the parent when node was the first child (which becomes a leaf when no child
    // is left), else the previous sibling; null when node was not in a child list. The removed
    // node keeps its subtree; its parent and sibling links are cleared.
    HierarchyNode* RemoveById(HierarchyNode* root, std::int32_t id);
    HierarchyNode* Unlink(HierarchyNode* root, HierarchyNode* node);
}
