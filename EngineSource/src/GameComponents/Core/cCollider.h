#pragma once
// A collision shape with the contacts of the last detection pass.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector3D.h"

#include <array>
#include <unordered_map>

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
    std::unordered_map<Entity, MathLib::Vector3D> contactMap;

    static std::array<MathLib::Vector3D, MAX_VERTICES> DefaultVertices()
    {
        return {MathLib::Vector3D(0.5f, 0.5f, 1.0f),  MathLib::Vector3D(-0.5f, 0.5f, 1.0f),
                MathLib::Vector3D(-0.5f, -0.5f, 1.0f), MathLib::Vector3D(0.5f, -0.5f, 1.0f),
                MathLib::Vector3D(0.0f, 0.0f, 1.0f),   MathLib::Vector3D(0.0f, 0.0f, 1.0f),
                MathLib::Vector3D(0.0f, 0.0f, 1.0f),   MathLib::Vector3D(0.0f, 0.0f, 1.0f)};
    }
};

DECLARE_COMPONENT(cCollider);
