/*
 * Derives a collider's world-space shape from its body and answers questions about its contacts.
 * UpdateFromBody applies pending size resets, computes centre and half extents, then builds the
 * bounding box, the turned vertices and the edge normals, each stage using the one before. The
 * results are stored in the component, so they are stale once the body moves until the next
 * update. IsGrounded and IsCollidingWithName only read contactMap. JSON carries the settings and
 * part of the derived state, but not the contacts.
 */
#include "GameComponents/Core/cCollider.h"

#include "Architecture/ECS/Core.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/ComponentJson.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameComponents/Graphics/cSprite.h"

#include <rttr/registration>

#include <cfloat>
#include <cmath>

namespace
{
    // Converts sprite pixels to world units: a sprite 512 pixels wide with MaxUV.x of 0.5 gives a
    // collider 512 / 256 * 0.5 = 1 unit wide, hence extents of -0.5 and 0.5.
    constexpr float PIXELS_PER_UNIT = 256.0f;
    // An edge component below this squares to a finite float.
    constexpr float AXIS_EDGE_LIMIT = 1e18f;

    // Bits of cCollider::reported.
    constexpr std::uint8_t REPORTED_ZERO_EDGE = 1;
    // Each kind of report has its own bit, so one kind does not silence another; a new one needs
    // the next free power of two.
    constexpr std::uint8_t REPORTED_SHAPE = 2;
    constexpr std::uint8_t REPORTED_VERTEX_COUNT = 4;

    // Updates repeat for as long as the bad data stays, so the bit is what keeps the log to one
    // line per collider and kind.
    void ReportOnce(cCollider& c, std::uint8_t bit, const std::string& message)
    {
        if (c.reported & bit)
            return;
        c.reported |= bit;
        Debug::Diagnostic("Collider", "entity " + std::to_string(c.entityID) + ": " + message);
    }
}

// The order of the steps matters: resets change the local extents the box is built from, and the
// vertex count is limited before the arrays are indexed.
void cCollider::UpdateFromBody(const cRigidBody& body)
{
    if (resetColliderToSprite)
    {
        // Cleared before the lookup, so a missing sprite is reported once per request rather than
        // on each update.
        resetColliderToSprite = false;
        const cSprite* sprite = Core::Get().GetComponent<cSprite>(entityID);
        if (!sprite)
            Debug::Diagnostic("Collider", "entity " + std::to_string(entityID) +
                                              " has no sprite to size its collider to; the size is kept");
        else
        {
            const MathLib::Vector3D size(sprite->Dimension.x / PIXELS_PER_UNIT * sprite->MaxUV.x,
                                         sprite->Dimension.y / PIXELS_PER_UNIT * sprite->MaxUV.y, 0.0f);
            AABB.MaxExtent = size * 0.5f;
            AABB.MinExtent = -AABB.MaxExtent;
        }
    }
    if (resetColliderToRigidBody)
    {
        // Runs after the sprite reset, so when both are requested the body's scale wins. A scale
        // of 2 by 1 gives half extents of 1 and 0.5.
        resetColliderToRigidBody = false;
        AABB.MaxExtent = body.Scale() * 0.5f;
        AABB.MinExtent = -AABB.MaxExtent;
    }
    if (VerticesCount > MAX_VERTICES)
    {
        ReportOnce(*this, REPORTED_VERTEX_COUNT,
                   "a polygon holds at most 8 vertices; the first 8 of " + std::to_string(VerticesCount) + " are used");
        // The limit is written back, so the field itself changes and a later save holds 8.
        VerticesCount = MAX_VERTICES;
    }
    if (TestedShape() != colliderShape)
        ReportOnce(*this, REPORTED_SHAPE,
                   "collider shape " + std::to_string(static_cast<std::int32_t>(colliderShape)) +
                       " is not a shape; it is never tested");

    const MathLib::Vector3D& p = body.Position();
    const MathLib::Vector3D a = p + AABB.MinExtent;
    const MathLib::Vector3D b = p + AABB.MaxExtent;
    // The extents need not be symmetric, so the centre can differ from the body's position. With
    // the body at x = 10 and extents from -1 to 3, the box runs from 9 to 13: Position.x is 11 and
    // Extents.x is 2. The extent offset scales the size around that centre without moving it.
    Position = a + (b - a) * 0.5f;
    Extents = (b - a) * 0.5f * extentOffset;
    rotation = body.Rotation();
    // The change is lasting: a box whose body may rotate stays a polygon, and is saved as one,
    // even if the body later stops being rotatable. It has to come before the bounding box below,
    // which depends on the shape.
    if (body.RotateType == RotateType::Rotatable && colliderShape == ColliderShape::AABB)
        colliderShape = ColliderShape::POLY;
    AABB.Min = Position - Extents;
    AABB.Max = Position + Extents;

    const float ex = Extents.x, ey = Extents.y, ez = Extents.z;
    // The first four vertices are rewritten from the extents on each update, so values loaded or
    // set for them do not last; only vertices 4 to 7 keep their own. The corners run
    // counter-clockwise with y pointing up, and the outward normals below rely on that direction.
    vertices[0] = MathLib::Vector3D(ex, ey, 1.0f + ez);
    vertices[1] = MathLib::Vector3D(-ex, ey, 1.0f + ez);
    vertices[2] = MathLib::Vector3D(-ex, -ey, 1.0f - ez);
    vertices[3] = MathLib::Vector3D(ex, -ey, 1.0f - ez);

    if (colliderShape != ColliderShape::AABB)
    {
        // The half diagonal reaches the corners at any angle, so the bounds need no recalculation
        // from the turned corners. Half extents of 3 and 4 give a radius of 5. Position's z is
        // kept for both bounds.
        const float r = MathLib::Vector3DLength(Extents);
        AABB.Min = Position - MathLib::Vector3D(r, r, 0.0f);
        AABB.Max = Position + MathLib::Vector3D(r, r, 0.0f);
    }

    // Every vertex is a point (w = 1) turned and placed around Position. The box corners
    // already carry the extent offset through Extents; the other vertices take it here.
    const std::uint32_t n = UsedVertexCount();
    // Exact at +-0 (cos 1, sin the angle itself), without the calls.
    const bool unturned = rotation == 0.0f;
    const float c = unturned ? 1.0f : std::cos(rotation);
    const float s = unturned ? rotation : std::sin(rotation);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const float k = i < 4 ? 1.0f : extentOffset;
        const float x = vertices[i].x * k;
        const float y = vertices[i].y * k;
        // The standard counter-clockwise turn followed by the move to the centre: with a quarter
        // turn, local (1, 0) lands at Position + (0, 1).
        worldVertices[i] = MathLib::Vector3D(c * x - s * y + Position.x, s * x + c * y + Position.y, 1.0f);
    }
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // The last vertex connects back to the first, closing the polygon. This needs a second
        // loop because an edge uses the next vertex, which must already be in world space.
        const MathLib::Vector3D e = worldVertices[i + 1 < n ? i + 1 : 0] - worldVertices[i];
        const MathLib::Vector3D outward(e.y, -e.x, 0.0f);
        // An axis-aligned edge (every edge of a box that does not turn): the square root of a
        // rounded square is the length itself, so the division gives the zero and the +-1 as
        // they stand, bit for bit.
        const float ax = std::fabs(e.x), ay = std::fabs(e.y);
        // The top edge of a box 4 wide runs from right to left, so e is (-4, 0), outward is (0, 4)
        // and the normal becomes (0, 1).
        if (e.y == 0.0f && ax > FLT_EPSILON && ax < AXIS_EDGE_LIMIT)
            faceNormals[i] = MathLib::Vector3D(e.y, std::copysign(1.0f, outward.y), 0.0f);
        else if (e.x == 0.0f && ay > FLT_EPSILON && ay < AXIS_EDGE_LIMIT)
            faceNormals[i] = MathLib::Vector3D(std::copysign(1.0f, e.y), outward.y, 0.0f);
        else if (const float length = MathLib::Vector3DLength(outward); length > FLT_EPSILON)
            faceNormals[i] = outward / length;
        else
        {
            // Dividing by a length near zero would give infinite or NaN components; a zero normal
            // keeps the array finite.
            faceNormals[i] = MathLib::Vector3D();
            // An edge of infinite or NaN vertices is no zero-length edge: such a body is reported
            // and held by the physics step.
            if (std::isfinite(e.x) && std::isfinite(e.y))
                ReportOnce(*this, REPORTED_ZERO_EDGE, "a polygon edge has zero length (a collider of zero width or "
                                                      "height); it gets a zero normal");
        }
    }
    // The smaller half extent, so the circle fits inside the box: extents of 2 and 0.5 give 0.5.
    // The extent offset is already included.
    radius = Extents.x <= Extents.y ? Extents.x : Extents.y;
}

bool cCollider::IsGrounded() const
{
    Core& core = Core::Get();
    for (const auto& [other, normal] : contactMap)
    {
        // Normals point from the other collider toward this one, so a positive y means the other
        // lies below. Writing the test as a negated comparison also rejects a NaN, for which every
        // comparison is false.
        if (!(normal.y > FLT_EPSILON))
            continue;
        // Entries of entities destroyed since the map was filled are skipped.
        const cCollider* collider = core.GetComponent<cCollider>(other);
        if (collider && !collider->isTrigger)
            return true;
    }
    return false;
}

// Looks up the info component of one contact after another until a name matches exactly, case
// included. Contacts without that component are passed over.
bool cCollider::IsCollidingWithName(const std::string& name) const
{
    Core& core = Core::Get();
    for (const auto& entry : contactMap)
    {
        const cEntityInfo* info = core.GetComponent<cEntityInfo>(entry.first);
        if (info && info->entityName == name)
            return true;
    }
    return false;
}

template <>
bool Serialize<cCollider>(JsonWriter& writer, const cCollider& c)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "Position", c.Position);
    Write(writer, "Extents", c.Extents);
    Write(writer, "min", c.AABB.Min);
    Write(writer, "max", c.AABB.Max);
    Write(writer, "minExtent", c.AABB.MinExtent);
    Write(writer, "maxExtent", c.AABB.MaxExtent);
    Write(writer, "Rotation", c.rotation);
    WriteUint(writer, "Entity ID", c.entityID);
    // The limited count is used for both the number and the list, so a count above 8 neither reads
    // past the array nor disagrees with the points written.
    const std::uint32_t n = c.UsedVertexCount();
    WriteUint(writer, "Vertices Count", n);
    writer.Key("Vertices", true).StartArray(false);
    // These are the local vertices. World vertices, normals and radius are not saved, since
    // UpdateFromBody computes them again.
    for (std::uint32_t i = 0; i < n; ++i)
        writer.Float3(c.vertices[i].x, c.vertices[i].y, c.vertices[i].z);
    writer.EndArray(false);
    WriteInt(writer, "Collider Shape", static_cast<std::int32_t>(c.colliderShape));
    Write(writer, "isTrigger", c.isTrigger);
    Write(writer, "isCollided", c.isCollided);
    Write(writer, "Extent Offset", c.extentOffset);
    writer.EndObject(true);
    return true;
}

// Derived values such as Position and the bounds hold only until the next UpdateFromBody replaces
// them from the body and the local extents.
template <>
bool Deserialize<cCollider>(cCollider& c, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadUint(prefix, "Entity ID", c.entityID);
    ReadVec3(prefix, "Position", c.Position);
    ReadVec3(prefix, "Extents", c.Extents);
    ReadVec3(prefix, "min", c.AABB.Min);
    ReadVec3(prefix, "max", c.AABB.Max);
    ReadVec3(prefix, "minExtent", c.AABB.MinExtent);
    ReadVec3(prefix, "maxExtent", c.AABB.MaxExtent);
    ReadFloat(prefix, "Rotation", c.rotation);
    if (ReadUint(prefix, "Vertices Count", c.VerticesCount) && c.VerticesCount > cCollider::MAX_VERTICES)
    {
        Debug::Diagnostic("Collider", "\"Vertices Count\" " + std::to_string(c.VerticesCount) +
                                          " is above 8; 8 are used");
        // The count and the list are read independently: a list of 6 points with a count of 4
        // fills six vertices, of which the first four are used.
        c.VerticesCount = cCollider::MAX_VERTICES;
    }
    if (const rapidjson::Value* list = Find(prefix, "Vertices"); list && list->IsArray())
    {
        if (list->Size() > cCollider::MAX_VERTICES)
            Debug::Diagnostic("Collider", "\"Vertices\" holds " + std::to_string(list->Size()) +
                                              " points; the first 8 are read");
        // Limited by the list and by the array, so a short list leaves the remaining vertices as
        // they were.
        for (rapidjson::SizeType i = 0; i < list->Size() && i < cCollider::MAX_VERTICES; ++i)
        {
            const rapidjson::Value& point = (*list)[i];
            // The types are checked first because rapidjson's accessors require a matching type. A
            // malformed point is skipped without shifting the rest: if point 5 is bad, point 6
            // still goes to vertex 6. Numbers after the third are ignored.
            if (point.IsArray() && point.Size() >= 3 && point[0].IsNumber() && point[1].IsNumber() &&
                point[2].IsNumber())
                c.vertices[i] = MathLib::Vector3D(SaturatedFloat(point[0].GetDouble()),
                                                  SaturatedFloat(point[1].GetDouble()),
                                                  SaturatedFloat(point[2].GetDouble()));
        }
    }
    ReadEnum(prefix, "Collider Shape", c.colliderShape);
    ReadBool(prefix, "isTrigger", c.isTrigger);
    ReadBool(prefix, "isCollided", c.isCollided);
    ReadFloat(prefix, "Extent Offset", c.extentOffset);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cCollider);

// Writing Position, Extents, rotation or radius through reflection lasts only until the next
// UpdateFromBody. Lasting size changes go through MinExtent and MaxExtent, the extent offset or
// the two reset flags. The vertices and contacts are not reflected.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<ColliderShape>("ColliderShape")(
        value("None", ColliderShape::None), value("Circle", ColliderShape::Circle), value("AABB", ColliderShape::AABB),
        value("POLY", ColliderShape::POLY), value("SHAPE_COUNT", ColliderShape::SHAPE_COUNT));
    registration::class_<AABB>("AABB")
        .property("Max", &AABB::Max)(policy::prop::as_reference_wrapper)
        .property("Min", &AABB::Min)(policy::prop::as_reference_wrapper)
        .property("MaxExtent", &AABB::MaxExtent)(policy::prop::as_reference_wrapper)
        .property("MinExtent", &AABB::MinExtent)(policy::prop::as_reference_wrapper);
    registration::class_<cCollider>("Collider")
        .property("Position", &cCollider::Position)(policy::prop::as_reference_wrapper)
        .property("Extents", &cCollider::Extents)(policy::prop::as_reference_wrapper)
        .property("extentOffset", &cCollider::extentOffset)(policy::prop::as_reference_wrapper)
        .property("rotation", &cCollider::rotation)(policy::prop::as_reference_wrapper)
        .property("AABB", &cCollider::AABB)(policy::prop::as_reference_wrapper)
        .property("VerticesCount", &cCollider::VerticesCount)(policy::prop::as_reference_wrapper)
        .property("radius", &cCollider::radius)(policy::prop::as_reference_wrapper)
        .property("isCollided", &cCollider::isCollided)(policy::prop::as_reference_wrapper)
        .property("isTrigger", &cCollider::isTrigger)(policy::prop::as_reference_wrapper)
        .property("entityID", &cCollider::entityID)(policy::prop::as_reference_wrapper)
        .property("colliderShape", &cCollider::colliderShape)(policy::prop::as_reference_wrapper)
        .property("resetColliderToSprite", &cCollider::resetColliderToSprite)(policy::prop::as_reference_wrapper)
        .property("resetColliderToRigidBody", &cCollider::resetColliderToRigidBody)(policy::prop::as_reference_wrapper)
        .method("SetMinExtent", &cCollider::SetMinExtent)
        .method("SetMaxExtent", &cCollider::SetMaxExtent);
}
