/*
 * Keeps one world's entities in a tree of nodes that live inside their cHeirachy components, below
 * a root whose address is published to the editor hub. The saved parent, leftChild and
 * rightSibling ids drive it: a rebuild drops the links, places nodes below their saved parents,
 * then settles sibling order and writes the tree's links back into the ids. Editor requests rebase
 * the moved entity before relinking it, and update the ids unless the move is tree-only. Each
 * update walks the tree in pre-order and carries changed transforms, rects and sprite alpha down
 * to descendants.
 */
#include "Managers/GameSceneManager/GameHierachySystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "Debug/Diagnostics.h"
#include "EditorHub/EditorHub.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Managers/GameSceneManager/HierarchyTree.h"
#include "Math/MathLib.h"
#include "Math/Matrix3x3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    constexpr const char* SOURCE = "GameHierachySystem";
    // Divisors no larger than this count as zero in RatioOrZero; it is the gap between 1 and the
    // next float.
    constexpr float EPS = 1.1920929e-7f;
    // Same bound as the maths library's inverse, so a matrix refused here is one it refuses.
    constexpr float MIN_INVERTIBLE_DETERMINANT = 1e-4f;
    constexpr unsigned ROUND_DIGITS = 2;
    constexpr std::uint8_t HIERARCHY_WRITER_TAG = 1;
    // No chain of parent links in a world is longer than its entity table.
    constexpr std::size_t MAX_CHAIN = MAX_ENTITIES + 1;
    // The root list of the editor hub is read, changed and written back by the systems of
    // every world, one of which may rebuild on the scene-load thread.
    std::mutex g_rootListMutex;

    using MathLib::Matrix3x3;
    using MathLib::Vector3D;

    Matrix3x3 Identity()
    {
        Matrix3x3 m;
        MathLib::Matrix3x3Identity(m);
        return m;
    }

    // The rotation is in radians. The translation ends up in m02 and m12, which the rebasing and
    // the propagation read back as a position.
    Matrix3x3 BuildTRS(const Vector3D& position, float rotation, const Vector3D& scale)
    {
        Matrix3x3 t, r, s, result;
        MathLib::Matrix3x3Translate(t, position);
        MathLib::Matrix3x3RotRad(r, rotation);
        MathLib::Matrix3x3Scale(s, scale);
        MathLib::Matrix3x3BuildTransform(result, t, r, s);
        return result;
    }

    // Applied only to parent matrices recovered through an inverse; local matrices are stored
    // unrounded.
    Matrix3x3 Round2(const Matrix3x3& m)
    {
        Matrix3x3 result;
        MathLib::Matrix3x3Round(result, m, ROUND_DIGITS);
        return result;
    }

    // The inverse when the maths library can form it; false (out unchanged, no assertion) for
    // a singular matrix, such as the world matrix of a zero scale.
    bool TryInverse(const Matrix3x3& m, Matrix3x3& out)
    {
        // Expands the determinant along the first row before the library is called. For a matrix
        // that only scales it is the product of the two scales: 0.005 by 0.005 gives 0.000025,
        // which is under the bound, so the matrix is refused.
        const float c00 = m.m11 * m.m22 - m.m21 * m.m12;
        const float c02 = m.m10 * m.m21 - m.m20 * m.m11;
        const float det = m.m00 * c00 - m.m01 * (m.m10 * m.m22 - m.m20 * m.m12) + m.m02 * c02;
        // The negated comparison also refuses a NaN determinant, which a plain "less than or
        // equal" test would let through.
        if (!(std::fabs(det) > MIN_INVERTIBLE_DETERMINANT))
            return false;
        MathLib::Matrix3x3Inverse(out, m);
        return true;
    }

    // Keeps infinity and NaN out of a child's scale when its parent is flattened: 3 over 2 gives
    // 1.5, 3 over 0 gives 0.
    float RatioOrZero(float value, float divisor)
    {
        return std::fabs(divisor) > EPS ? value / divisor : 0.0f;
    }

    // A position transformed as a point, keeping its own z.
    Vector3D TransformPoint(const Matrix3x3& m, const Vector3D& p)
    {
        // The third component is 1 for the product so that the matrix's translation takes effect:
        // (2, 3) under a pure move by (10, 0) becomes (12, 3).
        const Vector3D moved = m * Vector3D(p.x, p.y, 1.0f);
        return Vector3D(moved.x, moved.y, p.z);
    }

    // Null and the root both become 0, the id that stands for "none" in the saved links, so a
    // result can be stored in a component or handed to Get without a further check.
    Entity EntityOf(const HierarchyNode* node, const HierarchyNode* root)
    {
        return node == nullptr || node == root ? 0 : static_cast<Entity>(node->entity);
    }
}

GameHierachySystem::GameHierachySystem() = default;

GameHierachySystem::~GameHierachySystem()
{
    // The editor must not follow this root once the system is gone.
    EditorHub* hub = EditorHub::Get();
    // The slot is found again by comparing world pointers; when the core no longer lists this
    // world, nothing is written.
    const std::int64_t index = WorldIndex();
    if (hub == nullptr || index < 0)
        return;
    const std::uint64_t offset = static_cast<std::uint64_t>(index) * sizeof(std::uint64_t);
    // The size check and the write share one lock, because the system of another world may be
    // replacing the whole list at the same time.
    std::lock_guard<std::mutex> lock(g_rootListMutex);
    if (hub->GetDataSize(Hdl_HIERARCHY) < offset + sizeof(std::uint64_t))
        return;
    void* slot = nullptr;
    if (hub->ModifyData(slot, offset, Hdl_HIERARCHY))
    {
        const std::uint64_t none = 0;
        std::memcpy(slot, &none, sizeof none);
    }
}

template <typename T>
T* GameHierachySystem::Get(Entity entity)
{
    // Gives null for entity 0 and before Init has stored the world, so callers may pass "no
    // parent" or "no neighbour" ids directly and need only one null test.
    return _world != nullptr && entity != 0 ? _world->GetComponentManager().GetComponent<T>(entity) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// System operations

void GameHierachySystem::Init()
{
    DeclareSystemSignature<GameHierachySystem>({COMPONENT_HEIRACHY});
    Core& core = Core::Get();
    _world = core.GetCurrentWorld();
    const std::int64_t index = WorldIndex();
    _subscriberId = static_cast<std::int32_t>(index < 0 ? 0 : index);
    if (_world != nullptr)
        _world->GetEventHandlerMap().Subscribe<Editor_UI::OnHeirachyRecreate>(
            _subscriberId, this, &GameHierachySystem::OnHeirachyRecreate);
    if (EventHandlerMap* global = EventHandlerMap::GetGlobal())
    {
        // Systems of several worlds can subscribe here, so the handlers check which world is meant
        // before they act and return false for the others.
        global->Subscribe<Editor_UI::OnHeirachyRecreate>(_subscriberId, this, &GameHierachySystem::OnHeirachyRecreate);
        global->Subscribe<Editor_UI::OnModifyParentChildRelations>(_subscriberId, this,
                                                                   &GameHierachySystem::OnModifyParentChildRelations);
        global->Subscribe<Editor_UI::OnSelectedEntityHeirachy>(_subscriberId, this,
                                                               &GameHierachySystem::OnSelectedEntityHeirachy);
        global->Subscribe<Editor_UI::OnModifySilbingRelations>(_subscriberId, this,
                                                               &GameHierachySystem::OnModifySilbingRelations);
    }
    // The order matters: the rebuild sets the links the other two rely on, so the hub receives a
    // root with its tree in place and the propagation has nodes to walk.
    Rebuild(0, 0);
    PublishRoot();
    PropagateTransforms(root.firstChild, nullptr, true, true);
}

void GameHierachySystem::Update()
{
    PropagateTransforms(root.firstChild, nullptr, true, true);
}

// A node that already has a parent, including the left-out marker, is not added twice. A new one
// first joins the top level; the rebuild then moves it below its saved parent. With the rebuild
// suppressed or the scene loading it stays at the top level until some later rebuild.
void GameHierachySystem::OnEntityAdded(Entity entity)
{
    cHeirachy* hierarchy = Get<cHeirachy>(entity);
    if (hierarchy == nullptr || hierarchy->node.parentNode != nullptr)
        return;
    hierarchy->node = HierarchyNode{};
    hierarchy->node.entity = static_cast<std::int32_t>(entity);
    hierarchy->node.isLeaf = true;
    HierarchyTree::AddChild(&root, &root, &hierarchy->node);
    if (hierarchy->suppressRebuild || sceneLoading)
        return;
    Rebuild(0, 0);
    PublishRoot();
}

void GameHierachySystem::OnEntityRemoved(Entity entity)
{
    cHeirachy* hierarchy = Get<cHeirachy>(entity);
    if (hierarchy == nullptr)
    {
        // The component went first: its node may still be linked, so no link of the old tree
        // may be followed. A rebuild without the entity relinks every other node from scratch.
        removing = true;
        entities.erase(entity);
        Rebuild(entity, entity);
        removing = false;
        PublishRoot();
        return;
    }
    DetachNode(&hierarchy->node);
    if (hierarchy->suppressRebuild || sceneLoading)
        return;
    // The flag covers only this rebuild. It makes Place leave out the children that name the
    // removed entity, and makes Reconcile treat saved links to it as no link. The entity leaves
    // the set first because Rebuild and Place take their nodes from that set.
    removing = true;
    entities.erase(entity);
    Rebuild(entity, 0);
    removing = false;
    PublishRoot();
}

void GameHierachySystem::DetachNode(HierarchyNode* node)
{
    HierarchyTree::Unlink(&root, node);
    // The children stay out of the tree until a rebuild places them; none keeps a link to
    // this node, whose component is about to go.
    for (HierarchyNode* child = node->firstChild; child != nullptr;)
    {
        // Read before the child's link is cleared, or the loop would end after the first child.
        HierarchyNode* next = child->nextSibling;
        child->parentNode = &_leftOut;
        child->nextSibling = nullptr;
        child = next;
    }
    node->firstChild = nullptr;
    node->lastChild = nullptr;
    node->parentNode = nullptr;
    node->nextSibling = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Look-ups

std::int64_t GameHierachySystem::WorldIndex() const
{
    // Matches by pointer alone, so it also works while another world is the current one. The
    // result is -1 before Init and for a world the core does not list; callers must test for that
    // before using it as an index.
    if (_world == nullptr)
        return -1;
    Core& core = Core::Get();
    for (std::uint64_t i = 0; i < MAX_WORLDS; ++i)
        if (core.GetWorld(i) == _world)
            return static_cast<std::int64_t>(i);
    return -1;
}

bool GameHierachySystem::IsEditorTargetWorld() const
{
    // The index stored in the hub decides when it can be read. Without a hub, or with a block too
    // small for one index, the core's current world counts as the one being edited.
    const std::int64_t index = WorldIndex();
    if (index < 0)
        return false;
    EditorHub* hub = EditorHub::Get();
    if (hub != nullptr && hub->GetDataSize(Hdl_EDITOR_WORLD) >= sizeof(std::uint64_t))
    {
        void* block = nullptr;
        if (hub->ModifyData(block, 0, Hdl_EDITOR_WORLD))
        {
            std::uint64_t target = 0;
            std::memcpy(&target, block, sizeof target);
            return target == static_cast<std::uint64_t>(index);
        }
    }
    return static_cast<std::uint64_t>(index) == Core::Get().GetCurrentWorldIndex();
}

// Returns a node only when its parent links lead up to the root. A node marked as left out, or not
// yet placed during a rebuild, gives null although its component exists. The id comparison rejects
// a node that was never set up for this entity, and the step limit ends the climb if the links
// form a ring.
HierarchyNode* GameHierachySystem::FindNode(Entity entity)
{
    cHeirachy* hierarchy = Get<cHeirachy>(entity);
    if (hierarchy == nullptr || hierarchy->node.entity != static_cast<std::int32_t>(entity))
        return nullptr;
    std::size_t steps = 0;
    for (const HierarchyNode* n = hierarchy->node.parentNode; n != nullptr && steps < MAX_CHAIN; n = n->parentNode, ++steps)
        if (n == &root)
            return &hierarchy->node;
    return nullptr;
}

void GameHierachySystem::GetDescendants(Entity entity, std::set<Entity>& out, bool childrenOnly)
{
    // Cleared first, so an entity without a usable node yields an empty set and not the caller's
    // old contents.
    out.clear();
    cHeirachy* hierarchy = Get<cHeirachy>(entity);
    if (hierarchy == nullptr || hierarchy->node.entity != static_cast<std::int32_t>(entity))
        return;
    const HierarchyNode* node = &hierarchy->node;
    if (childrenOnly)
    {
        for (const HierarchyNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
            out.insert(static_cast<Entity>(child->entity));
        return;
    }
    // The first node after the subtree bounds the pre-order walk. It is null when the subtree is
    // the last one in the tree, and the walk then ends with the tree itself.
    const HierarchyNode* end = HierarchyTree::NextAfterSubtree(node);
    for (const HierarchyNode* n = node->firstChild; n != nullptr && n != end; n = HierarchyTree::NextInPreOrder(n))
        out.insert(static_cast<Entity>(n->entity));
}

void GameHierachySystem::PublishRoot()
{
    EditorHub* hub = EditorHub::Get();
    const std::int64_t index = WorldIndex();
    if (hub == nullptr || index < 0)
        return;
    // Held from the read to the write back, since the list is replaced as a whole: a slot that
    // another world stored in between would be lost.
    std::lock_guard<std::mutex> lock(g_rootListMutex);
    std::vector<std::uint64_t> slots;
    if (const std::uint64_t size = hub->GetDataSize(Hdl_HIERARCHY); size > 0)
    {
        void* block = nullptr;
        if (hub->ModifyData(block, 0, Hdl_HIERARCHY))
        {
            slots.resize(size / sizeof(std::uint64_t));
            std::memcpy(slots.data(), block, slots.size() * sizeof(std::uint64_t));
        }
    }
    // The list is indexed by world and grows on demand. With one slot present and this world at
    // index 2 it becomes three long, with slot 1 holding 0, meaning no root there.
    if (slots.size() < static_cast<std::size_t>(index) + 1)
        slots.resize(static_cast<std::size_t>(index) + 1, 0);
    slots[static_cast<std::size_t>(index)] = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&root));
    const std::uint64_t bytes = slots.size() * sizeof(std::uint64_t);
    hub->WriteData(slots.data(), bytes, bytes, Hdl_HIERARCHY, HIERARCHY_WRITER_TAG);
}

// ---------------------------------------------------------------------------------------------
// Rebuild

bool GameHierachySystem::OnHeirachyRecreate(std::int32_t, Editor_UI::OnHeirachyRecreate* event)
{
    // Unlike the editor moves, this answers only for the core's current world, whatever world
    // index the hub holds.
    if (event == nullptr || WorldIndex() < 0
        || static_cast<std::uint64_t>(WorldIndex()) != Core::Get().GetCurrentWorldIndex())
        return false;
    if (event->rebuild)
        Rebuild(removing ? event->entity : 0, 0);
    cHeirachy* hierarchy = Get<cHeirachy>(event->entity);
    cEntityInfo* info = Get<cEntityInfo>(event->entity);
    if (hierarchy != nullptr && info != nullptr)
    {
        // When both flags are set, the entity's own name wins.
        if (event->nameFromEntity)
            hierarchy->displayName = info->entityName;
        else if (event->nameToEntity)
            info->entityName = hierarchy->displayName;
    }
    PublishRoot();
    return true;
}

// Throws the links away and derives the tree again from the saved ids. All nodes are reset before
// Place attaches the first one, because FindNode judges by parent links: a stale link could make a
// parent that is not placed yet look placed. Reconcile needs the finished tree and so runs last.
// An excluded entity is one whose component may already be gone.
void GameHierachySystem::Rebuild(Entity removedEntity, Entity excluded)
{
    HierarchyTree::Clear(&root);
    root.entity = 0;
    root.depth = 0;
    root.isLeaf = true;
    root.parentNode = nullptr;
    root.nextSibling = nullptr;
    // Every node starts unlinked: links left from the last tree would otherwise be followed
    // when the node is attached again.
    for (Entity entity : entities)
    {
        if (entity == excluded)
            continue;
        if (cHeirachy* hierarchy = Get<cHeirachy>(entity))
        {
            hierarchy->node = HierarchyNode{};
            hierarchy->node.entity = static_cast<std::int32_t>(entity);
            hierarchy->node.isLeaf = true;
        }
    }
    Place(removedEntity, excluded);
    Reconcile(removedEntity);
}

void GameHierachySystem::Place(Entity removedEntity, Entity excluded)
{
    std::vector<Entity> pending;
    pending.reserve(entities.size());
    for (Entity entity : entities)
        if (entity != excluded)
            pending.push_back(entity);

    // Repeats over the nodes whose parent is not in the tree yet. Visiting 1, 2, 3 where 1 is
    // below 2, 2 below 3 and 3 at the top, the first pass places 3, the second 2 and the third 1.
    // Each pass places at least one node or ends the loop, so it terminates.
    while (!pending.empty())
    {
        std::vector<Entity> waiting;
        bool placedAny = false;
        for (Entity entity : pending)
        {
            cHeirachy* hierarchy = Get<cHeirachy>(entity);
            if (hierarchy == nullptr)
                continue;
            // During a scene load the saved parents are passed over and every node goes to the top
            // level; the ids themselves stay as they are for a later rebuild.
            const Entity parent = sceneLoading ? 0 : hierarchy->parent;
            if (removing && parent != 0 && parent == removedEntity)
            {
                // A child of the removed entity gets a parent link that never reaches the root.
                // FindNode therefore fails for it, and its own descendants are not placed either.
                hierarchy->node.parentNode = &_leftOut;
                continue;
            }
            HierarchyNode* parentNode = parent == 0 ? &root : FindNode(parent);
            if (parentNode != nullptr && HierarchyTree::AddChild(&root, parentNode, &hierarchy->node) != nullptr)
                placedAny = true;
            else
                waiting.push_back(entity);
        }
        // A pass that placed nothing left the tree unchanged, so another one would give the same
        // result.
        if (!placedAny)
        {
            // What is left waits for a parent that never enters the tree: a parent that does not
            // exist, or a chain of parent links that loops back on itself.
            std::size_t looped = 0;
            Entity example = 0;
            for (Entity entity : waiting)
            {
                cHeirachy* hierarchy = Get<cHeirachy>(entity);
                hierarchy->node.parentNode = &_leftOut;
                if (entities.count(hierarchy->parent) != 0 && hierarchy->parent != excluded)
                {
                    if (looped++ == 0)
                        example = entity;
                }
            }
            if (looped > 0)
                Debug::Diagnostic(SOURCE, std::to_string(looped) + " entities left out of the hierarchy: their parent links "
                                              "loop (entity " + std::to_string(example) + " has parent "
                                              + std::to_string(Get<cHeirachy>(example)->parent) + ")");
            break;
        }
        pending.swap(waiting);
    }
}

void GameHierachySystem::Reconcile(Entity removedEntity)
{
    // Consistent links need at most about one move per node; contradicting ones could move
    // nodes back and forth for ever, so the moves are counted and bounded.
    std::size_t moveBudget = 4 * entities.size() + 16;
    bool budgetReported = false;
    // Permits one tree change and counts it. Without a limit this case would never end: 1 and 2
    // are top-level, 3 names 1 as parent, 4 is below 2, yet 2 names 3 as first child. At 2 the
    // walk pulls 3 over; at 3 the parent check puts it back below 1, and the walk comes to 2
    // again. Four entities allow 4 * 4 + 16 = 32 moves. After that every refusal falls through to
    // a branch that copies the tree's link into the saved id.
    auto takeMove = [&]() {
        if (moveBudget > 0)
        {
            --moveBudget;
            return true;
        }
        if (!budgetReported)
        {
            budgetReported = true;
            Debug::Diagnostic(SOURCE, "the saved hierarchy links contradict each other; the remaining links are "
                                      "taken from the tree as it stands");
        }
        return false;
    };
    auto refuse = [&](Entity entity, const char* link, Entity named) {
        Debug::Diagnostic(SOURCE, std::string("entity ") + std::to_string(entity) + " names entity "
                                      + std::to_string(named) + " as its " + link
                                      + ", which would put an entity below itself; the link is ignored");
    };
    // A link to the entity being removed counts as no link, so the branches below overwrite it
    // with what the tree holds.
    auto named = [&](Entity id) { return id != 0 && !(removing && id == removedEntity); };

    HierarchyNode* g = root.firstChild;
    while (g != nullptr)
    {
        const Entity entity = static_cast<Entity>(g->entity);
        cEntityInfo* info = Get<cEntityInfo>(entity);
        cHeirachy* h = Get<cHeirachy>(entity);
        if (info == nullptr || h == nullptr)
        {
            g = HierarchyTree::NextInPreOrder(g);
            continue;
        }
        h->displayName = info->entityName;
        // While loading, the tree is flat. Carrying on would replace the saved parents and
        // siblings with the links of that flat tree, so only the display name is refreshed.
        if (sceneLoading)
        {
            g = HierarchyTree::NextInPreOrder(g);
            continue;
        }

        // Parent: only a node that an earlier tree-only move took away differs here.
        const Entity treeParent = EntityOf(g->parentNode, &root);
        if (treeParent != h->parent)
        {
            HierarchyNode* target = h->parent == 0 ? &root : FindNode(h->parent);
            // The node goes back to its saved parent if that parent is in the tree and not below
            // the node itself. Otherwise the saved id gives way and takes the tree's parent.
            if (target != nullptr && !HierarchyTree::IsSelfOrAncestor(g, target) && takeMove())
            {
                HierarchyTree::Unlink(&root, g);
                HierarchyTree::AddChild(&root, target, g);
            }
            else
            {
                h->parent = treeParent;
            }
        }

        // First child.
        if (HierarchyNode* u = g->firstChild)
        {
            const Entity v = h->leftChild;
            if (named(v) && v != static_cast<Entity>(u->entity))
            {
                HierarchyNode* w = FindNode(v);
                if (w == nullptr)
                {
                    // The saved first child is not in the tree, so the actual one replaces it.
                    h->leftChild = static_cast<Entity>(u->entity);
                }
                else if (w->parentNode == g)
                {
                    // Both are children of g but in the wrong order, so the present first child
                    // steps behind the wanted one, and this repeats until the wanted one leads.
                    // With children 5, 7, 9 and 9 saved as first, the order becomes 7, 9, 5 and
                    // then 9, 7, 5, at the cost of two moves.
                    if (takeMove())
                    {
                        ReparentTreeOnly(static_cast<Entity>(u->entity), entity);
                        HierarchyTree::Unlink(&root, u);
                        HierarchyTree::InsertSibling(&root, w, u, true);
                        continue; // examine g again
                    }
                    h->leftChild = static_cast<Entity>(u->entity);
                }
                else if (HierarchyTree::IsSelfOrAncestor(w, g))
                {
                    refuse(entity, "first child", v);
                    h->leftChild = static_cast<Entity>(u->entity);
                }
                else if (takeMove())
                {
                    // The named node hangs below some other node. It is pulled below g in the tree
                    // only, its saved parent untouched; the next look at g then settles the order
                    // among the children.
                    ReparentTreeOnly(v, entity);
                    continue; // examine g again
                }
                else
                {
                    h->leftChild = static_cast<Entity>(u->entity);
                }
            }
            else
            {
                h->leftChild = static_cast<Entity>(u->entity);
                g->isLeaf = false;
            }
        }
        else
        {
            h->leftChild = 0;
        }

        // Next sibling.
        if (HierarchyNode* u = g->nextSibling)
        {
            const Entity v = h->rightSibling;
            if (named(v) && v != static_cast<Entity>(u->entity))
            {
                if (HierarchyNode* b = FindNode(v))
                {
                    // A node cannot become the sibling of its own descendant, nor of itself, so
                    // such a link is reported and replaced by the tree's.
                    if (HierarchyTree::IsSelfOrAncestor(b, g))
                    {
                        refuse(entity, "next sibling", v);
                        h->rightSibling = static_cast<Entity>(u->entity);
                    }
                    else if (takeMove())
                    {
                        // Brings the named node below g's parent first, which also refreshes its
                        // parent matrix, then sets it directly behind g. With siblings 3, 4, 5 and
                        // 5 saved as next of 3, the order becomes 3, 5, 4.
                        ReparentTreeOnly(v, EntityOf(g->parentNode, &root));
                        HierarchyTree::Unlink(&root, b);
                        HierarchyTree::InsertSibling(&root, g, b, true);
                        continue; // examine g again
                    }
                    else
                    {
                        h->rightSibling = static_cast<Entity>(u->entity);
                    }
                }
                // A sibling without a node keeps its saved value.
            }
            else
            {
                h->rightSibling = static_cast<Entity>(u->entity);
            }
        }
        else
        {
            // The last of its siblings saves 0, whatever id was stored before.
            h->rightSibling = 0;
        }
        g = HierarchyTree::NextInPreOrder(g);
    }
}

// ---------------------------------------------------------------------------------------------
// Editor moves

bool GameHierachySystem::OnModifyParentChildRelations(std::int32_t, Editor_UI::OnModifyParentChildRelations* event)
{
    // A request for another world, or one that MoveBelow refuses, returns false with the tree
    // unchanged.
    if (event == nullptr || !IsEditorTargetWorld())
        return false;
    return MoveBelow(event->child, event->parent, event->treeOnly);
}

bool GameHierachySystem::OnModifySilbingRelations(std::int32_t, Editor_UI::OnModifySilbingRelations* event)
{
    if (event == nullptr || !IsEditorTargetWorld())
        return false;
    return MoveAfterSibling(event->entity, event->sibling, event->treeOnly);
}

bool GameHierachySystem::OnSelectedEntityHeirachy(std::int32_t, Editor_UI::OnSelectedEntityHeirachy* event)
{
    if (event == nullptr || !IsEditorTargetWorld())
        return false;
    Core::Get().CollectEntityComponentsInWorld(event->entity, static_cast<std::uint64_t>(WorldIndex()));
    return true;
}

namespace
{
    // Re-bases a transform on its new parent. Returns false when a required parent transform
    // is missing; a singular matrix skips the re-basing and is not a failure.
    struct RebaseResult
    {
        bool handled = true;
        bool propagate = false;
    };

    RebaseResult RebaseTransform(cTransform& t, const cTransform* parent, bool toTopLevel, bool treeOnly)
    {
        RebaseResult result;
        if (toTopLevel)
        {
            // The parent matrix turns the local values into world values, which become the new
            // local ones: at the top level local and world placement are the same.
            const Vector3D position = t.parentMatrix * t.localPosition;
            const Vector3D scale = t.parentMatrix * t.localScale;
            const float rotation = t.globalRotation;
            if (!treeOnly)
            {
                t.localPosition = position;
                t.localScale = scale;
                t.localRotation = rotation;
            }
            t.parentMatrix = Identity();
            if (!treeOnly)
            {
                t.worldMatrix = BuildTRS(position, rotation, scale);
                t.localMatrix = t.worldMatrix;
            }
            return result;
        }
        if (treeOnly)
        {
            Matrix3x3 inverseLocal;
            // Solves world = parent * local for the parent while both other matrices stay as they
            // are, so the entity does not move. The new parent's own transform is not needed for
            // this.
            if (TryInverse(t.localMatrix, inverseLocal))
                t.parentMatrix = Round2(t.worldMatrix * inverseLocal);
            return result;
        }
        if (parent == nullptr)
        {
            result.handled = false;
            return result;
        }
        Matrix3x3 inverseParent, inverseLocal;
        // With a parent that cannot be inverted, such as one of zero scale, no local placement can
        // reproduce the world one. The transform stays as it was, and the caller still relinks the
        // node.
        if (!TryInverse(parent->worldMatrix, inverseParent))
            return result;
        // Not rounded: truncating to two decimals would move the child by up to 0.01 times the
        // parent's scale (a quarter turn leaves -0.99999994 where -1 is meant).
        const Matrix3x3 local = inverseParent * t.worldMatrix;
        if (!TryInverse(local, inverseLocal))
            return result;
        t.localMatrix = local;
        t.parentMatrix = Round2(t.worldMatrix * inverseLocal);
        // The local fields must describe the same placement as the local matrix: the propagation
        // rebuilds the matrix from them, and a plain difference of global positions would move the
        // child below a scaled or rotated parent.
        t.localPosition = Vector3D(local.m02, local.m12, 1.0f);
        t.localRotation = t.globalRotation - parent->globalRotation;
        // Example of the full rebasing: below a parent at (2, 0) with scale 2, a child at world
        // (6, 0) with scale 1 gets local position (6 - 2) / 2 = 2 and local scale 0.5. Going back,
        // 2 + 2 * 2 = 6, so it stays in place.
        t.localScale.x = RatioOrZero(t.globalScale.x, parent->globalScale.x);
        t.localScale.y = RatioOrZero(t.globalScale.y, parent->globalScale.y);
        t.dirty = true;
        result.propagate = true;
        return result;
    }

    RebaseResult RebaseRect(cRectTransform& r, const cRectTransform* parent, bool toTopLevel, bool treeOnly)
    {
        RebaseResult result;
        if (toTopLevel)
        {
            if (!treeOnly)
            {
                r.Position = TransformPoint(r.parentMatrix, r.Position);
                r.Scale = r.parentMatrix * r.Scale;
            }
            // Both modes reset the parent matrix, but only a full move changes the rect's own
            // fields and local matrix.
            r.parentMatrix = Identity();
            if (!treeOnly)
                r.localMatrix = BuildTRS(r.Position, r.Rotation, r.Scale);
            return result;
        }
        if (parent == nullptr)
        {
            // A tree-only move does not need the parent's rect.
            result.handled = treeOnly;
            return result;
        }
        // A rect stores no combined matrix of its own, so the parent's is composed here from its
        // two parts.
        const Matrix3x3 parentMatrix = parent->parentMatrix * parent->localMatrix;
        if (treeOnly)
        {
            r.parentMatrix = parentMatrix;
            return result;
        }
        Matrix3x3 inverseParent;
        if (!TryInverse(parentMatrix, inverseParent))
            return result;
        const Matrix3x3 own = BuildTRS(r.Position, r.Rotation, r.Scale);
        r.parentMatrix = parentMatrix;
        r.localMatrix = inverseParent * own;
        // Below a parent rect at (1, 0) with scale 2 and no rotation, a rect at (5, 0) ends up
        // with x = (5 - 1) / 2 = 2.
        r.Position = Vector3D(r.localMatrix.m02, r.localMatrix.m12, 1.0f);
        // Scale relative to the parent rect, as for transforms.
        r.Scale.x = RatioOrZero(r.Scale.x, parent->Scale.x);
        r.Scale.y = RatioOrZero(r.Scale.y, parent->Scale.y);
        r.isDirty = true;
        result.propagate = true;
        return result;
    }
}

// Moves a node and adjusts its parent matrix but leaves the saved ids alone; Reconcile and
// MoveAfterSibling build on that. It returns false without any change when either node is outside
// the tree or the move would close a loop. Parent 0 means the top level.
bool GameHierachySystem::ReparentTreeOnly(Entity child, Entity parent)
{
    HierarchyNode* f = FindNode(child);
    HierarchyNode* g = parent == 0 ? &root : FindNode(parent);
    if (f == nullptr || g == nullptr || HierarchyTree::IsSelfOrAncestor(f, g))
        return false;
    if (cTransform* t = Get<cTransform>(child))
        RebaseTransform(*t, Get<cTransform>(parent), parent == 0, true);
    else if (cRectTransform* r = Get<cRectTransform>(child))
        RebaseRect(*r, Get<cRectTransform>(parent), parent == 0, true);
    HierarchyTree::Unlink(&root, f);
    HierarchyTree::AddChild(&root, g, f);
    return true;
}

// Runs in a fixed order: checks, rebasing, relinking, saved ids, propagation. The rebasing can
// still refuse, so it has to come before the links change, and the ids are read from the new
// links, so they come after. Parent 0 moves the child to the top level.
bool GameHierachySystem::MoveBelow(Entity child, Entity parent, bool treeOnly)
{
    HierarchyNode* f = FindNode(child);
    HierarchyNode* g = parent == 0 ? &root : FindNode(parent);
    if (f == nullptr || g == nullptr)
        return false;
    if (HierarchyTree::IsSelfOrAncestor(f, g))
    {
        Debug::Diagnostic(SOURCE, "entity " + std::to_string(child) + " cannot move below entity "
                                      + std::to_string(parent) + ", which is itself or one of its descendants");
        return false;
    }

    // Everything that can refuse the move is checked before anything changes.
    cTransform* t = Get<cTransform>(child);
    // The rect counts only when there is no transform, so one move never rebases both.
    cRectTransform* r = t == nullptr ? Get<cRectTransform>(child) : nullptr;
    cTransform* parentTransform = parent == 0 ? nullptr : Get<cTransform>(parent);
    cRectTransform* parentRect = parent == 0 ? nullptr : Get<cRectTransform>(parent);
    // A full move needs the parent to have the same kind of component as the child. An entity with
    // neither kind is simply relinked.
    if (!treeOnly && parent != 0 && ((t != nullptr && parentTransform == nullptr) || (r != nullptr && parentRect == nullptr)))
        return false;

    RebaseResult rebase;
    if (t != nullptr)
        rebase = RebaseTransform(*t, parentTransform, parent == 0, treeOnly);
    else if (r != nullptr)
        rebase = RebaseRect(*r, parentRect, parent == 0, treeOnly);
    if (!rebase.handled)
        return false;

    HierarchyNode* old = HierarchyTree::Unlink(&root, f);
    HierarchyTree::AddChild(&root, g, f);

    if (!treeOnly)
    {
        // Three entities can need new ids: the child, the node now in front of it, and the node it
        // was taken from. If 2 leaves the children 2, 3 of entity 1 for the childless 4, then 2
        // saves parent 4, 4 saves first child 2, and 1 saves first child 3.
        if (cHeirachy* h = Get<cHeirachy>(child))
        {
            h->parent = parent;
            h->leftChild = EntityOf(f->firstChild, &root);
            h->rightSibling = EntityOf(f->nextSibling, &root);
        }
        // For a first child this look-up gives the parent itself, which is why the result is
        // compared with g: then the parent's leftChild changes, not a sibling's rightSibling. At
        // the top level the parent id is 0 and no component is touched.
        HierarchyNode* before = HierarchyTree::GetPreviousSibling(&root, f);
        if (before == g)
        {
            if (cHeirachy* hp = Get<cHeirachy>(parent))
                hp->leftChild = child;
        }
        else if (cHeirachy* hb = Get<cHeirachy>(EntityOf(before, &root)))
        {
            hb->rightSibling = child;
        }
        // Both ids are read afresh from the old neighbour, so it makes no difference whether that
        // was a sibling or the parent. The root maps to 0 and is skipped.
        if (cHeirachy* ho = Get<cHeirachy>(EntityOf(old, &root)))
        {
            ho->leftChild = EntityOf(old->firstChild, &root);
            ho->rightSibling = EntityOf(old->nextSibling, &root);
        }
    }

    // Only the moved subtree is walked, up to the first node after it, and sprite alpha is left
    // out because a move does not change it.
    if (rebase.propagate && parent != 0)
        PropagateTransforms(f, HierarchyTree::NextAfterSubtree(f), true, false);
    return true;
}

bool GameHierachySystem::MoveAfterSibling(Entity entity, Entity sibling, bool treeOnly)
{
    HierarchyNode* q = FindNode(sibling);
    HierarchyNode* r = FindNode(entity);
    if (q == nullptr || r == nullptr || q == r)
        return false;
    if (HierarchyTree::IsSelfOrAncestor(r, q))
    {
        Debug::Diagnostic(SOURCE, "entity " + std::to_string(entity) + " cannot move beside entity "
                                      + std::to_string(sibling) + ", one of its descendants");
        return false;
    }
    // Taken before the node moves, since afterwards its old place can no longer be found from its
    // links.
    HierarchyNode* old = HierarchyTree::GetPreviousSibling(&root, r);
    const Entity newParent = EntityOf(q->parentNode, &root);
    // Brings the entity below the sibling's parent and fixes its parent matrix; the two calls
    // after it only set the position among the siblings. The rebasing is tree-only even when the
    // ids are saved, so the local fields keep their values.
    ReparentTreeOnly(entity, newParent);
    HierarchyTree::Unlink(&root, r);
    HierarchyTree::InsertSibling(&root, q, r, true);

    if (!treeOnly)
    {
        // Moving 1 behind 2 among the children 1, 2, 3 gives 2, 1, 3: the parent saves first child
        // 2, entity 1 saves next sibling 3, and entity 2 saves next sibling 1.
        if (cHeirachy* ho = Get<cHeirachy>(EntityOf(old, &root)))
        {
            ho->rightSibling = EntityOf(old->nextSibling, &root);
            ho->leftChild = EntityOf(old->firstChild, &root);
        }
        if (cHeirachy* he = Get<cHeirachy>(entity))
        {
            he->rightSibling = EntityOf(r->nextSibling, &root);
            he->parent = newParent;
        }
        if (cHeirachy* hs = Get<cHeirachy>(sibling))
            hs->rightSibling = EntityOf(q->nextSibling, &root);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Propagation

void GameHierachySystem::PropagateTransforms(HierarchyNode* start, HierarchyNode* stop, bool transforms, bool spriteAlpha)
{
    enum class Kind
    {
        None,
        Transform,
        Rect,
    };
    // The stack starts with an identity matrix, and the entry at 1 + d belongs to the node d
    // levels below the topmost changed one. An activeDepth of 0 means that no change is being
    // carried down.
    std::vector<Matrix3x3> stack{Identity()};
    std::uint16_t activeDepth = 0;
    Kind kind = Kind::None;
    bool alphaOn = false;
    float alpha = 0.0f;

    for (HierarchyNode* n = start; n != nullptr && n != stop; n = HierarchyTree::NextInPreOrder(n))
    {
        // Pre-order visits a whole subtree before anything beside it, so a node at the starting
        // depth or above has left the subtree. After a change at depth 2, nodes at depths 3 and 4
        // follow it, and the next one at depth 2 or 1 ends it and may start its own.
        if (activeDepth != 0 && n->depth <= activeDepth)
        {
            stack.assign(1, Identity());
            kind = Kind::None;
            alphaOn = false;
            activeDepth = 0;
        }
        // A frame without changes costs one pass over the nodes: leaves outside a
        // propagation are passed over before any look-up.
        if (activeDepth == 0 && n->isLeaf)
            continue;
        const Entity entity = static_cast<Entity>(n->entity);
        cTransform* t = Get<cTransform>(entity);
        cRectTransform* r = Get<cRectTransform>(entity);
        cSprite* s = Get<cSprite>(entity);
        // The topmost changed node fixes what its subtree receives: transforms or rects, never
        // both, and alpha with or without them. A dirty flag of another sort found further down is
        // not cleared here and waits for a later pass.
        if (activeDepth == 0)
        {
            bool started = false;
            if (transforms)
            {
                if (t != nullptr && t->dirty)
                {
                    kind = Kind::Transform;
                    started = true;
                }
                else if (r != nullptr && r->isDirty)
                {
                    kind = Kind::Rect;
                    started = true;
                }
            }
            if (spriteAlpha && s != nullptr && s->isDirty)
            {
                alphaOn = true;
                started = true;
            }
            // Depth 0 cannot start a propagation because activeDepth uses that value for "none".
            if (!started || n->depth == 0)
                continue;
            activeDepth = n->depth;
        }

        const bool atTop = n->depth == activeDepth;
        if (transforms)
        {
            // Cuts off the matrices of subtrees already finished, so the parent's is on top.
            // Starting at depth 2, a node at depth 4 keeps three entries: the identity, the
            // starting node and its parent at depth 3.
            stack.resize(1 + static_cast<std::size_t>(n->depth - activeDepth));
            Matrix3x3 m = stack.back();
            if (kind == Kind::Transform && t != nullptr)
            {
                if (atTop)
                {
                    // The starting node's global fields are taken as they stand, and its
                    // descendants build on them. With it at (10, 0) and scale 2, a child whose
                    // local matrix moves by (3, 0) lands at 10 + 2 * 3 = 16.
                    m = BuildTRS(t->globalPosition, t->globalRotation, t->globalScale);
                    t->localMatrix = BuildTRS(t->localPosition, t->localRotation, t->localScale);
                }
                else
                {
                    t->parentMatrix = m;
                    t->worldMatrix = t->parentMatrix * t->localMatrix;
                    m = t->worldMatrix;
                    // Only the position follows the parent; rotation and scale stay the child's.
                    t->SetGlobalPosition(Vector3D(m.m02, m.m12, 1.0f), false);
                }
                t->dirty = false;
            }
            else if (kind == Kind::Rect && r != nullptr)
            {
                if (atTop)
                {
                    m = BuildTRS(r->Position, r->Rotation, r->Scale);
                    r->localMatrix = m;
                }
                else
                {
                    r->parentMatrix = m;
                    m = r->parentMatrix * r->localMatrix;
                }
                r->isDirty = false;
            }
            // Pushed for every node: one without the component in question passes its parent's
            // matrix on, so descendants below it are still placed.
            stack.push_back(m);
        }
        if (spriteAlpha && alphaOn && s != nullptr)
        {
            // The starting sprite supplies the alpha, and those below take it over but keep their
            // other channels: 0.5 at the top turns (1, 0, 0, 1) into (1, 0, 0, 0.5). A node
            // without a sprite does not interrupt this.
            if (atTop)
            {
                alpha = s->SpriteColor.w;
            }
            else
            {
                MathLib::Vector4D colour = s->SpriteColor;
                colour.w = alpha;
                s->SetSpriteColor(colour);
            }
            // Cleared after the colour is set, so the change made here does not start another
            // propagation at the next update.
            s->isDirty = false;
        }
    }
}
