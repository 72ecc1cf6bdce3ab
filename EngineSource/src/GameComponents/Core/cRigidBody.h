#pragma once
// A physics body: velocity, accumulated force, mass data, material and its own transform copy.
// The body's position, rotation and scale are the local fields of `Transform` and its first
// matrix is `Transform.localMatrix`; the physics step fills them from the entity's global
// transform and writes them back.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Core/cTransform.h"
#include "Math/Vector3D.h"

enum class BodyType : std::int32_t
{
    None = 0,      // moves with its velocity; mass data kept as they are
    Kinematic = 1, // moves with its velocity; no mass
    Dynamic = 2,   // gravity, forces and damping; mass from density and scale
    Static = 3,    // never moved by the physics
};

enum class RotateType : std::int32_t
{
    Rotatable = 0,
    NonRotatable = 1,
};

struct MassData
{
    float mass = 0.0f;
    float invMass = 0.0f;
    float inertia = 0.0f;
    float invInertia = 0.0f;
};

struct MaterialData
{
    float density = 1.0f;
    float restitution = 0.1f;
    float frictionStatic = 0.9f;
    float frictionDynamic = 0.9f;
};

class cRigidBody : public Component
{
public:
    // An argument of exactly 1000 leaves its field unchanged.
    static constexpr float KEEP_MATERIAL_VALUE = 1000.0f;

    void SetMaterialData(float density, float restitution, float frictionStatic, float frictionDynamic);
    void SetVelocity(const MathLib::Vector3D& v) { Velocity = v; }
    void SetLinearVelocity(const MathLib::Vector3D& v) { Velocity = v; }
    void SetVelocityX(float vx) { Velocity.x = vx; }
    void SetVelocityY(float vy) { Velocity.y = vy; }
    void AddVelocity(const MathLib::Vector3D& v) { Velocity += v; }
    void AddVelocityY(float vy) { Velocity.y += vy; }
    // Upper bound tested first, per axis; z kept.
    void ClampVelocity(const MathLib::Vector3D& min, const MathLib::Vector3D& max);
    void AddForce(const MathLib::Vector3D& f) { force += f; }
    void ClearForces()
    {
        force = MathLib::Vector3D();
        torque = 0.0f;
    }
    void SetGravityScale(float scale) { GravityScale = scale; }
    void SetBodyType(int type) { BodyType = static_cast<::BodyType>(type); }
    void SetTransform(const cTransform& transform) { Transform = transform; }

    // Rebuilds the body matrix and the mass data (twice per physics step).
    void ComputeMass();
    // Force and damping on a dynamic body's velocities.
    void IntegrateVelocity(float dt);
    // Moves the body by its velocity, then runs the velocity step again for a dynamic body.
    void IntegratePosition(float dt);

    MathLib::Vector3D& Position() { return Transform.localPosition; }
    const MathLib::Vector3D& Position() const { return Transform.localPosition; }
    float& Rotation() { return Transform.localRotation; }
    float Rotation() const { return Transform.localRotation; }
    MathLib::Vector3D& Scale() { return Transform.localScale; }
    const MathLib::Vector3D& Scale() const { return Transform.localScale; }

    cTransform Transform;
    MathLib::Vector3D Velocity;
    float AngularVelocity = 0.0f;
    MassData massData;
    MaterialData materialData;
    MathLib::Vector3D force;
    float torque = 0.0f;
    float GravityScale = 1.0f;
    ::BodyType BodyType = ::BodyType::Static;
    ::RotateType RotateType = ::RotateType::NonRotatable;
    bool isCullable = true;
    // Run-time: the bad-mass report was made; cleared once the mass is valid again.
    bool badMassReported = false;
};

DECLARE_COMPONENT(cRigidBody);
