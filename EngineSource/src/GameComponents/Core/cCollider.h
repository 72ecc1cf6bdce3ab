#pragma once
// A collision shape with the contacts of the last detection pass.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Core/ContactMap.h"
#include "Math/Vector3D.h"

#include <array>
#include <string>

class cRigidBody;

enum class ColliderShape : std::int32_t
{
    None = 0,
    Circle = 1,
    AABB = 2, // axis-aligned box
    POLY = 3, // convex polygon
    SHAPE_COUNT = 4,
};

// Bounding box and local extents of a collider.
struct AABB
{
    MathLib::Vector3D Max;
    MathLib::Vector3D Min;
    MathLib::Vector3D MaxExtent{0.5f, 0.5f, 0.0f};
    MathLib::Vector3D MinExtent{-0.5f, -0.5f, 0.0f};
};

class cCollider : public Component
{
public:
    static constexpr unsigned MAX_VERTICES = 8;

    void SetMinExtent(const MathLib::Vector3D& v) { AABB.MinExtent = v; }
    void SetMaxExtent(const MathLib::Vector3D& v) { AABB.MaxExtent = v; }

    // Start of every physics step in which the body takes part.
    void ResetContacts()
    {
        isCollided = false;
        contactMap.clear();
    }
    // Rebuilds position, extents, bounding box, world polygon, normals and radius from the body.
    void UpdateFromBody(const cRigidBody& body);
    // Resting on a solid collider: a contact from below whose other collider is no trigger.
    bool IsGrounded() const;
    // Touching an entity of that name in the last detection pass (triggers count).
    bool IsCollidingWithName(const std::string& name) const;

    // VerticesCount limited to the arrays.
    std::uint32_t UsedVertexCount() const { return VerticesCount < MAX_VERTICES ? VerticesCount : MAX_VERTICES; }
    // The shape as the tests see it: values outside None..POLY count as None.
    ColliderShape TestedShape() const
    {
        const auto value = static_cast<std::int32_t>(colliderShape);
        return value >= 0 && value < static_cast<std::int32_t>(ColliderShape::SHAPE_COUNT) ? colliderShape
                                                                                         : ColliderShape::None;
    }

    MathLib::Vector3D Position;
    MathLib::Vector3D Extents;
    float extentOffset = 1.0f;
    float rotation = 0.0f;
    ::AABB AABB;
    bool resetColliderToSprite = false;
    bool resetColliderToRigidBody = false;
    std::array<MathLib::Vector3D, MAX_VERTICES> vertices = DefaultVertices();
    std::array<MathLib::Vector3D, MAX_VERTICES> worldVertices = DefaultVertices();
    std::array<MathLib::Vector3D, MAX_VERTICES> faceNormals{};
    std::uint32_t VerticesCount = 4;
    float radius = 0.0f;
    ColliderShape colliderShape = ColliderShape::AABB;
    bool isCollided = false;
    bool isTrigger = false;
    Entity entityID = 0;
    // Other entity -> contact normal pointing from that entity's collider toward this one.
    ContactMap contactMap;
    // Run-time: bad-data reports already made for this collider (one line each).
    std::uint8_t reported = 0;

    static std::array<MathLib::Vector3D, MAX_VERTICES> DefaultVertices()
    {
        return {MathLib::Vector3D(0.5f, 0.5f, 1.0f),  MathLib::Vector3D(-0.5f, 0.5f, 1.0f),
                MathLib::Vector3D(-0.5f, -0.5f, 1.0f), MathLib::Vector3D(0.5f, -0.5f, 1.0f),
                MathLib::Vector3D(0.0f, 0.0f, 1.0f),   MathLib::Vector3D(0.0f, 0.0f, 1.0f),
                MathLib::Vector3D(0.0f, 0.0f, 1.0f),   MathLib::Vector3D(0.0f, 0.0f, 1.0f)};
    }
};

DECLARE_COMPONENT(cCollider);
