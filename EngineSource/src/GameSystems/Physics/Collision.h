#pragma once
// The narrow phase (shape-pair tests through a table indexed by the two shapes) and the
// sequential impulse solver with its positional correction.

#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cRigidBody.h"
#include "Math/Vector3D.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

struct ContactPoint
{
    MathLib::Vector3D position;
    MathLib::Vector3D normal; // unit, from the record's first collider toward its second
    float penetration = 0.0f;
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
};

struct CollisionContact
{
    std::array<ContactPoint, 2> points{};
    std::uint32_t pointCount = 0;
    Entity entityA = 0;
    Entity entityB = 0;

    // What a caller clears before a test.
    void Clear()
    {
        for (ContactPoint& p : points)
            p.penetration = p.normalImpulse = p.tangentImpulse = 0.0f;
        pointCount = 0;
        entityA = entityB = 0;
    }
};

namespace Collision
{
    // Solver constants.
    constexpr float PENETRATION_SLOP = 0.01f;
    constexpr float BIAS_FACTOR = 0.1f;
    constexpr float FRICTION_THRESHOLD = 0.001f;
    constexpr float DEGENERATE_MASS = 0.0001f;
    constexpr float CORRECTION_FACTOR = 0.8f;

    using ShapeTest = bool (*)(const cCollider& first, const cCollider& second, CollisionContact& contact);
    using ShapeTable = std::array<ShapeTest, 16>; // first shape * 4 + second shape

    // The table of the nine shape pairs; the other seven entries are null.
    const ShapeTable& Tests();

    // False without a test when either shape is None (or not a shape at all); else the
    // table's test for (first, second).
    bool CollideShapes(const ShapeTable& table, const cCollider& first, const cCollider& second,
                       CollisionContact& contact);

    bool CollideCircleCircle(const cCollider& a, const cCollider& b, CollisionContact& contact);
    bool CollideCircleAABB(const cCollider& circle, const cCollider& box, CollisionContact& contact);
    bool CollideAABBCircle(const cCollider& box, const cCollider& circle, CollisionContact& contact);
    bool CollideCirclePolygon(const cCollider& circle, const cCollider& polygon, CollisionContact& contact);
    bool CollidePolygonCircle(const cCollider& polygon, const cCollider& circle, CollisionContact& contact);
    bool CollideAABBAABB(const cCollider& a, const cCollider& b, CollisionContact& contact);
    bool CollidePolygons(const cCollider& a, const cCollider& b, CollisionContact& contact);
    bool CollidePolygonPair(const cCollider& a, const cCollider& b, CollisionContact& contact);

    // Face of a whose support point in b lies least deep; -infinity and face 0 without faces.
    float LeastPenetrationFace(const cCollider& a, const cCollider& b, std::uint32_t& face);
    // Keeps the part of the segment on the inner side of the line dot(n, x) = c; returns 0 to 2.
    std::uint32_t ClipSegment(const MathLib::Vector3D& n, float c, std::array<MathLib::Vector3D, 2>& segment);

    // What the impulse solver reads and changes of a body, gathered side by side for the step's
    // passes (the bodies themselves lie far apart in memory).
    struct SolverBody
    {
        MathLib::Vector3D position;
        MathLib::Vector3D velocity;
        float angularVelocity;
        MassData massData;
        MaterialData materialData;
        bool rotates;

        static SolverBody Of(const cRigidBody& body);
    };

    // What a contact's impulse passes read that stays the same from pass to pass: positions,
    // masses and materials do not change while the passes run. Worked out once per step, by the
    // arithmetic each pass would repeat.
    struct ContactConstants
    {
        struct Point
        {
            MathLib::Vector3D rA, rB; // lever arms from the bodies' positions
            float rAn, rBn; // the lever arms across the normal
            float bias; // velocity of the positional bias
            float normalMass; // the normal impulse's denominator
        };
        std::array<Point, 2> points;
        std::uint32_t count = 0; // points resolved
        float s = 0.0f; // sum of the inverse masses
        float iA = 0.0f, iB = 0.0f; // inverse inertias, 0 for a body that does not turn
        float bounce = 0.0f; // 1 + restitution
        float muStatic = 0.0f, muDynamic = 0.0f;
        bool degenerate = false; // no mass to share the impulse between
        bool turns = false; // either body turns
        // Neither body turns and every lever arm is below 1e18: the spin terms of the tangent
        // impulse's denominator are exactly +0 (a squared arm stays finite), so it equals s.
        bool tangentMassIsS = false;
    };

    // One pass of the impulse solver over one contact (bodyA is the contact's entityA).
    void ResolveContact(cRigidBody& bodyA, cRigidBody& bodyB, CollisionContact& contact, float dt);
    // Each contact's constants of this step, into constants (replaced), bodyPairs[k] being contact k's bodies.
    void PrepareContacts(const std::vector<SolverBody>& bodies,
                         const std::vector<std::pair<std::uint32_t, std::uint32_t>>& bodyPairs,
                         const std::vector<CollisionContact>& contacts, float dt,
                         std::vector<ContactConstants>& constants);
    // The step's passes: every contact k, in order, once per pass, on bodies[bodyPairs[k]].
    void ResolveContacts(std::vector<SolverBody>& bodies,
                         const std::vector<std::pair<std::uint32_t, std::uint32_t>>& bodyPairs,
                         std::vector<CollisionContact>& contacts, const std::vector<ContactConstants>& constants,
                         std::uint64_t passes);
    // Moves the bodies apart along the first point's normal, once per step.
    void CorrectPositions(cRigidBody& bodyA, cRigidBody& bodyB, const CollisionContact& contact);
}
