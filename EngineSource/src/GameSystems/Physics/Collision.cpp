/*
 * Finds whether two colliders touch, then drives their bodies apart with impulses and a shift of
 * position. CollideShapes picks the test for the two shapes from Tests, and a hit fills a
 * CollisionContact with entities, points and normals. Prepare turns that contact into
 * ContactConstants, from which Resolve changes the velocities while it accumulates impulses in the
 * contact's points, so they carry over from pass to pass. The same templates serve ResolveContact
 * on the bodies themselves and PrepareContacts followed by ResolveContacts on gathered copies.
 * CorrectPositions works apart from the impulses, from the first point's penetration.
 */
#include "GameSystems/Physics/Collision.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

using MathLib::Vector3D;
using MathLib::Vector3DCross2D;
using MathLib::Vector3DCrossScalar;
using MathLib::Vector3DDotProduct;
using MathLib::Vector3DLength;
using MathLib::Vector3DSquareLength;

namespace
{
    // v divided by its length; zero for a vector too short to have a direction.
    Vector3D SafeNormalize(const Vector3D& v)
    {
        const float length = Vector3DLength(v);
        return length > FLT_EPSILON ? v / length : Vector3D();
    }

    // Polygons with fewer than three vertices have no area and never collide.
    constexpr std::uint32_t MIN_POLYGON_VERTICES = 3;
    // A lever arm component below this squares (times a unit tangent) to a finite float.
    constexpr float MAX_ARM = 1e18f;

    // Fills the first point and leaves its accumulated impulses and the second point untouched;
    // the impulses must have been cleared by the caller. The normal has to point from a to b,
    // because the solver pushes a against it and b along it.
    void OnePoint(CollisionContact& contact, const cCollider& a, const cCollider& b, const Vector3D& position,
                  const Vector3D& normal, float penetration)
    {
        contact.points[0].position = position;
        contact.points[0].normal = normal;
        contact.points[0].penetration = penetration;
        contact.pointCount = 1;
        contact.entityA = a.entityID;
        contact.entityB = b.entityID;
    }

    // The solver reads bodies through these, so that it runs the same arithmetic on a body and
    // on its gathered copy.
    bool Rotates(const cRigidBody& body) { return body.RotateType == RotateType::Rotatable; }
    // SolverBody::Of has already reduced the rotate type to this flag.
    bool Rotates(const Collision::SolverBody& body) { return body.rotates; }
    Vector3D& VelocityOf(cRigidBody& body) { return body.Velocity; }
    Vector3D& VelocityOf(Collision::SolverBody& body) { return body.velocity; }
    const Vector3D& VelocityOf(const cRigidBody& body) { return body.Velocity; }
    const Vector3D& VelocityOf(const Collision::SolverBody& body) { return body.velocity; }
    float& SpinOf(cRigidBody& body) { return body.AngularVelocity; }
    float& SpinOf(Collision::SolverBody& body) { return body.angularVelocity; }
    float SpinOf(const cRigidBody& body) { return body.AngularVelocity; }
    float SpinOf(const Collision::SolverBody& body) { return body.angularVelocity; }
    const Vector3D& PositionOf(const cRigidBody& body) { return body.Position(); }
    const Vector3D& PositionOf(const Collision::SolverBody& body) { return body.position; }
    const MassData& MassOf(const cRigidBody& body) { return body.massData; }
    const MassData& MassOf(const Collision::SolverBody& body) { return body.massData; }
    const MaterialData& MaterialOf(const cRigidBody& body) { return body.materialData; }
    const MaterialData& MaterialOf(const Collision::SolverBody& body) { return body.materialData; }

    // Velocity of a body's point at lever arm r (a non-rotating body's spin counts as 0).
    template <bool Turns, class Body>
    Vector3D PointVelocity(const Body& body, const Vector3D& r)
    {
        return Turns && Rotates(body) ? VelocityOf(body) + Vector3DCrossScalar(SpinOf(body), r) : VelocityOf(body);
    }

    // Applies equal and opposite impulses: a gets the negative share because the normal points
    // from a to b. An inverse mass of 0 leaves that body's velocity unchanged, which is how an
    // immovable body is expressed.
    template <bool Turns, class Body>
    void ApplyImpulse(Body& a, Body& b, const Vector3D& rA, const Vector3D& rB, const Vector3D& impulse)
    {
        VelocityOf(a) -= impulse * MassOf(a).invMass;
        VelocityOf(b) += impulse * MassOf(b).invMass;
        if (Turns && Rotates(a))
            SpinOf(a) -= Vector3DCross2D(rA, impulse) * MassOf(a).invInertia;
        if (Turns && Rotates(b))
            SpinOf(b) += Vector3DCross2D(rB, impulse) * MassOf(b).invInertia;
    }

    // Works out what stays fixed for a contact while velocities change. It reads positions,
    // masses, materials and penetration, so the result is stale once one of these changes.
    template <class Body>
    Collision::ContactConstants Prepare(const Body& a, const Body& b, const CollisionContact& contact, float dt)
    {
        using namespace Collision;
        ContactConstants k;
        k.s = MassOf(a).invMass + MassOf(b).invMass;
        // With next to no inverse mass the impulse denominators would be close to 0. The early
        // return leaves count at 0 and turns false; Resolve looks at degenerate before anything
        // else.
        k.degenerate = std::fabs(k.s) <= DEGENERATE_MASS;
        if (k.degenerate)
            return k;
        k.turns = Rotates(a) || Rotates(b);
        // Zeroing the inverse inertia of a body that does not rotate removes its spin term from
        // both impulse denominators without a branch in the formulas.
        k.iA = Rotates(a) ? MassOf(a).invInertia : 0.0f;
        k.iB = Rotates(b) ? MassOf(b).invInertia : 0.0f;
        k.bounce = 1.0f + std::min(MaterialOf(a).restitution, MaterialOf(b).restitution);
        k.muStatic = (MaterialOf(a).frictionStatic + MaterialOf(b).frictionStatic) / 2.0f;
        k.muDynamic = (MaterialOf(a).frictionDynamic + MaterialOf(b).frictionDynamic) / 2.0f;
        k.count = std::min<std::uint32_t>(contact.pointCount, 2);
        for (std::uint32_t i = 0; i < k.count; ++i)
        {
            const ContactPoint& point = contact.points[i];
            ContactConstants::Point& p = k.points[i];
            p.rA = point.position - PositionOf(a);
            p.rB = point.position - PositionOf(b);
            p.rAn = Vector3DCross2D(p.rA, point.normal);
            p.rBn = Vector3DCross2D(p.rB, point.normal);
            // The slop lets bodies rest slightly overlapped, so the bias does not push at shallow
            // contacts. A penetration of 0.06 with dt 0.02 gives 0.05 * 0.1 / 0.02 = 0.25 units of
            // velocity. dt must not be 0.
            p.bias = std::max(point.penetration - PENETRATION_SLOP, 0.0f) * BIAS_FACTOR / dt;
            // How much relative normal velocity a unit impulse produces. For inverse masses 1 and
            // 1, rAn = 1, iA = 0.5 and rBn = 0 it is 0.5 + 2 + 0 = 2.5.
            p.normalMass = p.rAn * p.rAn * k.iA + k.s + p.rBn * p.rBn * k.iB;
        }
        // A NaN component fails the comparison as well, so such an arm sends the contact down the
        // full formula. The bound matters because an overflowed square times an inverse inertia of
        // 0 is NaN, not 0.
        const auto bounded = [](const Vector3D& arm) { return std::fabs(arm.x) < MAX_ARM && std::fabs(arm.y) < MAX_ARM; };
        k.tangentMassIsS = !k.turns;
        for (std::uint32_t i = 0; i < k.count; ++i)
            k.tangentMassIsS = k.tangentMassIsS && bounded(k.points[i].rA) && bounded(k.points[i].rB);
        return k;
    }

    enum class Tangent
    {
        General, // t unchanged: the length and the divisions are needed
        Unit, // t made the unit vector t / |t|
        Slow, // |t| is below the friction threshold
    };

    // A tangent along x or y (the other two components +-0: boxes that do not turn) becomes the
    // unit vector without the square root and the divisions, with the same bits: the square
    // root of a rounded square is the length itself, +-0 / length keeps its zero and the
    // component / length is +-1.
    Tangent AxisTangent(Vector3D& t)
    {
        // The comparison accepts -0 as well as +0.
        if (t.z != 0.0f)
            return Tangent::General;
        // Magnitudes from MAX_ARM up take the general path, as large squares overflow to infinity
        // and the shortcut would no longer give the same result. A zero tangent enters the first
        // branch and comes out as Slow.
        const float ax = std::fabs(t.x), ay = std::fabs(t.y);
        // Below the threshold the square root of the rounded square is below it too.
        if (t.y == 0.0f && ax < MAX_ARM)
        {
            if (ax < Collision::FRICTION_THRESHOLD)
                return Tangent::Slow;
            t.x = std::copysign(1.0f, t.x);
            return Tangent::Unit;
        }
        if (t.x == 0.0f && ay < MAX_ARM)
        {
            if (ay < Collision::FRICTION_THRESHOLD)
                return Tangent::Slow;
            t.y = std::copysign(1.0f, t.y);
            return Tangent::Unit;
        }
        return Tangent::General;
    }

    // Turns false is for two bodies that do not rotate: their spin terms drop out.
    template <bool Turns, class Body>
    void Resolve(Body& a, Body& b, CollisionContact& contact, const Collision::ContactConstants& k)
    {
        using namespace Collision;
        // Neither body has inverse mass worth sharing an impulse by, so both are stopped instead
        // of dividing by almost 0.
        if (k.degenerate)
        {
            VelocityOf(a) = Vector3D();
            VelocityOf(b) = Vector3D();
            return;
        }
        // Points are solved one after the other, and the second sees the velocities the first has
        // already changed. Swapping them would change the result.
        for (std::uint32_t i = 0; i < k.count; ++i)
        {
            ContactPoint& point = contact.points[i];
            const ContactConstants::Point& p = k.points[i];
            const Vector3D& normal = point.normal;

            // Velocity of b relative to a at the contact. Since the normal points from a to b, a
            // negative vn means the bodies are approaching.
            Vector3D rv = PointVelocity<Turns>(b, p.rB) - PointVelocity<Turns>(a, p.rA);
            const float vn = Vector3DDotProduct(rv, normal);
            if (vn > 0.0f)
                break; // separating: the rest of this contact waits for the next pass

            // The clamp works on the running total, not on this pass's share, and dn is what
            // remains to be applied. With unit masses and no spin (normalMass 2), bounce 1.5, bias
            // 0 and vn = -2, the first pass gives j = 3 / 2 = 1.5. Each body's velocity changes by
            // 1.5, so vn goes from -2 to +1, half the approach speed.
            const float j = (p.bias - k.bounce * vn) / p.normalMass + point.normalImpulse;
            const float accumulated = std::max(j, 0.0f);
            const float dn = accumulated - point.normalImpulse;
            point.normalImpulse = accumulated;
            ApplyImpulse<Turns>(a, b, p.rA, p.rB, normal * dn);

            // The normal impulse has just changed the velocities, so friction needs the relative
            // velocity read again. Removing its normal part leaves the slip along the surface.
            rv = PointVelocity<Turns>(b, p.rB) - PointVelocity<Turns>(a, p.rA);
            Vector3D t = rv - normal * Vector3DDotProduct(rv, normal);
            const Tangent kind = AxisTangent(t);
            // Too little slip to give a dependable direction: friction is skipped for this point,
            // and the loop moves on to the next one.
            if (kind == Tangent::Slow)
                continue;
            if (kind == Tangent::General)
            {
                const float tangentLength = Vector3DLength(t);
                if (tangentLength < FRICTION_THRESHOLD)
                    continue;
                t = t / tangentLength;
            }
            const float vt = Vector3DDotProduct(rv, t);
            float tangentMass = k.s;
            // The shortcut value s is exact only when tangentMassIsS holds; otherwise the arms
            // across the tangent have to be worked out, since t depends on the current velocities
            // and cannot be prepared ahead.
            if (Turns || !k.tangentMassIsS)
            {
                const float rAt = Vector3DCross2D(p.rA, t);
                const float rBt = Vector3DCross2D(p.rB, t);
                tangentMass = rAt * rAt * k.iA + k.s + rBt * rBt * k.iB;
            }
            const float jt = -vt / tangentMass + point.tangentImpulse;
            // Friction is limited by the normal impulse accumulated so far, so the normal part has
            // to be solved first.
            const float limit = k.muStatic * point.normalImpulse;
            const float clamped = std::max(-limit, std::min(jt, limit));
            const float dtan = clamped - point.tangentImpulse;
            point.tangentImpulse = clamped;
            // Below the static limit the whole change dtan is applied; otherwise dynamic friction
            // opposes the slip, hence the minus, as t points along it. On a first pass with
            // muStatic 0.5, muDynamic 0.3 and dn = 1.5, the limit is 0.75. A jt of -0.4 is applied
            // as it is, while -2 is clamped to -0.75, which is not below the limit, and so -0.45
            // is applied.
            const Vector3D friction = k.muStatic * dn > std::fabs(dtan) ? t * dtan : t * (-dn * k.muDynamic);
            ApplyImpulse<Turns>(a, b, p.rA, p.rB, friction);
        }
    }

    // Chooses the instantiation once per contact, so the loop over its points carries no spin work
    // when neither body rotates. A degenerate contact has turns false and is handled by the second
    // branch.
    template <class Body>
    void Resolve(Body& a, Body& b, CollisionContact& contact, const Collision::ContactConstants& k)
    {
        if (k.turns)
            Resolve<true>(a, b, contact, k);
        else
            Resolve<false>(a, b, contact, k);
    }
}

namespace Collision
{
    const ShapeTable& Tests()
    {
        // Filled once, on the first call, and shared from then on. ShapeTable t{} nulls the
        // entries first, and CollideShapes reads a null as no collision.
        static const ShapeTable table = [] {
            ShapeTable t{};
            constexpr int C = static_cast<int>(ColliderShape::Circle);
            constexpr int A = static_cast<int>(ColliderShape::AABB);
            constexpr int P = static_cast<int>(ColliderShape::POLY);
            t[C * 4 + C] = &CollideCircleCircle;
            t[C * 4 + A] = &CollideCircleAABB;
            t[C * 4 + P] = &CollideCirclePolygon;
            t[A * 4 + C] = &CollideAABBCircle;
            t[A * 4 + A] = &CollideAABBAABB;
            // A box paired with a polygon goes through the polygon test, which reads the box's
            // worldVertices and faceNormals. These must be up to date for boxes too, not only the
            // AABB bounds.
            t[A * 4 + P] = &CollidePolygonPair;
            t[P * 4 + C] = &CollidePolygonCircle;
            t[P * 4 + A] = &CollidePolygonPair;
            t[P * 4 + P] = &CollidePolygons;
            return t;
        }();
        return table;
    }

    bool CollideShapes(const ShapeTable& table, const cCollider& first, const cCollider& second,
                       CollisionContact& contact)
    {
        const ColliderShape a = first.TestedShape();
        const ColliderShape b = second.TestedShape();
        // Tested before the lookup so that None is not used to form a table index.
        if (a == ColliderShape::None || b == ColliderShape::None)
            return false;
        const ShapeTest test = table[static_cast<std::size_t>(a) * 4 + static_cast<std::size_t>(b)];
        return test ? test(first, second, contact) : false;
    }

    bool CollideCircleCircle(const cCollider& a, const cCollider& b, CollisionContact& contact)
    {
        const Vector3D d = b.Position - a.Position;
        const float reach = a.radius + b.radius;
        const float squared = Vector3DSquareLength(d);
        // Comparing squares avoids a square root for pairs that miss. Circles that just touch
        // count as colliding, with penetration 0.
        if (squared > reach * reach)
            return false;
        const float dist = std::sqrt(squared);
        // Coinciding centres give no direction and would divide by 0, so the x axis stands in as
        // the normal.
        if (dist == 0.0f)
            OnePoint(contact, a, b, a.Position, Vector3D(1.0f, 0.0f, 0.0f), a.radius);
        else
        {
            const Vector3D normal = d / dist;
            // The point lies on a's rim. For radii 1 and 1 with centres 1.5 apart, it is 1 from
            // a's centre and the penetration is 0.5.
            OnePoint(contact, a, b, a.Position + normal * a.radius, normal, reach - dist);
        }
        return true;
    }

    bool CollideCircleAABB(const cCollider& circle, const cCollider& box, CollisionContact& contact)
    {
        const Vector3D& p = circle.Position;
        const float r = circle.radius;
        // Clamping the centre to the box gives the box point nearest to it. A centre inside is
        // left unchanged, so the difference is 0, which is what separates the two cases below.
        Vector3D closest = p;
        closest.x = std::min(std::max(closest.x, box.AABB.Min.x), box.AABB.Max.x);
        closest.y = std::min(std::max(closest.y, box.AABB.Min.y), box.AABB.Max.y);
        const Vector3D diff = p - closest;
        const float squared = Vector3DSquareLength(diff);
        if (squared > r * r)
            return false;
        if (squared != 0.0f)
        {
            // Centre outside: the contact lies at the box point nearest the centre.
            const float length = std::sqrt(squared);
            const Vector3D u = diff / length;
            // diff runs from the box to the circle, so it is negated to point from the circle, the
            // first collider, to the box.
            OnePoint(contact, circle, box, closest, -u, r - length);
            return true;
        }
        const Vector3D d = p - box.Position;
        // The centre is inside, so the nearest face has to be found from the distances to the
        // faces on each axis. With extents 2 by 1 and the centre 1.5 to the right of the middle,
        // ox = 0.5 and oy = 1, so the right face is chosen. The normal is then (-1, 0, 0), the
        // point lies on that face, and a radius of 0.5 gives penetration 1.
        const float ox = box.Extents.x - std::fabs(d.x);
        const float oy = box.Extents.y - std::fabs(d.y);
        float depth;
        Vector3D normal;
        if (oy > ox)
        {
            depth = ox;
            normal = d.x < 0.0f ? Vector3D(1.0f, 0.0f, 0.0f) : Vector3D(-1.0f, 0.0f, 0.0f);
        }
        else
        {
            depth = oy;
            normal = d.y < 0.0f ? Vector3D(0.0f, 1.0f, 0.0f) : Vector3D(0.0f, -1.0f, 0.0f);
        }
        OnePoint(contact, circle, box, p - normal * depth, normal, depth + r);
        return true;
    }

    bool CollideAABBCircle(const cCollider& box, const cCollider& circle, CollisionContact& contact)
    {
        // The swapped arguments make the circle entityA and turn the normal to match. Callers must
        // pair bodies with the contact by its entity ids, not by the order they passed the
        // colliders in.
        return CollideCircleAABB(circle, box, contact);
    }

    bool CollideCirclePolygon(const cCollider& circle, const cCollider& polygon, CollisionContact& contact)
    {
        const std::uint32_t n = polygon.UsedVertexCount();
        if (n < MIN_POLYGON_VERTICES)
            return false;
        const Vector3D& p = circle.Position;
        const float r = circle.radius;
        float separation = -std::numeric_limits<float>::infinity();
        std::uint32_t face = 0;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            // Signed distance of the centre from the line of face i, which relies on unit normals
            // pointing outward. One distance above r proves a gap; otherwise the greatest one
            // names the face to work with.
            const float s = Vector3DDotProduct(polygon.faceNormals[i], p - polygon.worldVertices[i]);
            if (s > r)
                return false;
            if (s > separation)
            {
                separation = s;
                face = i;
            }
        }
        const Vector3D& e1 = polygon.worldVertices[face];
        // Face i runs from vertex i to the next, and the last face closes back to vertex 0.
        const Vector3D& e2 = polygon.worldVertices[face + 1 < n ? face + 1 : 0];
        // The centre is inside the polygon or practically on its edge, where a direction toward a
        // corner would be unreliable. The face normal is used, with the radius as the depth.
        if (separation < 0.0001f)
        {
            const Vector3D normal = -polygon.faceNormals[face];
            OnePoint(contact, circle, polygon, p + normal * r, normal, r);
            return true;
        }
        const float penetration = r - separation;
        // t1 and t2 tell whether the centre lies past either end of the face, where a corner is
        // nearest. The corner needs its own distance test, because being within r of the face's
        // line is not enough. For a bottom face from (0, 0) to (2, 0), centre (2.4, -0.6) and r =
        // 0.7, the separation 0.6 passes and t2 = -0.8 selects (2, 0). Its squared distance 0.52
        // exceeds 0.49, so there is no contact.
        const float t1 = Vector3DDotProduct(p - e1, e2 - e1);
        const float t2 = Vector3DDotProduct(p - e2, e1 - e2);
        if (t1 <= 0.0f || t2 <= 0.0f)
        {
            const Vector3D& corner = t1 <= 0.0f ? e1 : e2;
            if (Vector3DSquareLength(p - corner) > r * r)
                return false;
            OnePoint(contact, circle, polygon, corner, SafeNormalize(corner - p), penetration);
            return true;
        }
        if (Vector3DDotProduct(p - e1, polygon.faceNormals[face]) > r)
            return false;
        const Vector3D normal = -polygon.faceNormals[face];
        OnePoint(contact, circle, polygon, p + normal * r, normal, penetration);
        return true;
    }

    bool CollidePolygonCircle(const cCollider& polygon, const cCollider& circle, CollisionContact& contact)
    {
        return CollideCirclePolygon(circle, polygon, contact);
    }

    // For each face of a, finds the vertex of b lying deepest behind it and measures its signed
    // distance from that face. The greatest result is the shallowest overlap, and 0 or more means
    // the face separates the shapes. For squares of side 2 with centres 1.5 apart in x, the facing
    // side gives -0.5 and the top gives -2, so -0.5 is returned. Equal values keep the first face
    // found.
    float LeastPenetrationFace(const cCollider& a, const cCollider& b, std::uint32_t& face)
    {
        const std::uint32_t na = a.UsedVertexCount();
        const std::uint32_t nb = b.UsedVertexCount();
        float best = -std::numeric_limits<float>::infinity();
        face = 0;
        for (std::uint32_t i = 0; i < na; ++i)
        {
            const Vector3D direction = -a.faceNormals[i];
            std::uint32_t support = 0;
            float supportDot = -std::numeric_limits<float>::infinity();
            for (std::uint32_t j = 0; j < nb; ++j)
            {
                const float projection = Vector3DDotProduct(b.worldVertices[j], direction);
                if (projection > supportDot)
                {
                    supportDot = projection;
                    support = j;
                }
            }
            const float d = Vector3DDotProduct(a.faceNormals[i], b.worldVertices[support] - a.worldVertices[i]);
            if (d > best)
            {
                best = d;
                face = i;
            }
        }
        return best;
    }

    std::uint32_t ClipSegment(const Vector3D& n, float c, std::array<Vector3D, 2>& segment)
    {
        // The ends are copied because segment is overwritten while they are still needed for the
        // cut.
        const Vector3D f0 = segment[0];
        const Vector3D f1 = segment[1];
        const float d0 = Vector3DDotProduct(n, f0) - c;
        const float d1 = Vector3DDotProduct(n, f1) - c;
        std::uint32_t sp = 0;
        if (d0 <= 0.0f)
            segment[sp++] = f0;
        if (d1 <= 0.0f)
            segment[sp++] = f1;
        // The kept end comes first and the cut second, whichever end was kept. For n = (1, 0), c =
        // 1 and ends at x = 0 and x = 4, d0 = -1 and d1 = 3, so the cut is at 0 + 4 * -1 / -4 = 1.
        // An end exactly on the line with the other outside leaves one point.
        if (d0 * d1 < 0.0f) // exactly one end kept, so at most two points
            segment[sp++] = f0 + (f1 - f0) * d0 / (d0 - d1);
        return sp;
    }

    // Looks for a separating face on either polygon, then clips the other polygon's facing edge
    // against the sides of the chosen reference face. What remains behind that face becomes the
    // contact points.
    bool CollidePolygons(const cCollider& a, const cCollider& b, CollisionContact& contact)
    {
        if (a.UsedVertexCount() < MIN_POLYGON_VERTICES || b.UsedVertexCount() < MIN_POLYGON_VERTICES)
            return false;
        std::uint32_t faceA = 0, faceB = 0;
        const float penetrationA = LeastPenetrationFace(a, b, faceA);
        if (penetrationA >= 0.0f)
            return false;
        const float penetrationB = LeastPenetrationFace(b, a, faceB);
        if (penetrationB >= 0.0f)
            return false;

        // The bias keeps the reference face from flipping between nearly equal candidates.
        const bool flip = !(penetrationA >= penetrationB * 0.95f + penetrationA * 0.01f);
        const cCollider& reference = flip ? b : a;
        const cCollider& incident = flip ? a : b;
        const std::uint32_t referenceFace = flip ? faceB : faceA;
        const std::uint32_t nr = reference.UsedVertexCount();
        const std::uint32_t ni = incident.UsedVertexCount();

        const Vector3D& referenceFaceNormal = reference.faceNormals[referenceFace];
        // The incident face is the one turned most against the reference normal, that is, with the
        // smallest dot product.
        std::uint32_t incidentFace = 0;
        float smallest = std::numeric_limits<float>::infinity();
        for (std::uint32_t k = 0; k < ni; ++k)
        {
            const float d = Vector3DDotProduct(incident.faceNormals[k], referenceFaceNormal);
            if (d < smallest)
            {
                smallest = d;
                incidentFace = k;
            }
        }
        std::array<Vector3D, 2> segment{incident.worldVertices[incidentFace],
                                        incident.worldVertices[incidentFace + 1 < ni ? incidentFace + 1 : 0]};

        const Vector3D& e1 = reference.worldVertices[referenceFace];
        const Vector3D& e2 = reference.worldVertices[referenceFace + 1 < nr ? referenceFace + 1 : 0];
        const Vector3D side = SafeNormalize(e2 - e1);
        // Turning the edge clockwise gives the outward normal for vertices in counterclockwise
        // order: an edge from (1, -1) to (1, 1) has side (0, 1) and normal (1, 0).
        const Vector3D refNormal(side.y, -side.x, 0.0f);
        const float refC = Vector3DDotProduct(refNormal, e1);

        // The first clip keeps what lies beyond e1 along the face, the second what lies before e2.
        // Fewer than two points means the incident edge does not span the face's range, and no
        // contact is made.
        if (ClipSegment(-side, -Vector3DDotProduct(side, e1), segment) < 2)
            return false;
        if (ClipSegment(side, Vector3DDotProduct(side, e2), segment) < 2)
            return false;

        // The reference normal points out of the reference polygon. When that is b it is reversed,
        // so that the contact's normal still runs from a to b.
        const Vector3D normal = flip ? -refNormal : refNormal;
        contact.points[0].normal = normal;
        contact.points[1].normal = normal;
        std::uint32_t count = 0;
        float depth = 0.0f;
        // Points in front of the reference face are dropped. If both are, the function still
        // returns true with no points and depth 0, which neither the solver nor CorrectPositions
        // acts on.
        const float s0 = Vector3DDotProduct(refNormal, segment[0]) - refC;
        if (s0 <= 0.0f)
        {
            contact.points[0].position = segment[0];
            depth = -s0;
            count = 1;
        }
        const float s1 = Vector3DDotProduct(refNormal, segment[1]) - refC;
        if (s1 <= 0.0f)
        {
            contact.points[count].position = segment[1];
            // Averages the depths of the kept points: s0 = -0.2 and s1 = -0.6 give (0.2 + 0.6) / 2
            // = 0.4. If only the second is kept, it moves to slot 0 and the divisor is 1, giving
            // 0.6.
            depth = (depth - s1) / static_cast<float>(count + 1);
            ++count;
        }
        contact.pointCount = count;
        contact.points[0].penetration = depth;
        contact.entityA = a.entityID;
        contact.entityB = b.entityID;
        return true;
    }

    bool CollidePolygonPair(const cCollider& a, const cCollider& b, CollisionContact& contact)
    {
        return CollidePolygons(a, b, contact);
    }

    bool CollideAABBAABB(const cCollider& a, const cCollider& b, CollisionContact& contact)
    {
        // Strict comparisons let boxes with touching edges through as colliding.
        if (a.AABB.Max.x < b.AABB.Min.x || b.AABB.Max.x < a.AABB.Min.x || a.AABB.Max.y < b.AABB.Min.y ||
            b.AABB.Max.y < a.AABB.Min.y)
            return false;
        const Vector3D d = b.Position - a.Position;
        const float ox = a.Extents.x + b.Extents.x - std::fabs(d.x);
        const float oy = a.Extents.y + b.Extents.y - std::fabs(d.y);
        // The axis with the smaller overlap needs the shortest push, and a tie goes to y. With
        // extents of 1 and d = (1.5, 0.5), ox = 0.5 and oy = 1.5, so the normal is (1, 0, 0) with
        // penetration 0.5. The point is the middle of a's face, not of the overlap.
        if (oy <= ox)
        {
            if (d.y >= 0.0f)
                OnePoint(contact, a, b, a.Position + Vector3D(0.0f, a.Extents.y, 0.0f), Vector3D(0.0f, 1.0f, 0.0f), oy);
            else
                OnePoint(contact, a, b, a.Position - Vector3D(0.0f, a.Extents.y, 0.0f), Vector3D(0.0f, -1.0f, 0.0f),
                         oy);
        }
        else
        {
            if (d.x >= 0.0f)
                OnePoint(contact, a, b, a.Position + Vector3D(a.Extents.x, 0.0f, 0.0f), Vector3D(1.0f, 0.0f, 0.0f), ox);
            else
                OnePoint(contact, a, b, a.Position - Vector3D(a.Extents.x, 0.0f, 0.0f), Vector3D(-1.0f, 0.0f, 0.0f),
                         ox);
        }
        return true;
    }

    void ResolveContact(cRigidBody& a, cRigidBody& b, CollisionContact& contact, float dt)
    {
        // The constants are rebuilt on each call, so positions may change between calls. The
        // impulses accumulate in contact all the same.
        Resolve(a, b, contact, Prepare(a, b, contact, dt));
    }

    void PrepareContacts(const std::vector<SolverBody>& bodies,
                         const std::vector<std::pair<std::uint32_t, std::uint32_t>>& bodyPairs,
                         const std::vector<CollisionContact>& contacts, float dt,
                         std::vector<ContactConstants>& constants)
    {
        constants.resize(contacts.size());
        // bodyPairs runs parallel to contacts, and first must be the body of the contact's
        // entityA, or the normal would push the wrong way. These constants serve the following
        // passes as long as positions and masses stay put.
        for (std::size_t k = 0; k < contacts.size(); ++k)
            constants[k] = Prepare(bodies[bodyPairs[k].first], bodies[bodyPairs[k].second], contacts[k], dt);
    }

    void ResolveContacts(std::vector<SolverBody>& bodies,
                         const std::vector<std::pair<std::uint32_t, std::uint32_t>>& bodyPairs,
                         std::vector<CollisionContact>& contacts, const std::vector<ContactConstants>& constants,
                         std::uint64_t passes)
    {
        // Here rather than through ResolveContact, so that the passes inline the resolution.
        for (std::uint64_t pass = 0; pass < passes; ++pass)
            for (std::size_t k = 0; k < contacts.size(); ++k)
                Resolve(bodies[bodyPairs[k].first], bodies[bodyPairs[k].second], contacts[k], constants[k]);
    }

    SolverBody SolverBody::Of(const cRigidBody& body)
    {
        // Aggregate initialization goes by position, so this list has to follow the order of
        // SolverBody's members.
        return SolverBody{body.Position(), body.Velocity,     body.AngularVelocity,
                          body.massData,   body.materialData, body.RotateType == RotateType::Rotatable};
    }

    void CorrectPositions(cRigidBody& a, cRigidBody& b, const CollisionContact& contact)
    {
        const ContactPoint& point = contact.points[0];
        // Written as a negation so that a NaN penetration returns as well.
        if (!(point.penetration > 0.0f))
            return;
        const float s = a.massData.invMass + b.massData.invMass;
        if (s <= DEGENERATE_MASS)
            return; // two immovable bodies: nothing to share the correction between
        // The shift is shared by inverse mass, and an immovable body stays where it is. For
        // penetration 0.11 and inverse masses 1 and 1, c is 0.1 / 2 * 0.8 = 0.04 long, so the pair
        // parts by 0.08 of the 0.1 beyond the slop. Correcting only a part, and nothing within the
        // slop, helps to avoid jitter.
        const Vector3D c = point.normal * (std::max(point.penetration - PENETRATION_SLOP, 0.0f) / s * CORRECTION_FACTOR);
        a.Position() -= c * a.massData.invMass;
        b.Position() += c * b.massData.invMass;
    }
}
