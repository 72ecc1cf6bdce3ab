// The physics step in a headless world: detection rules, culling, pause, the body and collider
// rebuilds, resting contact and the save and reload of both components.

#include "GameSystems/Physics/PhysicsSystem.h"

#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Graphics/Camera.h"
#include "Managers/GameSceneManager/GameScene.h"
#include "Renderer/CameraSystem.h"
#include "Support/HeadlessCore.h"
#include "Support/PhysicsScene.h"
#include "Support/ScopedViewSize.h"
#include "Support/SceneTestAssets.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

using MathLib::Vector3D;
using TestSupport::BodyDesc;
using TestSupport::Desc;

namespace
{
    // Shared fixture for the tests below: ecs supplies a world without a window, scene fills it
    // with bodies and runs the physics step. A test adds entities, changes their components,
    // steps, then reads the components back.
    class PhysicsStep : public ::testing::Test
    {
    protected:
        // Keeps the order of the contact list and which entity comes first in each pair, so a
        // comparison with a literal vector checks both.
        std::vector<std::pair<Entity, Entity>> ContactIds() const
        {
            std::vector<std::pair<Entity, Entity>> ids;
            for (const CollisionContact& c : scene.physics->GetContacts())
                ids.emplace_back(c.entityA, c.entityB);
            return ids;
        }

        // Must stay declared before scene: members are built in declaration order, and scene is
        // built from a world owned by ecs.
        TestSupport::HeadlessCore ecs;
        TestSupport::PhysicsScene scene{ecs.WorldAt(0)};
    };
}

TEST_F(PhysicsStep, ForcesAndDampingActTwicePerStep)
{
    BodyDesc s = Desc(0, 0, BodyType::Dynamic);
    const Entity e = scene.Add(s);
    scene.Body(e).GravityScale = 0.0f;
    scene.Body(e).AddForce(Vector3D(60, 0, 0)); // mass 1: 1 unit/s per velocity step
    scene.Step();
    // The first velocity step gives 0 + 1 = 1, damped to 0.99; the second gives 0.99 + 1 = 1.99,
    // damped to 1.9701. The force therefore has to last through both and be cleared only
    // afterwards.
    EXPECT_FLOAT_EQ(scene.Body(e).Velocity.x, (1.0f * 0.99f + 1.0f) * 0.99f);
    // The move lies between the two velocity steps, so it uses 0.99 and not the final 1.9701: 0.99
    // / 60 = 0.0165.
    EXPECT_FLOAT_EQ(scene.Transform(e).globalPosition.x, 0.99f / 60.0f);
    EXPECT_EQ(scene.Body(e).force, Vector3D()) << "cleared at the end of the step";
    const float v = scene.Body(e).Velocity.x;
    scene.Step();
    EXPECT_FLOAT_EQ(scene.Body(e).Velocity.x, v * 0.99f * 0.99f) << "no force: damping only";

    // A static body loses a given velocity without moving; a kinematic one keeps it.
    const Entity wall = scene.Add(Desc(5, 0, BodyType::Static));
    const Entity lift = scene.Add(Desc(10, 0, BodyType::Kinematic));
    scene.Body(wall).Velocity = Vector3D(3, 0, 0);
    scene.Body(lift).Velocity = Vector3D(0, 6, 0);
    // Cleared by hand so that the check after the step can only see a mark set by the step itself.
    scene.Transform(wall).dirty = false;
    scene.Step();
    EXPECT_EQ(scene.Body(wall).Velocity, Vector3D());
    EXPECT_EQ(scene.Transform(wall).globalPosition, Vector3D(5, 0, 1));
    EXPECT_FALSE(scene.Transform(wall).dirty) << "a body that did not move leaves its transform unmarked";
    EXPECT_EQ(scene.Body(lift).Velocity, Vector3D(0, 6, 0));
    // 6 units/s for one sixtieth of a second is 0.1. The velocity is still exactly 6, so neither
    // gravity nor damping touches a kinematic body.
    EXPECT_FLOAT_EQ(scene.Transform(lift).globalPosition.y, 0.1f);
    EXPECT_TRUE(scene.Transform(lift).dirty);
}

TEST_F(PhysicsStep, RotationRulesFollowTheBody)
{
    BodyDesc fixed = Desc(0, 0, BodyType::Dynamic);
    fixed.rotation = 0.7f;
    const Entity upright = scene.Add(fixed);
    BodyDesc turning = Desc(5, 0, BodyType::Dynamic);
    turning.rotate = RotateType::Rotatable;
    turning.rotation = 0.5f;
    const Entity spinner = scene.Add(turning);
    scene.Body(spinner).AngularVelocity = 1.0f;
    scene.Step();
    EXPECT_EQ(scene.Transform(upright).globalRotation, 0.0f) << "a non-rotatable body is set upright";
    cTransform unturned; // where the body stood before the step, upright
    // The nine elements are compared exactly below, so a trace of the old 0.7 rotation left in the
    // body's own matrix would fail even though the entity transform reads 0.
    unturned.RecomputeMatrices(false, true);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(scene.Body(upright).Transform.localMatrix.m[i], unturned.localMatrix.m[i]) << "the body's matrix too";
    EXPECT_EQ(scene.Collider(upright).colliderShape, ColliderShape::AABB);
    EXPECT_EQ(scene.Collider(spinner).colliderShape, ColliderShape::POLY) << "a rotatable box becomes a polygon";
    EXPECT_GT(scene.Transform(spinner).globalRotation, 0.5f);
    // The collider holds the pose from before the move. One step at a spin of 1 turns the body by
    // roughly 0.017, far more than the 1e-6 tolerance, so a collider built after the move would be
    // caught.
    EXPECT_NEAR(scene.Collider(spinner).rotation, 0.5f, 1e-6f) << "the collider was rebuilt before the move";
}

TEST_F(PhysicsStep, ColliderIsRebuiltAroundTheBody)
{
    const Entity e = scene.Add(Desc(3, 2, BodyType::Static));
    scene.Step();
    const cCollider& c = scene.Collider(e);
    // A unit box reaches 0.5 to each side of (3, 2), which gives 2.5 to 3.5 and 1.5 to 2.5; z is
    // taken from the body.
    EXPECT_EQ(c.AABB.Min, Vector3D(2.5f, 1.5f, 1));
    EXPECT_EQ(c.AABB.Max, Vector3D(3.5f, 2.5f, 1));
    EXPECT_EQ(c.entityID, e);

    const Entity moved = scene.Add(Desc(5, 5, BodyType::Static));
    // Lopsided extents move the collider's centre off the body: around (5, 5) the box spans x 4 to
    // 6 and y 5 to 7, so its centre is (5, 6) and its full size (2, 2).
    scene.Collider(moved).SetMinExtent(Vector3D(-1, 0, 0));
    scene.Collider(moved).SetMaxExtent(Vector3D(1, 2, 0));
    scene.Collider(moved).extentOffset = 2.0f;
    scene.Step();
    const cCollider& m = scene.Collider(moved);
    EXPECT_EQ(m.Position, Vector3D(5, 6, 1));
    EXPECT_EQ(m.Extents, Vector3D(2, 2, 0));
    // The polygon stays the box corners around the centre whatever the offset.
    EXPECT_EQ(m.worldVertices[0], Vector3D(7, 8, 1));
    EXPECT_EQ(m.worldVertices[2], Vector3D(3, 4, 1));
    // Corners run counter-clockwise from the top right. The first edge goes from (7, 8) to (3, 8),
    // which is (-4, 0); its outward normal (e.y, -e.x) is (0, 4), or (0, 1) at unit length.
    EXPECT_EQ(m.faceNormals[0], Vector3D(0, 1, 0));
    EXPECT_EQ(m.faceNormals[1], Vector3D(-1, 0, 0));

    // A one-shot request: the step drops the custom extents, takes half the body's scale instead
    // and clears the flag. Scale (4, 1) gives half extents (2, 0.5), and the centre returns to the
    // body at (5, 5).
    scene.Collider(moved).resetColliderToRigidBody = true;
    scene.Transform(moved).SetGlobalScale(Vector3D(4, 1, 0));
    scene.Step();
    EXPECT_FALSE(m.resetColliderToRigidBody);
    EXPECT_EQ(m.AABB.MaxExtent, Vector3D(2, 0.5f, 0));
    EXPECT_EQ(m.Position, Vector3D(5, 5, 1));

    scene.Collider(moved).colliderShape = ColliderShape::Circle;
    scene.Step();
    EXPECT_FLOAT_EQ(m.radius, 2 * 0.5f) << "the smaller half extent, offset included";
    // The bounding box of a circle is wider than its radius of 1. It uses the half diagonal of the
    // offset box: half extents (2, 0.5) times 2 are (4, 1), and the root of 16 + 1 is about 4.12.
    const float r = std::sqrt(4.0f * 4.0f + 1.0f);
    EXPECT_FLOAT_EQ(m.AABB.Max.x, 5 + r);
}

TEST_F(PhysicsStep, FaceNormalsAreTheNormalisedOutwardEdgesBitForBit)
{
    // Boxes whose edges are exact, rounded, tiny, huge, turned or of zero length: each face
    // normal is the edge's outward normal divided by its length, or zero for a degenerate edge.
    struct Case
    {
        float x, y, w, h, rotation;
    };
    // The position matters as much as the size: near 1e7 neighbouring floats are 1 apart, so a
    // half extent of 0.5 cannot be added exactly. The box of width 0 has two edges of zero length,
    // which must give zero normals instead of a division by zero.
    const Case cases[] = {{0, 0, 1, 1, 0},         {-3.3f, 7.1f, 0.8f, 1, 0},   {1e7f, -1e7f, 1, 1, 0},
                          {0.1f, 0.2f, 1e-6f, 3e-7f, 0}, {5, 5, 0, 2, 0},      {1, 2, 4e17f, 1e-3f, 0},
                          {2, -1, 1, 1, 0.3f},     {0, 0, 2, 1, -0.0f}};
    for (const Case& c : cases)
    {
        BodyDesc d = Desc(c.x, c.y, BodyType::Static, Vector3D(c.w, c.h, 0));
        d.rotation = c.rotation;
        // Negative zero compares equal to 0.0f, so the last case is built as an AABB although its
        // rotation carries a sign bit.
        d.shape = c.rotation == 0.0f ? ColliderShape::AABB : ColliderShape::POLY;
        const cCollider& collider = scene.Collider(scene.Add(d));
        scene.Step();
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            // The modulo closes the outline: the fourth edge runs from corner 3 back to corner 0.
            const Vector3D e = collider.worldVertices[(i + 1) % 4] - collider.worldVertices[i];
            const Vector3D outward(e.y, -e.x, 0.0f);
            const float length = MathLib::Vector3DLength(outward);
            const Vector3D expected = length > FLT_EPSILON ? outward / length : Vector3D();
            // Compares bytes because == treats 0.0 and -0.0 as equal. A vertical edge has e.x = 0,
            // so its normal holds -0.0 in y, and that sign has to match too.
            EXPECT_EQ(std::memcmp(&collider.faceNormals[i], &expected, sizeof(Vector3D)), 0)
                << "box at " << c.x << ", " << c.y << " size " << c.w << " x " << c.h << ", face " << i;
        }
    }
}

// Builds four overlapping pairs far apart from each other, so each shows one combination of body
// types or a trigger, and runs them through both ways of finding pairs. A pair can be flagged,
// entered in the contact maps or sent to the solver, and these three outcomes are checked
// separately.
TEST_F(PhysicsStep, DetectionRecordsTriggersAndImmovablePairsButDoesNotResolveThem)
{
    struct Case
    {
        const char* name;
        bool useTree;
    };
    for (const Case& c : {Case{"tree", true}, Case{"all pairs", false}})
    {
        SCOPED_TRACE(c.name);
        // The second pass puts its bodies at the same coordinates, so survivors of the first would
        // overlap them and add contacts.
        ecs.WorldAt(0).DestroyAllEntities();
        scene.physics->SetUseAABBTree(c.useTree);
        const Entity player = scene.Add(Desc(0, 0, BodyType::Dynamic), "Player");
        BodyDesc zone = Desc(0, 0.5f, BodyType::Static);
        zone.trigger = true;
        const Entity trigger = scene.Add(zone, "Zone");
        const Entity wallA = scene.Add(Desc(20, 0, BodyType::Static), "Wall A");
        scene.Add(Desc(20.5f, 0, BodyType::Static), "Wall B");
        const Entity lift = scene.Add(Desc(40, 0, BodyType::Kinematic), "Lift");
        const Entity post = scene.Add(Desc(40.5f, 0, BodyType::Static), "Post");
        const Entity crate = scene.Add(Desc(60, 0, BodyType::Dynamic), "Crate");
        const Entity carrier = scene.Add(Desc(60.5f, 0, BodyType::Kinematic), "Carrier");
        for (Entity e : {player, crate})
            scene.Body(e).GravityScale = 0.0f;
        scene.Step();

        EXPECT_TRUE(scene.Collider(player).isCollided && scene.Collider(trigger).isCollided);
        // On the all-pairs path a trigger overlap sets isCollided on both sides but leaves no
        // contact map entry, so a lookup by name finds nothing there.
        EXPECT_EQ(scene.Collider(player).IsCollidingWithName("Zone"), c.useTree);
        EXPECT_EQ(scene.Collider(trigger).IsCollidingWithName("Player"), c.useTree);
        EXPECT_FALSE(scene.Collider(player).IsGrounded()) << "never grounded through a trigger";
        // Two static bodies are tested only on the tree path.
        EXPECT_EQ(scene.Collider(wallA).isCollided, c.useTree);
        EXPECT_TRUE(scene.Collider(lift).isCollided);
        // A kinematic and a static body are flagged on both paths, but only the tree path also
        // writes the contact map.
        EXPECT_EQ(scene.Collider(lift).contactMap.count(post), c.useTree ? 1u : 0u);
        // Only the dynamic crate against the kinematic carrier reaches the solver.
        EXPECT_EQ(ContactIds(), (std::vector<std::pair<Entity, Entity>>{{crate, carrier}}));
        // Each map stores the normal pointing towards its owner. The crate at 60 lies left of the
        // carrier at 60.5, so the crate's entry is (-1, 0, 0) and the carrier's the opposite.
        EXPECT_EQ(scene.Collider(crate).contactMap.at(carrier), Vector3D(-1, 0, 0));
        EXPECT_EQ(scene.Collider(carrier).contactMap.at(crate), Vector3D(1, 0, 0));
        // Wall B overlaps this wall by half a unit, yet the wall has not been pushed away.
        EXPECT_EQ(scene.Transform(wallA).globalPosition, Vector3D(20, 0, 1));
    }
}

TEST_F(PhysicsStep, ContactsFollowTheColliderStorageSlots)
{
    World& world = ecs.WorldAt(0);
    const Entity e1 = world.CreateEntity("One", true);
    const Entity e2 = world.CreateEntity("Two", true);
    const Entity e3 = world.CreateEntity("Three", true);
    // Colliders are stored 3, 1, 2.
    for (Entity e : {e3, e1, e2})
    {
        // Consecutive ids place the unit boxes only 0.1 apart, so all three pairs overlap and the
        // order of the list is what the test observes.
        scene.AddTo(e, Desc(0.1f * static_cast<float>(e), 0, BodyType::Dynamic));
        scene.Body(e).GravityScale = 0.0f;
    }
    scene.Step();
    // The first entity of the pairs follows the ids, but the partners of e1 follow the storage: e3
    // was stored before e2, so it comes first.
    EXPECT_EQ(ContactIds(), (std::vector<std::pair<Entity, Entity>>{{e1, e3}, {e1, e2}, {e2, e3}}));

    // The first step pushed the overlapping boxes apart; putting them back gives the second path
    // the same three contacts to order.
    for (Entity e : {e1, e2, e3})
        scene.Transform(e).SetGlobalPosition(Vector3D(0.1f * static_cast<float>(e), 0, 1), true);
    scene.physics->SetUseAABBTree(false);
    scene.Step();
    EXPECT_EQ(ContactIds(), (std::vector<std::pair<Entity, Entity>>{{e1, e2}, {e1, e3}, {e2, e3}}))
        << "all pairs go by id";
}

// A collider replaced by a copy between steps (prefab apply, editor copy) frees the one the
// step saw; removing the other entity of the contact then reaches the copy.
TEST_F(PhysicsStep, ARemovedEntityLeavesTheContactMapsOfCopiedColliders)
{
    World& world = ecs.WorldAt(0);
    const Entity crate = scene.Add(Desc(0, 0, BodyType::Dynamic), "Crate");
    // Centres 0.9 apart with half heights of 0.5 overlap by 0.1, enough for a contact in the first
    // step.
    const Entity floor = scene.Add(Desc(0, -0.9f, BodyType::Static), "Floor");
    scene.Step();
    ASSERT_EQ(scene.Collider(floor).contactMap.count(crate), 1u);
    // Taken by value, because the insert below replaces the stored collider that a reference would
    // point to.
    const cCollider copy = scene.Collider(floor);
    world.InsertComponent(floor, copy, COMPONENT_COLLIDER);
    // The copy carries the contact map along, so it still names the crate and has to be cleaned
    // like the original.
    ASSERT_EQ(scene.Collider(floor).contactMap.count(crate), 1u);
    world.DestroyEntity(crate, false);
    // Checked before the next step: the removal itself must erase the entry, and also drop the
    // crate from the gathered list, rather than wait for detection to rebuild them.
    EXPECT_EQ(scene.Collider(floor).contactMap.count(crate), 0u);
    EXPECT_EQ(scene.physics->GetGatheredEntities(), std::vector<Entity>{floor});
    scene.Step();
    EXPECT_TRUE(scene.Collider(floor).contactMap.empty());
}

TEST_F(PhysicsStep, GroundedOnlyOnSolidContactsFromBelow)
{
    const Entity floor = scene.Add(Desc(0, 0, BodyType::Static, Vector3D(10, 1, 0)), "Floor");
    // The box bottom is at 0.49 and the floor top at 0.5, so they overlap by 0.01 from the start.
    const Entity box = scene.Add(Desc(0, 0.99f, BodyType::Dynamic), "Box");
    const Entity wall = scene.Add(Desc(-3.99f, 1.5f, BodyType::Static), "Wall");
    // Its left side at -3.5 reaches 0.01 into the wall, whose right side is at -3.49. Its bottom
    // at 1.0 is clear of the floor top at 0.5, so the wall is its only contact; without gravity it
    // stays so.
    const Entity leaner = scene.Add(Desc(-3, 1.5f, BodyType::Dynamic), "Leaner");
    scene.Body(leaner).GravityScale = 0.0f;
    scene.Step();
    EXPECT_TRUE(scene.Collider(box).IsGrounded());
    EXPECT_GT(scene.Collider(box).contactMap.at(floor).y, 0.0f);
    EXPECT_LT(scene.Collider(floor).contactMap.at(box).y, 0.0f);
    EXPECT_FALSE(scene.Collider(leaner).IsGrounded()) << "side contacts do not ground";
    EXPECT_TRUE(scene.Collider(leaner).isCollided);
    (void)wall;

    // A removed entity leaves the maps of the gathered colliders at once, and entries of
    // entities without a collider or name are passed over.
    ecs.WorldAt(0).RemoveComponent(floor, COMPONENT_COLLIDER);
    EXPECT_EQ(scene.Collider(box).contactMap.count(floor), 0u);
    // Puts back an upward normal by hand. The floor entity still exists but has no collider, so
    // the entry must not count as ground.
    scene.Collider(box).contactMap[floor] = Vector3D(0, 1, 0);
    EXPECT_FALSE(scene.Collider(box).IsGrounded());
    // No entity was created under this id, so the entry must match no name, not even a default
    // one.
    scene.Collider(box).contactMap[2999] = Vector3D(0, 1, 0);
    EXPECT_FALSE(scene.Collider(box).IsCollidingWithName("Default Entity"));

    // Switching detection off must not freeze old results: the two entries written by hand above
    // are gone after one step.
    scene.physics->SetCollisionDetection(false);
    scene.Step();
    EXPECT_TRUE(scene.Collider(box).contactMap.empty());
    EXPECT_FALSE(scene.Collider(box).IsGrounded());
}

TEST_F(PhysicsStep, CulledBodiesWaitOutsideTheView)
{
    const TestSupport::ScopedViewSize view(1280, 720);
    Camera camera(1280, 720);
    auto cameras = ecs.WorldAt(0).GetSystemManager().GetSystem<CameraSystem>();

    const Entity far = scene.Add(Desc(10, 0, BodyType::Dynamic));
    BodyDesc always = Desc(-10, 0, BodyType::Dynamic);
    always.cullable = false;
    // It stands as far out as the first body, on the other side, so the cullable flag is what
    // keeps it stepping.
    const Entity kept = scene.Add(always);
    const Entity near = scene.Add(Desc(4, 0, BodyType::Dynamic)); // inside 1.5 x half view + half box
    // A moving body proves more than a resting one: while culled it must keep both its place and
    // this velocity.
    scene.Body(far).Velocity = Vector3D(0, -1, 0);

    scene.Step();
    EXPECT_EQ(scene.physics->GetGatheredEntities().size(), 3u) << "no camera: everything steps";
    cameras->SetCurrentCamera(&camera);
    // Copied after the step without a camera, which still moved this body, so the ten culled steps
    // are compared with the state in which it was frozen.
    const Vector3D farAt = scene.Transform(far).globalPosition;
    const Vector3D farVelocity = scene.Body(far).Velocity;
    scene.Step(10);
    EXPECT_EQ(scene.Transform(far).globalPosition, farAt);
    EXPECT_EQ(scene.Body(far).Velocity, farVelocity);
    EXPECT_LT(scene.Transform(kept).globalPosition.y, -0.1f);
    EXPECT_LT(scene.Transform(near).globalPosition.y, -0.1f);
    EXPECT_EQ(scene.physics->GetGatheredEntities(), (std::vector<Entity>{kept, near}));

    // The editor view and a camera without culling keep every body.
    camera.cullingEnabled = false;
    scene.Step();
    EXPECT_EQ(scene.physics->GetGatheredEntities().size(), 3u);
    EXPECT_LT(scene.Body(far).Velocity.y, farVelocity.y) << "it goes on from its old velocity";
    // Culling goes back on first, so that the editor view alone accounts for all three bodies
    // being gathered.
    camera.cullingEnabled = true;
    const std::uint8_t editorView = 1;
    ASSERT_NE(ecs.hub.WriteData(&editorView, 1, 8, Hdl_EDITOR_VIEW, 0), nullptr);
    scene.Step();
    EXPECT_EQ(scene.physics->GetGatheredEntities().size(), 3u);

    // The camera is a local that ends with this test while the system belongs to the fixture, so
    // the pointer is withdrawn before it dangles.
    cameras->SetCurrentCamera(nullptr);
}

TEST_F(PhysicsStep, PausedBodiesFollowTheirTransformsButDoNotFall)
{
    const Entity floor = scene.Add(Desc(0, 0, BodyType::Static, Vector3D(10, 1, 0)));
    const Entity box = scene.Add(Desc(0, 0.99f, BodyType::Dynamic));
    scene.Step();
    // Makes the later check meaningful: the box was grounded, so losing that state shows that
    // paused steps still refresh the contacts.
    ASSERT_TRUE(scene.Collider(box).IsGrounded());
    scene.physics->paused = true;
    // With mass 1 this adds 600 / 60 = 10 units/s per velocity step, enough to outweigh gravity
    // when the pause ends. Paused steps must neither apply nor clear it.
    scene.Body(box).AddForce(Vector3D(0, 600, 0));
    scene.Transform(box).SetGlobalPosition(Vector3D(2, 3, 1), true);
    scene.Step(5);
    EXPECT_EQ(scene.Transform(box).globalPosition, Vector3D(2, 3, 1));
    EXPECT_EQ(scene.Collider(box).Position, Vector3D(2, 3, 1)) << "the collider is rebuilt where the body is";
    EXPECT_FALSE(scene.Collider(box).IsGrounded());
    EXPECT_TRUE(scene.physics->GetContacts().empty());
    scene.physics->paused = false;
    scene.Step();
    EXPECT_GT(scene.Body(box).Velocity.y, 0.0f) << "the force added while paused acts now";
    (void)floor;
}

TEST_F(PhysicsStep, DroppedBoxComesToRestOnTheFloor)
{
    scene.Add(Desc(0, 0, BodyType::Static, Vector3D(10, 1, 0)));
    const Entity box = scene.Add(Desc(0, 2, BodyType::Dynamic));
    int grounded = 0;
    float deepest = 0.0f, highest = 0.0f;
    for (int step = 0; step < 300; ++step)
    {
        scene.Step();
        // The first 120 steps, two seconds, cover the fall and the settling; the remaining 180 are
        // measured.
        if (step < 120)
            continue;
        const float bottom = scene.Transform(box).globalPosition.y - 0.5f;
        // The floor top is at 0.5, so a box bottom at 0.495 counts as 0.005 deep, and one at 0.505
        // as 0.005 too high.
        deepest = std::max(deepest, 0.5f - bottom);
        highest = std::max(highest, bottom - 0.5f);
        grounded += scene.Collider(box).IsGrounded() ? 1 : 0;
    }
    EXPECT_LT(deepest, 0.01f) << "penetration stays under the slop";
    EXPECT_LT(highest, 0.01f) << "it stays on the floor";
    // 180 * 8 / 10 is 144 steps. Some misses are allowed, since a resting box may lose contact for
    // a step.
    EXPECT_GE(grounded, 180 * 8 / 10) << "grounded on most steps";
    EXPECT_NEAR(scene.Transform(box).globalPosition.x, 0.0f, 1e-6f);
}

TEST_F(PhysicsStep, BodiesAndCollidersSurviveSaveAndReload)
{
    TestSupport::SceneTestAssets assets;
    const Entity e = scene.Add(Desc(1.5f, -2.25f, BodyType::Kinematic, Vector3D(2, 3, 0)));
    cRigidBody& b = scene.Body(e);
    b.Velocity = Vector3D(0.5f, -4, 0);
    b.AngularVelocity = 1.25f;
    // The argument order is density, restitution, static friction, dynamic friction, as the checks
    // after the reload show.
    b.SetMaterialData(2.5f, 0.3f, 0.4f, 0.2f);
    b.GravityScale = 0.75f;
    b.RotateType = RotateType::Rotatable;
    b.isCullable = false;
    cCollider& c = scene.Collider(e);
    c.colliderShape = ColliderShape::POLY;
    // Two points more than a box has, so the test notices if only four corners survive the save.
    c.VerticesCount = 6;
    c.vertices[4] = Vector3D(0.75f, 0, 1);
    c.vertices[5] = Vector3D(0, 0.8f, 1);
    c.isTrigger = true;
    c.extentOffset = 1.5f;
    c.rotation = 0.25f;
    scene.physics->paused = true; // nothing moves; the geometry is rebuilt
    scene.Step();
    // Copies and not references: after the reload the components are read from a newly looked-up
    // entity. They are taken after the step so that they hold the rebuilt geometry.
    const cRigidBody body = scene.Body(e);
    const cCollider collider = scene.Collider(e);

    GameScene file(assets.ScenePath("Level1.scene"), "Level1");
    ASSERT_TRUE(file.SaveWorld(true));
    ASSERT_EQ(ecs.WorldAt(0).GetLivingEntities().size(), 1u);
    // The entity is looked up again instead of reusing e, because the reload may give it another
    // id; the check above ensures there is exactly one.
    const Entity reloaded = *ecs.WorldAt(0).GetLivingEntities().begin();
    const cRigidBody& rb = scene.Body(reloaded);
    EXPECT_EQ(rb.Position(), body.Position());
    EXPECT_EQ(rb.Scale(), body.Scale());
    EXPECT_EQ(rb.Rotation(), body.Rotation());
    EXPECT_EQ(rb.Velocity, body.Velocity);
    EXPECT_EQ(rb.AngularVelocity, body.AngularVelocity);
    EXPECT_EQ(rb.materialData.density, 2.5f);
    EXPECT_EQ(rb.materialData.restitution, 0.3f);
    EXPECT_EQ(rb.materialData.frictionStatic, 0.4f);
    EXPECT_EQ(rb.materialData.frictionDynamic, 0.2f);
    EXPECT_EQ(rb.GravityScale, 0.75f);
    EXPECT_EQ(rb.BodyType, BodyType::Kinematic);
    EXPECT_EQ(rb.RotateType, RotateType::Rotatable);
    EXPECT_FALSE(rb.isCullable);
    const cCollider& rc = scene.Collider(reloaded);
    EXPECT_EQ(rc.Position, collider.Position);
    EXPECT_EQ(rc.Extents, collider.Extents);
    EXPECT_EQ(rc.AABB.Min, collider.AABB.Min);
    EXPECT_EQ(rc.AABB.Max, collider.AABB.Max);
    EXPECT_EQ(rc.AABB.MinExtent, collider.AABB.MinExtent);
    EXPECT_EQ(rc.AABB.MaxExtent, collider.AABB.MaxExtent);
    EXPECT_EQ(rc.rotation, collider.rotation);
    EXPECT_EQ(rc.entityID, reloaded) << "the real id, once the entity joins the physics";
    EXPECT_EQ(rc.VerticesCount, 6u);
    EXPECT_EQ(rc.vertices, collider.vertices);
    EXPECT_EQ(rc.colliderShape, ColliderShape::POLY);
    EXPECT_TRUE(rc.isTrigger);
    EXPECT_EQ(rc.isCollided, collider.isCollided);
    EXPECT_EQ(rc.extentOffset, 1.5f);
}
