// Bad collider and body data: a diagnostic, the program goes on, and no NaN or out-of-bounds
// access follows.

#include "GameSystems/Physics/PhysicsSystem.h"

#include "GameComponents/Graphics/cSprite.h"
#include "Serialization/Serializer.h"
#include "Support/AssertionWatch.h"
#include "Support/HeadlessCore.h"
#include "Support/OutputLines.h"
#include "Support/PhysicsScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using MathLib::Vector3D;
using TestSupport::BodyDesc;
using TestSupport::Desc;

namespace
{
    // Spoils shapes, sizes, masses and numbers, then steps a headless world, or reads a collider
    // from broken JSON, and checks what was reported and what the data became. The fixture owns
    // the core and a scene on its world 0. A test adds bodies, changes their components and then
    // steps, since stepping is what finds the bad values. StepQuietly returns the printed text to
    // search for the diagnostic, and ExpectAllFinite passes the resulting state through Finite,
    // which rejects a vector if one component is NaN or infinite.
    bool Finite(const Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    class PhysicsBadInput : public ::testing::Test
    {
    protected:
        // Steps with standard output captured; returns what was written.
        std::string StepQuietly(int steps)
        {
            // GoogleTest allows one capture of standard output at a time, so each start needs its
            // matching read before the next one.
            testing::internal::CaptureStdout();
            scene.Step(steps);
            return testing::internal::GetCapturedStdout();
        }

        void ExpectAllFinite()
        {
            // Expects each living entity to have a transform, a body and a collider, as those
            // added through the scene do.
            for (Entity e : ecs.WorldAt(0).GetLivingEntities())
            {
                const cCollider& c = scene.Collider(e);
                EXPECT_TRUE(Finite(scene.Transform(e).globalPosition)) << e;
                EXPECT_TRUE(Finite(scene.Body(e).Velocity)) << e;
                EXPECT_TRUE(Finite(c.Position) && Finite(c.AABB.Min) && Finite(c.AABB.Max)) << e;
                // Runs to UsedVertexCount and not to the raw VerticesCount, which data can set to
                // anything.
                for (std::uint32_t i = 0; i < c.UsedVertexCount(); ++i)
                    EXPECT_TRUE(Finite(c.worldVertices[i]) && Finite(c.faceNormals[i])) << e << " vertex " << i;
            }
            for (const CollisionContact& contact : scene.physics->GetContacts())
                for (const ContactPoint& p : contact.points)
                    EXPECT_TRUE(Finite(p.normal) && std::isfinite(p.penetration) && std::isfinite(p.normalImpulse));
        }

        // Declared before the scene, which refers to its world: members are destroyed in reverse
        // order, so the scene goes first.
        TestSupport::HeadlessCore ecs;
        TestSupport::PhysicsScene scene{ecs.WorldAt(0)};
    };
}

TEST(ColliderJson, OverlongVertexListsAndWrongTypesAreCutOrIgnored)
{
    // Held for the whole test, because the document that is filled and read here is shared.
    auto lock = Serializer::LockShared();
    Serializer::ResetDocument();
    std::string vertices;
    // Builds ten points [i, 0.5, 1], two more than a collider holds. The fourth has y 1e300, a
    // valid JSON number that does not fit in a float.
    for (int i = 0; i < 10; ++i)
        vertices += (i ? "," : "") + std::string("[") + std::to_string(i) + (i == 3 ? ",1e300,1]" : ",0.5,1]");
    // The other fields each have a wrong type or range: a string for the shape and the offset, a
    // number for the flag, a negative entity id.
    const std::string text = R"({"c":{"Vertices Count":10,"Vertices":[)" + vertices +
                             R"(],"Collider Shape":"big","isTrigger":1,"Entity ID":-3,"Extent Offset":"2"}})";
    ASSERT_TRUE(Serializer::ParseJson(*Serializer::GetDocument(), text));
    cCollider c;
    testing::internal::CaptureStdout();
    Deserialize<cCollider>(c, "/c");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.VerticesCount, 8u);
    // The list is cut at its end and not dropped: the last slot holds the eighth point, i = 7.
    EXPECT_EQ(c.vertices[7], Vector3D(7, 0.5f, 1));
    EXPECT_EQ(c.vertices[3].y, std::numeric_limits<float>::max()) << "saturated, not converted out of range";
    // The count and the list are separate keys, so each has its own limit and its own message.
    EXPECT_NE(out.find("[Collider]: \"Vertices Count\" 10 is above 8"), std::string::npos) << out;
    EXPECT_NE(out.find("[Collider]: \"Vertices\" holds 10 points"), std::string::npos) << out;
    // From here on, a value that cannot be used leaves the field at its default.
    EXPECT_EQ(c.colliderShape, ColliderShape::AABB);
    EXPECT_FALSE(c.isTrigger);
    EXPECT_EQ(c.entityID, 0u);
    EXPECT_EQ(c.extentOffset, 1.0f);
}

TEST_F(PhysicsBadInput, ShapeValuesOutsideTheEnumerationAreNeverTested)
{
    const Entity floor = scene.Add(Desc(0, 0, BodyType::Static, Vector3D(10, 1, 0)));
    std::vector<Entity> odd;
    // The value is also the x position, which keeps the bodies apart. At y 0.9 a unit box reaches
    // 0.1 into the floor's top at 0.5, so those at 4 and -1 would collide if they had a valid
    // shape.
    for (int value : {4, 9, -1})
    {
        odd.push_back(scene.Add(Desc(static_cast<float>(value), 0.9f, BodyType::Dynamic)));
        scene.Collider(odd.back()).colliderShape = static_cast<ColliderShape>(value);
    }
    const std::string out = StepQuietly(30);
    for (Entity e : odd)
    {
        EXPECT_FALSE(scene.Collider(e).isCollided) << e;
        EXPECT_NE(out.find("[Collider]: entity " + std::to_string(e) + ": collider shape"), std::string::npos) << out;
    }
    EXPECT_FALSE(scene.Collider(floor).isCollided);
    // The body with -1 was added last, so its line ends the reports of the first step. A further
    // "collider shape" after it would mean that a later one of the 30 steps reported again.
    EXPECT_EQ(out.find("collider shape", out.find("collider shape " + std::to_string(-1)) + 1), std::string::npos)
        << "one line per collider";
    ExpectAllFinite();
}

TEST_F(PhysicsBadInput, ZeroSizeCollidersGetZeroNormalsAndNoNaN)
{
    scene.Add(Desc(0, 0, BodyType::Static, Vector3D(10, 1, 0)));
    std::vector<Entity> flat;
    for (ColliderShape shape : {ColliderShape::AABB, ColliderShape::POLY, ColliderShape::Circle})
    {
        // y 0.5 is the height of the floor's top, so the flat colliders lie right on it and the
        // contact code has to deal with them.
        flat.push_back(scene.Add(Desc(static_cast<float>(flat.size()), 0.5f, BodyType::Dynamic)));
        cCollider& c = scene.Collider(flat.back());
        c.colliderShape = shape;
        c.SetMinExtent(Vector3D(-0.5f, 0, 0));
        // A box without height has two side edges of length zero, while its top and bottom edges
        // are still 1 long.
        c.SetMaxExtent(Vector3D(0.5f, 0, 0)); // no height
    }
    const Entity point = scene.Add(Desc(4, 0.5f, BodyType::Dynamic));
    // With both extents at zero all corners coincide and every edge has zero length.
    scene.Collider(point).SetMinExtent(Vector3D());
    scene.Collider(point).SetMaxExtent(Vector3D());
    const std::string out = StepQuietly(60);
    EXPECT_NE(out.find("[Collider]: entity " + std::to_string(point) + ": a polygon edge has zero length"),
              std::string::npos)
        << out;
    // An edge of zero length has no direction, and dividing by its length would give NaN; the
    // normal stays zero instead.
    EXPECT_EQ(scene.Collider(point).faceNormals[0], Vector3D());
    ExpectAllFinite();
}

TEST_F(PhysicsBadInput, DynamicBodyWithoutPositiveMassIsReportedOnceAndStaysPut)
{
    const Entity floor = scene.Add(Desc(0, 0, BodyType::Static, Vector3D(10, 1, 0)));
    const Entity weightless = scene.Add(Desc(-2, 0.9f, BodyType::Dynamic));
    // Mass comes from density times area, so a density of 0 gives a mass of 0.
    scene.Body(weightless).materialData.density = 0.0f;
    // The negative width makes the area, and with it the mass, negative even though the density is
    // fine.
    const Entity inverted = scene.Add(Desc(2, 0.9f, BodyType::Dynamic, Vector3D(-1, 1, 0)));
    const Entity faller = scene.Add(Desc(-2, 1.85f, BodyType::Dynamic)); // lands on the weightless one
    TestSupport::AssertionWatch watch;
    scene.Step(60);
    // The bad data stay in place for all 60 steps, so a report on every step would give 120
    // instead of 2.
    EXPECT_EQ(watch.Fired(), 2u) << "once per body";
    EXPECT_NE(watch.LastCondition().find("Input density must be positive for dynamic objects!"), std::string::npos);
    for (Entity e : {weightless, inverted})
    {
        // A zero inverse mass makes the solver treat the body as immovable, which is also why the
        // faller can rest on it.
        EXPECT_EQ(scene.Body(e).massData.invMass, 0.0f);
        EXPECT_NEAR(scene.Transform(e).globalPosition.y, 0.9f, 1e-6f) << "immovable: not pushed, does not fall";
    }
    EXPECT_GT(scene.Transform(faller).globalPosition.y, 1.8f) << "the other body rests on it";
    ExpectAllFinite();

    // Mended data give a normal body again.
    scene.Body(weightless).materialData.density = 1.0f;
    scene.Step();
    // The step works the mass out again: density 1 x 1 x 1 = 1, so the inverse is 1 and the body
    // can move.
    EXPECT_EQ(scene.Body(weightless).massData.invMass, 1.0f);
    (void)floor;
}

// Values a scene reader saturates to the float range (1e300 becomes FLT_MAX): the body that holds
// them is reported once and held; the bodies it touches stay finite and come to rest.
TEST(PhysicsSaturatedInput, ABodyOutOfRangeIsHeldAndTheBodiesItTouchesComeToRest)
{
    constexpr float BIG = std::numeric_limits<float>::max();
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing; BIG is
        // constexpr and can be read without a capture.
        void (*spoil)(cRigidBody&);
    };
    const Case cases[] = {
        {"velocity", [](cRigidBody& b) { b.Velocity = Vector3D(BIG, -BIG, 0); }},
        {"density", [](cRigidBody& b) { b.materialData.density = BIG; }},
        {"gravity scale", [](cRigidBody& b) { b.GravityScale = BIG; }},
        {"restitution", [](cRigidBody& b) { b.materialData.restitution = BIG; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new core for each case, so that bodies and one-time reports from the case before do
        // not carry over.
        TestSupport::HeadlessCore ecs;
        TestSupport::PhysicsScene scene{ecs.WorldAt(0)};
        const Entity floor = scene.Add(Desc(0, 0, BodyType::Static, Vector3D(10, 1, 0)), "Floor");
        // Unit boxes 0.95 apart overlap by 0.05, and each reaches 0.05 into the floor, so the bad
        // body touches all three others from the first step.
        const Entity bad = scene.Add(Desc(0, 0.95f, BodyType::Dynamic), "Bad");
        const Entity left = scene.Add(Desc(-0.95f, 0.95f, BodyType::Dynamic), "Left");
        const Entity right = scene.Add(Desc(0.95f, 0.95f, BodyType::Dynamic), "Right");
        // FLT_MAX is itself finite; it is the arithmetic on it that can overflow to infinity, so
        // the harm would only show while stepping.
        c.spoil(scene.Body(bad));

        testing::internal::CaptureStdout();
        // 540 steps to settle, then 60 more to measure. The capture spans both, so the single line
        // counted below covers all 600 steps.
        scene.Step(540);
        std::vector<Vector3D> before;
        for (Entity e : {floor, left, right})
            before.push_back(scene.Transform(e).globalPosition);
        scene.Step(60);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(TestSupport::CountLines(out), 1) << out;
        EXPECT_NE(out.find("[PhysicsSystem]: Entity " + std::to_string(bad) + " (\"Bad\"): its velocity, position or "
                           "mass data are not finite"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("zero length"), std::string::npos) << "no edge is of zero length";
        int i = 0;
        for (Entity e : {floor, left, right})
        {
            SCOPED_TRACE(e);
            const Vector3D& at = scene.Transform(e).globalPosition;
            EXPECT_TRUE(Finite(at) && Finite(scene.Body(e).Velocity));
            // The index into the earlier positions runs along with the loop, so both loops must
            // list the entities in the same order.
            EXPECT_LT(MathLib::Vector3DLength(at - before[i++]), 1e-3f) << "at rest over the last second";
            EXPECT_GT(at.y, e == floor ? -0.01f : 0.9f) << "on the floor";
        }
        EXPECT_TRUE(Finite(scene.Transform(bad).globalPosition));
        EXPECT_TRUE(Finite(scene.Body(bad).Velocity));
    }
}

TEST_F(PhysicsBadInput, SpriteResetWithoutASpriteKeepsTheSize)
{
    const Entity bare = scene.Add(Desc(0, 0, BodyType::Static));
    scene.Collider(bare).resetColliderToSprite = true;
    const std::string out = StepQuietly(1);
    EXPECT_NE(out.find("[Collider]: entity " + std::to_string(bare) + " has no sprite"), std::string::npos) << out;
    // The request is cleared although it could not be met; left set, it would be tried again on
    // the next step.
    EXPECT_FALSE(scene.Collider(bare).resetColliderToSprite);
    EXPECT_EQ(scene.Collider(bare).AABB.MaxExtent, Vector3D(0.5f, 0.5f, 0));

    const Entity drawn = scene.Add(Desc(5, 0, BodyType::Static));
    auto sprite = std::make_unique<cSprite>();
    sprite->Dimension = MathLib::Vector2D(1024, 256);
    sprite->MaxUV = MathLib::Vector2D(0.5f, 1);
    // Ownership of the sprite passes to the world here, so the local pointer must not be used
    // afterwards.
    ecs.WorldAt(0).AddComponent<cSprite>(drawn, std::move(sprite));
    scene.Collider(drawn).resetColliderToSprite = true;
    scene.Step();
    // 256 pixels make one unit: 1024 x 0.5 = 512 px is 2 units wide and 256 px is 1 unit high,
    // which gives half sizes of 1 and 0.5.
    EXPECT_EQ(scene.Collider(drawn).AABB.MaxExtent, Vector3D(1, 0.5f, 0)) << "1024 px x half the texture: 2 units";
    EXPECT_EQ(scene.Collider(drawn).AABB.MinExtent, Vector3D(-1, -0.5f, 0));
    ExpectAllFinite();
}
