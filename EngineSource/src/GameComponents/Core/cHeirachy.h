#pragma once
// An entity's place in the entity hierarchy: the saved links (parent, first child, next
// sibling) and the live tree node that the hierarchy system links.

#include "Architecture/ECS/ComponentStorage.h"

#include <cstdint>
#include <string>

// One node of the hierarchy tree (first-child, next-sibling); links are non-owning.
struct HierarchyNode
{
    std::int32_t entity = 0; // 0 for the root
    bool isLeaf = false;
    std::uint16_t depth = 0;
    HierarchyNode* firstChild = nullptr;
    HierarchyNode* nextSibling = nullptr;
    HierarchyNode* parentNode = nullptr;
    // End of the child list, kept by the HierarchyTree operations so that appending does not
    // walk the siblings. Ignored when it no longer names a last child of this node; code that
    // relinks nodes by hand clears it or leaves the cut-off nodes' parent links elsewhere.
    HierarchyNode* lastChild = nullptr;
};

class cHeirachy : public Component
{
public:
    cHeirachy() = default;
    explicit cHeirachy(bool suppress) : suppressRebuild(suppress) {}

    bool suppressRebuild = false; // bulk creation or destruction: the hierarchy skips its rebuild
    Entity leftChild = 0;         // first child; 0 none
    Entity rightSibling = 0;      // next sibling; 0 none
    Entity parent = 0;            // 0: top level
    HierarchyNode node;
    std::string displayName;
};

DECLARE_COMPONENT(cHeirachy);
