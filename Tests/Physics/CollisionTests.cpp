// The shape-pair tests and the impulse solver with its positional correction.

#include "GameSystems/Physics/Collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using MathLib::Vector3D;

namespace
{
    // Checks the pair tests and the solver by direct calls, without a world or a physics system.
    // Shape builds colliders that CollideShapes sends through the function table from
    // Collision::Tests(), and the ShapeCase rows give the expected contacts. The solver tests
    // write a contact by hand with FloorContact and pass it, with two bodies in the same order, to
    // ResolveContact and then to CorrectPositions. A contact keeps its accumulated impulses
    // between calls, so a second pass on it continues from the first, while a fresh one starts at
    // zero.
    constexpr float DT = 1.0f / 60.0f;
    // One-letter aliases keep each row of the shape table on a single line.
    const ColliderShape C = ColliderShape::Circle;
    const ColliderShape A = ColliderShape::AABB;
    const ColliderShape P = ColliderShape::POLY;

    // A collider rebuilt around a non-rotating body at (x, y) with half size (hx, hy).
    cCollider Shape(ColliderShape shape, float x, float y, float hx, float hy, Entity id)
    {
        cRigidBody body;
        // z is 1 for the bodies built here; the table test compares only x and y, so its rows can
        // leave z at 0.
        body.Position() = Vector3D(x, y, 1.0f);
        cCollider c;
        c.entityID = id;
        c.colliderShape = shape;
        c.SetMaxExtent(Vector3D(hx, hy, 0.0f));
        c.SetMinExtent(Vector3D(-hx, -hy, 0.0f));
        // Comes last, so that the world-space data is derived from the body position and the
        // extents set above.
        c.UpdateFromBody(body);
        return c;
    }

    // One row: two shapes, each with centre and half size, then the contact they should give. Rows
    // are filled by position, so a new field in the middle would shift the values of every row.
    struct ShapeCase
    {
        const char* name;
        ColliderShape shapeA;
        float ax, ay, ahx, ahy;
        ColliderShape shapeB;
        float bx, by, bhx, bhy;
        // When false, the test returns before it reads the fields below, and the rows leave them
        // at zero.
        bool hit;
        std::uint32_t points;
        // Points from the collider recorded as entityA towards the other one. A circle at y 0.9
        // above a box at 0 gives (0, -1), whichever of the two was passed first.
        Vector3D normal;
        float penetration;
        // Becomes 2 where the circle was passed second, because circle contacts are recorded from
        // the circle's side.
        Entity entityA; // first collider is entity 1, second entity 2
        Vector3D position; // of point 0
    };
    // GoogleTest finds this by argument-dependent lookup, so a failing row is printed by its name
    // and not as raw bytes.
    void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

    class ShapePairs : public ::testing::TestWithParam<ShapeCase>
    {
    };
}

// Calls CollideShapes instead of one pair test, so a row also proves that the table picks the
// right function for that order of shapes.
TEST_P(ShapePairs, TableTestGivesTheContact)
{
    const ShapeCase& c = GetParam();
    const cCollider a = Shape(c.shapeA, c.ax, c.ay, c.ahx, c.ahy, 1);
    const cCollider b = Shape(c.shapeB, c.bx, c.by, c.bhx, c.bhy, 2);
    CollisionContact contact;
    // Gives the contact a known start, so that leftover memory cannot pass for a result.
    contact.Clear();
    const bool hit = Collision::CollideShapes(Collision::Tests(), a, b, contact);
    // Stops here on a wrong answer, since the contact fields mean nothing when a hit was expected
    // and none came.
    ASSERT_EQ(hit, c.hit);
    if (!hit)
        return;
    EXPECT_EQ(contact.pointCount, c.points);
    EXPECT_EQ(contact.entityA, c.entityA);
    // The ids are 1 and 2, so the second entity must be whichever one the first is not.
    EXPECT_EQ(contact.entityB, c.entityA == 1 ? 2u : 1u);
    EXPECT_NEAR(contact.points[0].normal.x, c.normal.x, 1e-5f);
    EXPECT_NEAR(contact.points[0].normal.y, c.normal.y, 1e-5f);
    EXPECT_NEAR(contact.points[0].penetration, c.penetration, 1e-5f);
    EXPECT_NEAR(contact.points[0].position.x, c.position.x, 1e-5f);
    EXPECT_NEAR(contact.points[0].position.y, c.position.y, 1e-5f);
    EXPECT_EQ(contact.points[1].penetration, 0.0f) << "only the first point carries the depth";
}

// Depth for two circles is the radii minus the distance: 0.5 + 0.5 - 0.8 = 0.2. A centre inside an
// AABB adds the way to the nearest face: at x 0.3 that is 0.2, plus radius 0.1 gives 0.3. Against
// an AABB the point lies on the box's face (y 0.5), against a polygon on the circle's rim (0.9 -
// 0.5 = 0.4). Touching AABBs collide, but a pair of polygon and AABB follows the polygon rule and
// does not. Row names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    NineShapePairs, ShapePairs,
    ::testing::Values(
        ShapeCase{"CircleCircleOverlap", C, 0, 0, .5f, .5f, C, .8f, 0, .5f, .5f, true, 1, {1, 0, 0}, .2f, 1, {.5f, 0, 0}},
        ShapeCase{"CircleCircleTouchingCollide", C, 0, 0, .5f, .5f, C, 1, 0, .5f, .5f, true, 1, {1, 0, 0}, 0, 1, {.5f, 0, 0}},
        ShapeCase{"CircleCircleApart", C, 0, 0, .5f, .5f, C, 1.01f, 0, .5f, .5f, false, 0, {}, 0, 0, {}},
        ShapeCase{"CircleCircleConcentric", C, 2, 3, .5f, .5f, C, 2, 3, .3f, .3f, true, 1, {1, 0, 0}, .5f, 1, {2, 3, 0}},
        // Radius is the smaller half extent.
        ShapeCase{"CircleRadiusIsSmallerExtent", C, 0, 0, .5f, .2f, C, .6f, 0, .5f, .5f, true, 1, {1, 0, 0}, .1f, 1, {.2f, 0, 0}},
        ShapeCase{"CircleAABBCentreOutside", C, 0, .9f, .5f, .5f, A, 0, 0, .5f, .5f, true, 1, {0, -1, 0}, .1f, 1, {0, .5f, 0}},
        ShapeCase{"CircleAABBCentreInsideNearestFace", C, .3f, .1f, .1f, .1f, A, 0, 0, .5f, .5f, true, 1, {-1, 0, 0}, .3f, 1, {.5f, .1f, 0}},
        // Equal overlaps on both axes push out along y.
        ShapeCase{"CircleAABBInsideTieTakesY", C, .25f, .25f, .1f, .1f, A, 0, 0, .5f, .5f, true, 1, {0, -1, 0}, .35f, 1, {.25f, .5f, 0}},
        ShapeCase{"AABBCircleRecordIsTheCircles", A, 0, 0, .5f, .5f, C, 0, .9f, .5f, .5f, true, 1, {0, -1, 0}, .1f, 2, {0, .5f, 0}},
        ShapeCase{"CirclePolygonFacingEdge", C, 0, .9f, .5f, .5f, P, 0, 0, .5f, .5f, true, 1, {0, -1, 0}, .1f, 1, {0, .4f, 0}},
        ShapeCase{"CirclePolygonCorner", C, .8f, .8f, .5f, .5f, P, 0, 0, .5f, .5f, true, 1, {-0.70710677f, -0.70710677f, 0}, .2f, 1, {.5f, .5f, 0}},
        ShapeCase{"CirclePolygonCentreInside", C, 0, .1f, .2f, .2f, P, 0, 0, .5f, .5f, true, 1, {0, -1, 0}, .2f, 1, {0, -.1f, 0}},
        ShapeCase{"CirclePolygonApart", C, 0, 1.1f, .5f, .5f, P, 0, 0, .5f, .5f, false, 0, {}, 0, 0, {}},
        ShapeCase{"PolygonCircleRecordIsTheCircles", P, 0, 0, .5f, .5f, C, 0, .9f, .5f, .5f, true, 1, {0, -1, 0}, .1f, 2, {0, .4f, 0}},
        ShapeCase{"AABBAABBTouchingCollideAlongX", A, 0, 0, .5f, .5f, A, 1, .2f, .5f, .5f, true, 1, {1, 0, 0}, 0, 1, {.5f, 0, 0}},
        ShapeCase{"AABBAABBTouchingTopToBottom", A, 0, 0, .5f, .5f, A, .2f, 1, .5f, .5f, true, 1, {0, 1, 0}, 0, 1, {0, .5f, 0}},
        ShapeCase{"AABBAABBTieTakesY", A, 0, 0, .5f, .5f, A, -.6f, -.6f, .5f, .5f, true, 1, {0, -1, 0}, .4f, 1, {0, -.5f, 0}},
        ShapeCase{"AABBAABBApart", A, 0, 0, .5f, .5f, A, 1.01f, 0, .5f, .5f, false, 0, {}, 0, 0, {}},
        // Equal depths: the 0.95/0.01 bias makes the second polygon the reference, so the
        // points are the first one's top corners.
        ShapeCase{"PolygonsOverlapBiasFlipsReference", P, 0, 0, .5f, .5f, P, 0, .9f, .5f, .5f, true, 2, {0, 1, 0}, .1f, 1, {.5f, .5f, 0}},
        ShapeCase{"PolygonsTouchingDoNotCollide", P, 0, 0, .5f, .5f, P, 1, 0, .5f, .5f, false, 0, {}, 0, 0, {}},
        ShapeCase{"AABBPolygonOverlap", A, 0, 0, .5f, .5f, P, 0, .9f, .5f, .5f, true, 2, {0, 1, 0}, .1f, 1, {.5f, .5f, 0}},
        ShapeCase{"PolygonAABBTouchingDoNotCollide", P, 0, 0, .5f, .5f, A, 0, 1, .5f, .5f, false, 0, {}, 0, 0, {}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(ShapeTable, NoneAndOutOfRangeShapesAreNeverTested)
{
    const cCollider box = Shape(A, 0, 0, .5f, .5f, 1);
    // 0 lies below the three real shapes, 4 equals SHAPE_COUNT, 7 is further out and -1 would
    // index before the table, so the value has to be checked before the lookup.
    for (int value : {0, 4, 7, -1})
    {
        // Both boxes sit at the same place, so only the shape value can be the reason for a miss.
        cCollider other = Shape(A, 0, 0, .5f, .5f, 2);
        other.colliderShape = static_cast<ColliderShape>(value);
        CollisionContact contact;
        contact.Clear();
        EXPECT_FALSE(Collision::CollideShapes(Collision::Tests(), box, other, contact)) << value;
        // The swapped call covers the other index of the table.
        EXPECT_FALSE(Collision::CollideShapes(Collision::Tests(), other, box, contact)) << value;
    }
    int filled = 0;
    for (const auto& test : Collision::Tests())
        filled += test != nullptr;
    // Three shapes against three shapes; the entries for shape 0 stay null. A new shape with all
    // its pairs would raise this to 16.
    EXPECT_EQ(filled, 9);
}

TEST(ShapeTable, PolygonWithFewerThanThreeVerticesNeverCollides)
{
    for (std::uint32_t count : {0u, 1u, 2u})
    {
        cCollider thin = Shape(P, 0, 0, .5f, .5f, 1);
        // Shape has already derived the world data from the default vertex count, so the update
        // has to run again after this change.
        thin.VerticesCount = count;
        thin.UpdateFromBody(cRigidBody());
        const cCollider box = Shape(P, .2f, .2f, .5f, .5f, 2);
        const cCollider circle = Shape(C, 0, 0, .5f, .5f, 3);
        CollisionContact contact;
        contact.Clear();
        // The pair tests are called directly, so each must reject the thin polygon itself. It is
        // passed on both sides because either polygon can become the reference.
        EXPECT_FALSE(Collision::CollidePolygons(thin, box, contact)) << count;
        EXPECT_FALSE(Collision::CollidePolygons(box, thin, contact)) << count;
        EXPECT_FALSE(Collision::CollideCirclePolygon(circle, thin, contact)) << count;
    }
}

TEST(ShapeTests, ClipSegmentKeepsTheInnerPartAndTheCrossing)
{
    std::array<Vector3D, 2> segment{Vector3D(-1, 0, 1), Vector3D(1, 0, 1)};
    EXPECT_EQ(Collision::ClipSegment(Vector3D(1, 0, 0), 0.5f, segment), 2u);
    EXPECT_EQ(segment[0], Vector3D(-1, 0, 1));
    EXPECT_EQ(segment[1], Vector3D(0.5f, 0, 1));
    std::array<Vector3D, 2> outside{Vector3D(2, 0, 1), Vector3D(3, 0, 1)};
    // Both points are outside and nothing is written. The return value is the only sign of that,
    // so a caller must look at it before using the segment.
    EXPECT_EQ(Collision::ClipSegment(Vector3D(1, 0, 0), 0.5f, outside), 0u);
    EXPECT_EQ(outside[0], Vector3D(2, 0, 1)) << "slots not written keep their points";
}

namespace
{
    // Bodies that are not dynamic keep their default mass data. For a dynamic one mass must not be
    // zero, because it is inverted; the default mass of 1 gives inertia 0.5 and inverse inertia 2.
    cRigidBody Body(BodyType type, float x, float y, float mass = 1.0f)
    {
        cRigidBody b;
        b.BodyType = type;
        b.Position() = Vector3D(x, y, 1.0f);
        if (type == BodyType::Dynamic)
            b.massData = MassData{mass, 1.0f / mass, mass * 0.5f, 1.0f / (mass * 0.5f)};
        return b;
    }

    // Floor (A) below a body (B), one point at the top of the floor, normal up.
    CollisionContact FloorContact(float penetration, float x = 0.0f)
    {
        CollisionContact c;
        // Also clears the accumulated impulses, so the first solver pass starts from nothing.
        c.Clear();
        c.pointCount = 1;
        c.entityA = 1;
        c.entityB = 2;
        // y 0.5 is the top of a unit floor centred at 0. A non-zero x moves the point off the
        // box's centre line and gives the impulse a lever arm.
        c.points[0].position = Vector3D(x, 0.5f, 1.0f);
        c.points[0].normal = Vector3D(0, 1, 0);
        c.points[0].penetration = penetration;
        return c;
    }
}

// The slop is 0.01: a depth of 0.005 must change neither velocity nor position, and the values are
// compared exactly to show that nothing was added.
TEST(ImpulseSolver, RestingContactUnderTheSlopIsLeftAlone)
{
    cRigidBody floor = Body(BodyType::Static, 0, 0);
    cRigidBody box = Body(BodyType::Dynamic, 0, 0.995f);
    CollisionContact contact = FloorContact(0.005f);
    Collision::ResolveContact(floor, box, contact, DT);
    Collision::CorrectPositions(floor, box, contact);
    EXPECT_EQ(box.Velocity, Vector3D());
    EXPECT_EQ(contact.points[0].normalImpulse, 0.0f);
    EXPECT_EQ(box.Position().y, 0.995f) << "no correction under the slop";

    // Deeper: the bias pushes out and the correction moves 80 % of the depth past the slop.
    CollisionContact deep = FloorContact(0.11f);
    // The box can be used again as it is, since the shallow contact left it at rest at y 0.995.
    Collision::ResolveContact(floor, box, deep, DT);
    // The bias speed is 0.1 of the depth past the slop per step: 0.1 x (0.11 - 0.01) x 60 = 0.6.
    EXPECT_NEAR(box.Velocity.y, 0.1f * 0.1f / DT, 1e-4f);
    Collision::CorrectPositions(floor, box, deep);
    EXPECT_NEAR(box.Position().y, 0.995f + 0.08f, 1e-5f);
    // The static floor has no inverse mass, so the box takes the whole correction of 0.8 x 0.1 =
    // 0.08.
    EXPECT_EQ(floor.Position().y, 0.0f);
}

TEST(ImpulseSolver, RestitutionIsTheSmallerOfTheTwo)
{
    struct Case
    {
        float floorRestitution, boxRestitution, bounce;
    };
    // The box arrives at speed 3, so the bounce is 3 times the smaller restitution: 3 x 0.1 = 0.3,
    // 3 x 0 = 0 and 3 x 0.2 = 0.6.
    for (const Case& c : {Case{0.1f, 0.1f, 0.3f}, Case{0.0f, 0.5f, 0.0f}, Case{0.5f, 0.2f, 0.6f}})
    {
        cRigidBody floor = Body(BodyType::Static, 0, 0);
        cRigidBody box = Body(BodyType::Dynamic, 0, 1);
        floor.materialData.restitution = c.floorRestitution;
        box.materialData.restitution = c.boxRestitution;
        box.Velocity = Vector3D(0, -3, 0);
        // Zero depth keeps the bias out of the result, leaving only the bounce.
        CollisionContact contact = FloorContact(0.0f);
        Collision::ResolveContact(floor, box, contact, DT);
        EXPECT_NEAR(box.Velocity.y, c.bounce, 1e-5f) << c.floorRestitution << " " << c.boxRestitution;
        // A second pass adds nothing: the accumulated impulse already holds.
        Collision::ResolveContact(floor, box, contact, DT);
        EXPECT_NEAR(box.Velocity.y, c.bounce, 1e-5f);
    }
}

TEST(ImpulseSolver, SeparatingFirstPointSkipsTheWholeContact)
{
    cRigidBody floor = Body(BodyType::Static, 0, 0);
    cRigidBody box = Body(BodyType::Dynamic, 0, 1);
    // Without this the spin would not count in the speed at the contact points.
    box.RotateType = RotateType::Rotatable;
    // The vertical speed at a point is spin times its x offset: -2 x -0.5 = 1 on the left, moving
    // away, and -2 x 0.5 = -1 on the right, moving in.
    box.AngularVelocity = -2.0f; // left corner lifts, right corner comes down
    CollisionContact contact = FloorContact(0.0f, -0.5f);
    contact.pointCount = 2;
    contact.points[1] = contact.points[0];
    contact.points[1].position.x = 0.5f;
    Collision::ResolveContact(floor, box, contact, DT);
    EXPECT_EQ(contact.points[0].normalImpulse, 0.0f);
    EXPECT_EQ(contact.points[1].normalImpulse, 0.0f) << "the approaching second point waits";
    EXPECT_EQ(box.AngularVelocity, -2.0f);

    // The other way round the first point approaches and both are treated.
    box.AngularVelocity = 2.0f;
    // The same contact can be passed again because the skipped call left both impulses at zero.
    Collision::ResolveContact(floor, box, contact, DT);
    EXPECT_GT(contact.points[0].normalImpulse, 0.0f);
}

TEST(ImpulseSolver, FrictionIsClampedAndTurnsDynamic)
{
    struct Case
    {
        const char* name;
        // Sideways speed before the solve. The box has mass 1, so an impulse and the speed change
        // it causes have the same number.
        float speed;
        float expectedSpeed;
        float expectedTangentImpulse;
    };
    // Normal impulse 1.1 (approach 1 with restitution 0.1); static limit 0.9 x 1.1 = 0.99.
    for (const Case& c : {Case{"slow: static friction stops it", 0.2f, 0.0f, -0.2f},
                          Case{"fast: clamped, dynamic friction 0.5 x 1.1", 5.0f, 4.45f, -0.99f}})
    {
        cRigidBody floor = Body(BodyType::Static, 0, 0);
        cRigidBody box = Body(BodyType::Dynamic, 0, 1);
        floor.materialData.frictionDynamic = box.materialData.frictionDynamic = 0.5f;
        box.Velocity = Vector3D(c.speed, -1, 0);
        CollisionContact contact = FloorContact(0.0f);
        Collision::ResolveContact(floor, box, contact, DT);
        EXPECT_NEAR(contact.points[0].normalImpulse, 1.1f, 1e-5f) << c.name;
        EXPECT_NEAR(contact.points[0].tangentImpulse, c.expectedTangentImpulse, 1e-5f) << c.name;
        // The small margin allows for rounding when the impulse sits exactly on the limit.
        EXPECT_LE(std::fabs(contact.points[0].tangentImpulse), 0.9f * contact.points[0].normalImpulse + 1e-6f);
        EXPECT_NEAR(box.Velocity.x, c.expectedSpeed, 1e-5f) << c.name;
    }
}

TEST(ImpulseSolver, ImmovablePairsStopAndAreNotCorrected)
{
    // A None body keeps empty mass data: against a kinematic platform both stop.
    cRigidBody none = Body(BodyType::None, 0, 1);
    cRigidBody platform = Body(BodyType::Kinematic, 0, 0);
    none.Velocity = Vector3D(1, -2, 0);
    platform.Velocity = Vector3D(3, 0, 0);
    // A depth of 0.3 is far past the slop, so bodies that stay put do so because of their mass
    // data and not because the overlap is small.
    CollisionContact contact = FloorContact(0.3f);
    Collision::ResolveContact(platform, none, contact, DT);
    EXPECT_EQ(none.Velocity, Vector3D());
    EXPECT_EQ(platform.Velocity, Vector3D());
    // Neither body has an inverse mass. A correction shared out by the sum of the two would divide
    // by zero, and the NaN would show in the positions checked below.
    Collision::CorrectPositions(platform, none, contact);
    EXPECT_EQ(none.Position(), Vector3D(0, 1, 1));
    EXPECT_EQ(platform.Position(), Vector3D(0, 0, 1));
    EXPECT_FALSE(std::isnan(none.Position().y));
}

TEST(ImpulseSolver, NonRotatableBodyNeverSpins)
{
    cRigidBody floor = Body(BodyType::Static, 0, 0);
    cRigidBody box = Body(BodyType::Dynamic, 0, 1);
    box.Velocity = Vector3D(2, -3, 0);
    CollisionContact contact = FloorContact(0.2f, 0.4f); // off-centre: a lever arm
    // Several passes over one contact, as an iterating solver makes them; no pass may leak a spin
    // into the body.
    for (int pass = 0; pass < 5; ++pass)
        Collision::ResolveContact(floor, box, contact, DT);
    EXPECT_EQ(box.AngularVelocity, 0.0f);
    box.RotateType = RotateType::Rotatable;
    box.Velocity = Vector3D(2, -3, 0);
    // A fresh contact is needed, because the first one still holds the impulses accumulated over
    // five passes.
    CollisionContact again = FloorContact(0.2f, 0.4f);
    Collision::ResolveContact(floor, box, again, DT);
    // The same push with rotation allowed does turn the box, which proves that the lever arm above
    // was real.
    EXPECT_NE(box.AngularVelocity, 0.0f);
}
