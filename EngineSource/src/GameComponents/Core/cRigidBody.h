#pragma once
// A physics body: velocity, accumulated force, mass data, material and its own transform copy.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Core/cTransform.h"
#include "Math/Vector3D.h"

enum class BodyType : std::int32_t
{
    None = 0,
    Kinematic = 1,
    Dynamic = 2,
    Static = 3,
};

enum class RotateType : std::int32_t
{
    Rotatable = 0,
    NonRotatable = 1,
};

struct MassData
{
    float mass = 0.0f;
    float inverseMass = 0.0f;
    float inertia = 0.0f;
    float inverseInertia = 0.0f;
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
    void AddForce(const MathLib::Vector3D& f) { force += f; }
    void AddVelocity(const MathLib::Vector3D& v) { Velocity += v; }
    void AddVelocityY(float vy) { Velocity.y += vy; }
    void ClearForces()
    {
        force = MathLib::Vector3D();
        torque = 0.0f;
    }
    void SetLinearVelocity(const MathLib::Vector3D& v) { Velocity = v; }
    void SetVelocityX(float vx) { Velocity.x = vx; }
    void SetVelocityY(float vy) { Velocity.y = vy; }
    void SetGravityScale(float scale) { GravityScale = scale; }
    void SetBodyType(int type) { BodyType = static_cast<::BodyType>(type); }
    void SetTransform(const cTransform& transform) { Transform = transform; }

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
};

DECLARE_COMPONENT(cRigidBody);
