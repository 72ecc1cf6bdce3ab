// The entity hierarchy of a world: the tree built from the saved links, transform and alpha
// propagation, editor moves, and saved links that contradict each other.

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Managers/GameSceneManager/GameHierachySystem.h"
#include "Managers/GameSceneManager/HierarchyTree.h"
#include "Support/AssertionWatch.h"
#include "Serialization/Serializer.h"
#include "Support/HeadlessCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
    using MathLib::Matrix3x3;
    using MathLib::Vector3D;

    // A quarter turn in radians. It maps an offset (x, y) to (-y, x), which the expected positions
    // below rely on.
    constexpr float HALF_PI = 1.5707964f;

    void ExpectNear(const Vector3D& actual, const Vector3D& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }

    void ExpectNear(const Matrix3x3& actual, const Matrix3x3& expected, float tolerance = 1e-5f)
    {
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }

    // A headless world 0 with helpers to build entities and read the tree.
    struct Scene
    {
        // The order of these three members matters: core refers into h, and system is fetched
        // through core, so each needs the one before it to be constructed.
        TestSupport::HeadlessCore h;
        Core& core = h.core;
        std::shared_ptr<GameHierachySystem> system = core.GetSystem<GameHierachySystem>();

        // A top-level entity with a transform at the local position.
        Entity Make(const std::string& name, Vector3D local = Vector3D(0, 0, 1))
        {
            const Entity e = core.CreateEntity(name, false);
            // Only the transform is added here. Tests use H(e) right after creation, so
            // CreateEntity must already supply the hierarchy component.
            core.AddComponent(e, COMPONENT_TRANSFORM);
            T(e)->SetLocalPosition(local);
            return e;
        }
        // Entities made as a scene load makes them: no rebuild until Rebuild().
        Entity MakeLoaded(const std::string& name, Entity parent = 0)
        {
            // The flag is up only while the entity is created. The parent is written as a plain
            // id, and the tree does not follow it before Rebuild.
            system->sceneLoading = true;
            const Entity e = core.CreateEntity(name, true);
            H(e)->parent = parent;
            system->sceneLoading = false;
            return e;
        }
        // Tests write links straight into the components, which leaves the tree as it was. This
        // event makes the system read those links again.
        void Rebuild() { core.Publish(new Editor_UI::OnHeirachyRecreate()); }

        cTransform* T(Entity e) { return core.GetComponent<cTransform>(e); }
        cHeirachy* H(Entity e) { return core.GetComponent<cHeirachy>(e); }

        // The children of e in tree order (0: the root).
        std::vector<Entity> Children(Entity e)
        {
            // An entity without a node gives an empty list, just as a leaf does, so a test that
            // needs to tell them apart has to call FindNode.
            HierarchyNode* node = e == 0 ? system->GetRoot() : system->FindNode(e);
            std::vector<Entity> out;
            for (HierarchyNode* c = node ? node->firstChild : nullptr; c != nullptr; c = c->nextSibling)
                out.push_back(static_cast<Entity>(c->entity));
            return out;
        }

        // Every node reachable from the root, at most limit of them (a cycle would pass it).
        std::size_t CountNodes(std::size_t limit = 10000)
        {
            // The root itself is not counted. The loop stops once count exceeds limit, so a cycle
            // returns limit + 1, or 10001 by default, which no test expects.
            std::size_t count = 0;
            for (HierarchyNode* n = system->GetRoot()->firstChild; n != nullptr && count <= limit;
                 n = HierarchyTree::NextInPreOrder(n))
                ++count;
            return count;
        }
    };

    // Scene is a separate base so that a test without this fixture can build several independent
    // worlds, as the corrupt-link cases do.
    class Hierarchy : public ::testing::Test, public Scene
    {
    };
}

TEST_F(Hierarchy, TwoChildrenFollowAMovedParent)
{
    const Entity parent = Make("Parent");
    const Entity a = Make("A", Vector3D(1, 0, 1));
    const Entity b = Make("B", Vector3D(0, 2, 1));
    H(a)->parent = parent;
    H(b)->parent = parent;
    Rebuild();
    // The parent still sits at the origin, so the world position of each child equals its local
    // one.
    system->Update();
    ExpectNear(T(a)->globalPosition, Vector3D(1, 0, 1));

    // The parent moves by (1, 0), so A goes from (1, 0) to (2, 0) and B from (0, 2) to (1, 2).
    T(parent)->SetLocalPosition(Vector3D(1, 0, 1));
    system->Update();
    ExpectNear(T(a)->globalPosition, Vector3D(2, 0, 1));
    ExpectNear(T(b)->globalPosition, Vector3D(1, 2, 1));
    // Compared exactly, because passing a move down must not touch local values at all.
    EXPECT_EQ(T(a)->localPosition, Vector3D(1, 0, 1));
    EXPECT_EQ(T(b)->localPosition, Vector3D(0, 2, 1));
    EXPECT_FALSE(T(parent)->dirty);
    EXPECT_FALSE(T(a)->dirty);
    EXPECT_FALSE(T(b)->dirty);

    // A dirty entity without children keeps its flag and moves nobody.
    T(a)->SetLocalPosition(Vector3D(5, 5, 1));
    system->Update();
    EXPECT_TRUE(T(a)->dirty);
    ExpectNear(T(b)->globalPosition, Vector3D(1, 2, 1));
}

TEST_F(Hierarchy, RotatedChainAndTheWalkBackUpToASibling)
{
    // parent (rotated a quarter turn at (5, 0)) -> child -> grandchild -> great-grandchild;
    // parent -> sibling, reached after walking back up from the deep chain.
    const Entity parent = Make("Parent", Vector3D(5, 0, 1));
    const Entity child = Make("Child", Vector3D(1, 0, 1));
    const Entity grandchild = Make("Grandchild", Vector3D(0, 1, 1));
    const Entity deepest = Make("Deepest", Vector3D(0, 0, 1));
    const Entity sibling = Make("Sibling", Vector3D(2, 0, 1));
    H(child)->parent = parent;
    H(grandchild)->parent = child;
    H(deepest)->parent = grandchild;
    H(sibling)->parent = parent;
    T(parent)->SetLocalRotation(HALF_PI);
    // World rotations as a saved scene holds them: the children turn with their parent.
    for (Entity e : {child, grandchild, deepest, sibling})
    {
        // Update passes down positions but not world rotations, so these are stored by hand and
        // the matrices recomputed from them.
        T(e)->globalRotation = HALF_PI;
        T(e)->RecomputeMatrices(true, true);
    }
    Rebuild();
    ASSERT_EQ(Children(parent), (std::vector<Entity>{child, sibling}));
    system->Update();

    // World matrices multiply from the outermost ancestor inwards; swapping the factors would
    // rotate the wrong offsets.
    const Matrix3x3 expected = T(parent)->worldMatrix * T(child)->localMatrix * T(grandchild)->localMatrix;
    ExpectNear(T(grandchild)->worldMatrix, expected);
    ExpectNear(T(grandchild)->globalPosition, Vector3D(4, 1, 1));
    ExpectNear(T(child)->globalPosition, Vector3D(5, 1, 1));
    EXPECT_FLOAT_EQ(T(grandchild)->globalRotation, HALF_PI) << "only the position follows";

    // The sibling is visited after the deep chain, so this fails if the walk still carries a
    // matrix from the grandchild level when it returns.
    ExpectNear(T(sibling)->parentMatrix, T(parent)->worldMatrix);
    ExpectNear(T(sibling)->globalPosition, Vector3D(5, 2, 1));
    // A leaf has no children to pass anything to, but it must still receive the matrix of its
    // parent.
    ExpectNear(T(deepest)->parentMatrix, T(grandchild)->worldMatrix);
}

TEST_F(Hierarchy, SpriteAlphaAndRectsPassDown)
{
    // Neither entity gets a transform, so alpha and rectangles have to pass down without one.
    const Entity parent = core.CreateEntity("Panel", false);
    const Entity child = core.CreateEntity("Button", false);
    for (Entity e : {parent, child})
    {
        core.AddComponent(e, COMPONENT_SPRITE);
        core.AddComponent(e, COMPONENT_RECTTRANSFORM);
    }
    H(child)->parent = parent;
    Rebuild();
    cSprite* parentSprite = core.GetComponent<cSprite>(parent);
    cSprite* childSprite = core.GetComponent<cSprite>(child);
    cRectTransform* parentRect = core.GetComponent<cRectTransform>(parent);
    cRectTransform* childRect = core.GetComponent<cRectTransform>(child);
    parentSprite->SpriteColor.w = 0.5f;
    // The value is written directly to the field, so the flag has to be raised by hand for Update
    // to pass it on.
    parentSprite->isDirty = true;
    parentRect->Position = Vector3D(3, 4, 1);
    parentRect->isDirty = true;

    system->Update();
    EXPECT_FLOAT_EQ(childSprite->SpriteColor.w, 0.5f);
    // Alpha sits in the top byte of the packed colour: 0.5 * 255 is 127.5, which is cut to 127 and
    // not rounded to 128.
    EXPECT_EQ(childSprite->color >> 24, 127u);
    EXPECT_FALSE(parentSprite->isDirty);
    EXPECT_FALSE(childSprite->isDirty);
    // The translation is in the third column, so x is found in m02 and y in m12.
    EXPECT_FLOAT_EQ(childRect->parentMatrix.m02, 3.0f);
    EXPECT_FLOAT_EQ(childRect->parentMatrix.m12, 4.0f);
    EXPECT_FALSE(parentRect->isDirty);
}

TEST_F(Hierarchy, SavedSiblingOrderIsRestoredOnLoad)
{
    // Saved order of the children: c, a, b (not ascending ids).
    const Entity p = MakeLoaded("P");
    const Entity a = MakeLoaded("A", p);
    const Entity b = MakeLoaded("B", p);
    const Entity c = MakeLoaded("C", p);
    // The saved order is a linked list: the parent names its first child C, C names A, and A names
    // B. B keeps 0, which ends the list.
    H(p)->leftChild = c;
    H(c)->rightSibling = a;
    H(a)->rightSibling = b;
    EXPECT_EQ(Children(0).size(), 4u) << "while loading every entity waits below the root";
    Rebuild();

    EXPECT_EQ(Children(0), (std::vector<Entity>{p}));
    EXPECT_EQ(Children(p), (std::vector<Entity>{c, a, b}));
    // The rebuild writes the links back from the tree, so they must come out in the order in which
    // they were read.
    EXPECT_EQ(H(p)->leftChild, c);
    EXPECT_EQ(H(c)->rightSibling, a);
    EXPECT_EQ(H(a)->rightSibling, b);
    EXPECT_EQ(H(b)->rightSibling, 0u);
    EXPECT_EQ(H(a)->displayName, "A");
    // Depth grows by one per level below the root: P is at 1 and its children are at 2.
    EXPECT_EQ(system->FindNode(a)->depth, 2);
}

TEST_F(Hierarchy, DescendantsAndRemoval)
{
    const Entity p = Make("P");
    const Entity a = Make("A");
    const Entity a1 = Make("A1");
    const Entity b = Make("B");
    H(a)->parent = p;
    H(a1)->parent = a;
    H(b)->parent = p;
    Rebuild();

    // The set starts with an unrelated id to show that the call replaces the contents and does not
    // add to them.
    std::set<Entity> out = {99};
    system->GetDescendants(p, out);
    EXPECT_EQ(out, (std::set<Entity>{a, a1, b}));
    // The last argument limits the result to direct children, which drops a1 because it is one
    // level further down.
    system->GetDescendants(p, out, true);
    EXPECT_EQ(out, (std::set<Entity>{a, b}));
    system->GetDescendants(b, out);
    EXPECT_TRUE(out.empty());
    core.GetChildEntities(a, out);
    EXPECT_EQ(out, (std::set<Entity>{a1}));

    // Removing a leaves its child out of this and later rebuilds.
    ASSERT_TRUE(core.DestroyEntity(a, false));
    EXPECT_EQ(system->FindNode(a1), nullptr);
    EXPECT_EQ(Children(p), (std::vector<Entity>{b}));
    Rebuild();
    EXPECT_EQ(system->FindNode(a1), nullptr);
    core.AddComponent(a1, COMPONENT_SPRITE); // a signature change does not bring it back
    EXPECT_EQ(system->FindNode(a1), nullptr);
    // The walk has to work on the tree as the removal left it; the same holds for the Update at
    // the end of the test.
    system->Update();

    // A hierarchy component removed on its own: the rebuild never follows its freed node.
    const Entity c = Make("C");
    H(c)->parent = b;
    Rebuild();
    // The entity b survives without its hierarchy component. It has no node then, so c, which
    // names it as parent, drops out too and P is left without children.
    core.RemoveComponent(b, COMPONENT_HEIRACHY);
    EXPECT_EQ(system->FindNode(c), nullptr);
    EXPECT_EQ(Children(p), (std::vector<Entity>{}));
    system->Update();
}

TEST(HierarchyCorruptLinks, GiveADiagnosticAndEnd)
{
    struct Case
    {
        const char* name;
        // Makes the entities with their saved links; returns the entities expected out of the tree.
        std::function<std::vector<Entity>(Scene&)> build;
        // Text that has to occur in the output, or null where the case demands no message.
        const char* diagnostic;
    };
    const std::vector<Case> cases = {
        {"own parent",
         [](Scene& t) {
             // An entity that is its own parent can never be reached from the root, so it is
             // expected outside the tree.
             const Entity x = t.MakeLoaded("X");
             t.H(x)->parent = x;
             return std::vector<Entity>{x};
         },
         "loop"},
        {"parents naming each other",
         [](Scene& t) {
             // X and Y form a ring that nothing connects to the root. Below has a valid link of
             // its own, but it hangs from the ring and is lost with it.
             const Entity x = t.MakeLoaded("X");
             const Entity y = t.MakeLoaded("Y", x);
             const Entity below = t.MakeLoaded("Below", y);
             t.H(x)->parent = y;
             return std::vector<Entity>{x, y, below};
         },
         "loop"},
        {"first child names an ancestor",
         [](Scene& t) {
             // The parent links are sound here and only the order link is wrong, so all three
             // entities must stay in the tree. Following the link would place P below its own
             // child.
             const Entity p = t.MakeLoaded("P");
             const Entity c = t.MakeLoaded("C", p);
             t.MakeLoaded("D", c);
             t.H(c)->leftChild = p;
             return std::vector<Entity>{};
         },
         "below itself"},
        {"next sibling names an ancestor",
         [](Scene& t) {
             // The same contradiction through the sibling link: P would become a child of itself,
             // next to C. The parent links still place all three.
             const Entity p = t.MakeLoaded("P");
             const Entity c = t.MakeLoaded("C", p);
             t.MakeLoaded("C2", p);
             t.H(c)->rightSibling = p;
             return std::vector<Entity>{};
         },
         "below itself"},
        {"next sibling names itself",
         [](Scene& t) {
             // Following this link would repeat A forever and never get to B, although both are
             // valid top-level entities.
             const Entity a = t.MakeLoaded("A");
             t.MakeLoaded("B");
             t.H(a)->rightSibling = a;
             return std::vector<Entity>{};
         },
         "below itself"},
        {"siblings naming each other",
         [](Scene& t) {
             // The two links form a ring among top-level entities. C is in neither link and must
             // still be reached.
             const Entity a = t.MakeLoaded("A");
             const Entity b = t.MakeLoaded("B");
             t.MakeLoaded("C");
             t.H(a)->rightSibling = b;
             t.H(b)->rightSibling = a;
             return std::vector<Entity>{};
         },
         "contradict"},
        {"first child taken from another parent",
         [](Scene& t) {
             // Both parents claim B as first child, while the parent link of B names Q. All four
             // entities must appear exactly once, so B may not be listed under both and A may not
             // be lost.
             const Entity p = t.MakeLoaded("P");
             const Entity q = t.MakeLoaded("Q");
             t.MakeLoaded("A", p);
             const Entity b = t.MakeLoaded("B", q);
             t.H(p)->leftChild = b;
             t.H(q)->leftChild = b;
             return std::vector<Entity>{};
         },
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new world for each case, so broken links and entity counts do not carry over to the
        // next one.
        Scene scene;
        const std::vector<Entity> outside = c.build(scene);
        testing::internal::CaptureStdout();
        scene.Rebuild();
        scene.system->Update();
        scene.Rebuild(); // a second rebuild over the links the first one wrote
        const std::string printed = testing::internal::GetCapturedStdout();

        if (c.diagnostic != nullptr)
        {
            EXPECT_NE(printed.find(c.diagnostic), std::string::npos) << printed;
        }
        for (Entity e : outside)
            EXPECT_EQ(scene.system->FindNode(e), nullptr) << "entity " << e;
        // In the case of parents naming each other, three live and three are outside, so zero
        // nodes are expected. In the first-child case none is outside, so all three are.
        const std::size_t living = scene.core.GetLivingEntities().size();
        EXPECT_EQ(scene.CountNodes(), living - outside.size()) << "every other entity is in an acyclic tree";
    }
}

TEST_F(Hierarchy, EditorReparentKeepsTheWorldPlaceAndRewritesTheLinks)
{
    const Entity a = Make("A", Vector3D(2, 3, 1));
    const Entity b = Make("B", Vector3D(5, 5, 1));
    const Entity c = Make("C", Vector3D(0, 0, 1));
    // The event takes the parent first and the child second, the reverse of this lambda. Publish
    // returns whether the move was made, which the tests rely on.
    auto move = [&](Entity child, Entity parent) {
        return h.globalBus.Publish(new Editor_UI::OnModifyParentChildRelations{parent, child, false});
    };

    // The local position becomes the world place relative to the new parent: (2, 3) - (5, 5) =
    // (-3, -2).
    ASSERT_TRUE(move(a, b));
    EXPECT_EQ(Children(b), (std::vector<Entity>{a}));
    ExpectNear(T(a)->globalPosition, Vector3D(2, 3, 1));
    ExpectNear(T(a)->localPosition, Vector3D(-3, -2, 1));
    EXPECT_EQ(H(a)->parent, b);
    EXPECT_EQ(H(b)->leftChild, a);
    EXPECT_EQ(H(b)->rightSibling, c) << "the old neighbour's links follow the tree";

    // A child that is moved in goes to the end of the list. B is then alone at the top level, so
    // its sibling link drops to 0.
    ASSERT_TRUE(move(c, b));
    EXPECT_EQ(Children(b), (std::vector<Entity>{a, c}));
    EXPECT_EQ(H(a)->rightSibling, c);
    EXPECT_EQ(H(b)->rightSibling, 0u);

    // Back to the top level: the local values become the world ones.
    ASSERT_TRUE(move(a, 0));
    ExpectNear(T(a)->localPosition, Vector3D(2, 3, 1));
    ExpectNear(T(a)->parentMatrix, T(b)->parentMatrix); // identity
    EXPECT_EQ(H(a)->parent, 0u);
    EXPECT_EQ(H(b)->leftChild, c);
    EXPECT_EQ(Children(0), (std::vector<Entity>{b, a}));
}

TEST_F(Hierarchy, ReparentBelowAScaledOrRotatedParentKeepsThePlaceAndThenFollows)
{
    struct Case
    {
        const char* name;
        float parentRotation;
        Vector3D parentScale;
    };
    // To stay at (4, 1), the child needs the offset (2, -2) undone by the parent's matrix. That
    // gives a local position of (1, -1) for the first case, (-1, -1) for the second and (1, -0.5)
    // for the third.
    const Case cases[] = {
        {"scaled", 0.0f, Vector3D(2, 2, 0)},
        {"scaled and rotated", HALF_PI, Vector3D(2, 2, 0)},
        {"unevenly scaled", 0.0f, Vector3D(2, 4, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The entities of earlier cases stay in the same world; each case works only on the pair
        // it has just made.
        const Entity parent = Make("Parent", Vector3D(2, 3, 1));
        const Entity child = Make("Child", Vector3D(4, 1, 1));
        T(parent)->SetLocalRotation(c.parentRotation);
        T(parent)->SetLocalScale(c.parentScale);
        system->Update();

        ASSERT_TRUE(h.globalBus.Publish(new Editor_UI::OnModifyParentChildRelations{parent, child, false}));
        // An update right after the move must not shift the child, so the new local position and
        // the parent's matrix have to agree.
        system->Update();
        // The tolerance is wider than the default because the position goes through an inverse and
        // back, which adds rounding error.
        ExpectNear(T(child)->globalPosition, Vector3D(4, 1, 1), 1e-4f);

        // The translation of the parent is applied after its scale and rotation, so a step of (1,
        // 0) moves the child by exactly (1, 0) in the world in every case.
        T(parent)->SetLocalPosition(Vector3D(3, 3, 1));
        system->Update();
        ExpectNear(T(child)->globalPosition, Vector3D(5, 1, 1), 1e-4f);
    }
}

TEST_F(Hierarchy, EditorMovesThatCannotBeMadeChangeNothing)
{
    const Entity p = Make("P");
    const Entity child = Make("Child");
    const Entity grandchild = Make("Grandchild");
    // This entity has no matrix to offer, so an entity with a transform cannot be placed relative
    // to it.
    const Entity plain = core.CreateEntity("No transform", false);
    H(child)->parent = p;
    H(grandchild)->parent = child;
    Rebuild();
    auto move = [&](Entity c, Entity parent) {
        return h.globalBus.Publish(new Editor_UI::OnModifyParentChildRelations{parent, c, false});
    };
    // Here too the event order is reversed: first the sibling to stand behind, then the entity
    // that moves.
    auto after = [&](Entity e, Entity sibling) {
        return h.globalBus.Publish(new Editor_UI::OnModifySilbingRelations{sibling, e, false});
    };

    testing::internal::CaptureStdout();
    // P is an ancestor of the grandchild, so this move would close a loop and cut the whole branch
    // off from the root.
    EXPECT_FALSE(move(p, grandchild)) << "onto its own descendant";
    EXPECT_FALSE(move(p, p));
    // Standing next to the grandchild means having Child as parent, which would be the same loop
    // by another route.
    EXPECT_FALSE(after(p, grandchild));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("descendants"), std::string::npos) << printed;
    // This refusal and the two after it fall outside the capture, so only their return value is
    // checked.
    EXPECT_FALSE(move(p, plain)) << "a parent without a transform";
    EXPECT_FALSE(move(999, p)) << "no such entity";
    EXPECT_FALSE(after(p, 999));
    EXPECT_EQ(Children(0), (std::vector<Entity>{p, plain}));
    EXPECT_EQ(Children(p), (std::vector<Entity>{child}));
    EXPECT_EQ(H(p)->parent, 0u);
    // The four nodes are P, Child, Grandchild and the entity without a transform, so no refused
    // move has dropped or doubled one.
    EXPECT_EQ(CountNodes(), 4u);

    // A parent of zero scale has no inverse: the transform stays, the tree and links move.
    const Entity flat = Make("Flat", Vector3D(1, 1, 1));
    T(flat)->SetGlobalScale(Vector3D(0, 0, 0));
    // Writing the field directly makes the scale exactly zero, and the recompute carries it into
    // the matrices, which then cannot be inverted.
    T(flat)->globalScale = Vector3D(0, 0, 0);
    T(flat)->RecomputeMatrices(true, true);
    const Vector3D before = T(child)->localPosition;
    TestSupport::AssertionWatch watch;
    EXPECT_TRUE(move(child, flat));
    // The move has to succeed without tripping an assertion on the way, although no inverse
    // exists.
    EXPECT_EQ(watch.Fired(), 0u);
    // With no local position that could keep the world place, the old local values are left alone
    // and only the parent changes.
    EXPECT_EQ(T(child)->localPosition, before);
    EXPECT_EQ(H(child)->parent, flat);
    EXPECT_EQ(Children(flat), (std::vector<Entity>{child}));
}

TEST_F(Hierarchy, SiblingMoveReordersAndRewritesTheLinks)
{
    const Entity p = Make("P");
    const Entity a = Make("A");
    const Entity b = Make("B");
    const Entity c = Make("C");
    for (Entity e : {a, b, c})
        H(e)->parent = p;
    Rebuild();
    ASSERT_EQ(Children(p), (std::vector<Entity>{a, b, c}));

    // A is taken from the front and put behind C, so A, B, C becomes B, C, A. It was the first
    // child, so the link in P has to change as well as those of the siblings.
    ASSERT_TRUE(h.globalBus.Publish(new Editor_UI::OnModifySilbingRelations{c, a, false}));
    EXPECT_EQ(Children(p), (std::vector<Entity>{b, c, a}));
    EXPECT_EQ(H(p)->leftChild, b);
    EXPECT_EQ(H(c)->rightSibling, a);
    EXPECT_EQ(H(a)->rightSibling, 0u);
    EXPECT_EQ(H(a)->parent, p);

    // The links written by the move survive a rebuild.
    Rebuild();
    EXPECT_EQ(Children(p), (std::vector<Entity>{b, c, a}));
}

TEST_F(Hierarchy, RequestsReachOnlyTheEditorsTargetWorld)
{
    const Entity a = Make("A");
    const Entity b = Make("B");
    // The fixture already has world 0, so the new world gets index 1, which the slot offset and
    // target index below depend on.
    const std::uint64_t second = core.CreateWorld();
    ASSERT_EQ(second, 1u);
    std::shared_ptr<GameHierachySystem> other = h.WorldAt(1).GetSystemManager().GetSystem<GameHierachySystem>();
    {
        // Core calls act on world 1 until this block ends. Entity ids are counted per world, so X
        // and Y get the same ids as A and B, and a request sent to the wrong world would still
        // find valid entities.
        WorldScope scope(1);
        EXPECT_EQ(core.CreateEntity("X", false), a);
        EXPECT_EQ(core.CreateEntity("Y", false), b);
        core.AddComponent(a, COMPONENT_TRANSFORM);
        core.AddComponent(b, COMPONENT_TRANSFORM);
    }
    // The root of each world is published in its own slot.
    EXPECT_EQ(h.Read<std::uint64_t>(Hdl_HIERARCHY, 0), reinterpret_cast<std::uintptr_t>(system->GetRoot()));
    // Each world has one 64-bit slot, so world 1 starts at byte 8.
    EXPECT_EQ(h.Read<std::uint64_t>(Hdl_HIERARCHY, 8), reinterpret_cast<std::uintptr_t>(other->GetRoot()));

    // No target has been written yet, so the request goes to world 0.
    EXPECT_TRUE(h.globalBus.Publish(new Editor_UI::OnModifyParentChildRelations{b, a, false}));
    EXPECT_EQ(Children(b), (std::vector<Entity>{a}));
    EXPECT_EQ(other->FindNode(a)->parentNode, other->GetRoot()) << "world 1 keeps its tree";

    const std::uint64_t target = 1;
    // Selects world 1 as the editor's target. The next request nests the pair the other way round,
    // so a request that reached the wrong world would show in either tree.
    h.hub.WriteData(&target, sizeof target, sizeof target, Hdl_EDITOR_WORLD, 2);
    EXPECT_TRUE(h.globalBus.Publish(new Editor_UI::OnModifyParentChildRelations{a, b, false}));
    EXPECT_EQ(other->FindNode(b)->parentNode, other->FindNode(a));
    EXPECT_EQ(Children(b), (std::vector<Entity>{a})) << "world 0 keeps its tree";

    EXPECT_TRUE(h.globalBus.Publish(new Editor_UI::OnSelectedEntityHeirachy{a}));
    // The selection follows the target as well: the same id exists in both worlds, but only world
    // 1 may fill its list.
    EXPECT_EQ(h.WorldAt(1).GetComponentManager().GetEntityComponentVariants().size(), 3u);
    EXPECT_TRUE(h.WorldAt(0).GetComponentManager().GetEntityComponentVariants().empty());
}

TEST_F(Hierarchy, SiblingOrderSurvivesASceneSavedAndLoadedAgain)
{
    // Children of P in the order C, A, B, made by editor moves, so ids do not give the order.
    const Entity p = Make("P");
    const Entity a = Make("A", Vector3D(1, 0, 1));
    const Entity b = Make("B", Vector3D(2, 0, 1));
    const Entity c = Make("C", Vector3D(3, 0, 1));
    // Each move appends, so the order is A, B, C at first. Putting A behind C gives B, C, A, and
    // putting B behind A gives C, A, B.
    for (Entity e : {a, b, c})
        ASSERT_TRUE(h.globalBus.Publish(new Editor_UI::OnModifyParentChildRelations{p, e, false}));
    ASSERT_TRUE(h.globalBus.Publish(new Editor_UI::OnModifySilbingRelations{c, a, false}));
    ASSERT_TRUE(h.globalBus.Publish(new Editor_UI::OnModifySilbingRelations{a, b, false}));
    ASSERT_EQ(Children(p), (std::vector<Entity>{c, a, b}));

    std::string text;
    {
        // The writer is shared, so the lock covers both filling it and copying its text out. The
        // block ends before the load, which therefore runs without this lock.
        auto lock = Serializer::LockShared();
        core.SerializeScene();
        text = Serializer::GetWriter()->GetString();
    }
    // With the old entities gone, whatever is found afterwards can only come from the text.
    core.DestroyAllEntities();
    core.LoadSceneFromString(text);

    // The loaded entities may have other ids than before, so they are looked up by name.
    const Entity p2 = core.FindEntityByName("P");
    const Entity a2 = core.FindEntityByName("A");
    const Entity b2 = core.FindEntityByName("B");
    const Entity c2 = core.FindEntityByName("C");
    // 0 means that no entity was found. It is checked first because Children(0) would list the
    // root and hide the failure.
    ASSERT_NE(p2, 0u);
    EXPECT_EQ(Children(0), (std::vector<Entity>{p2}));
    EXPECT_EQ(Children(p2), (std::vector<Entity>{c2, a2, b2}));
    system->Update();
    // P is at the origin, so the world position of C equals the local one that was saved.
    ExpectNear(T(c2)->globalPosition, Vector3D(3, 0, 1));
}
