/*
 * Tests each body against a magnitude limit at both ends of a physics step and puts a remembered
 * state back when it fails. Admit comes first and bars a failing body from the step; Settle comes
 * last and either stores the new state or restores the old one. They share _last, one slot per
 * entity id, and both leave the restoring, reporting and force clearing to Hold. Admit stores
 * nothing, so a restored state was accepted by an earlier Settle.
 */
#include "GameSystems/Physics/BodyStateGuard.h"

#include "Architecture/ECS/Core.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cRigidBody.h"

#include <cmath>
#include <initializer_list>

namespace
{
    bool InRange(float value)
    {
        // False for NaN as well.
        return std::fabs(value) <= BodyStateGuard::MAX_BODY_MAGNITUDE;
    }

    bool InRange(const MathLib::Vector3D& v)
    {
        return InRange(v.x) && InRange(v.y) && InRange(v.z);
    }

    bool BodyInRange(const cRigidBody& body)
    {
        const MassData& m = body.massData;
        const MaterialData& material = body.materialData;
        // The inverses are tested beside the masses because a tiny mass passes while its inverse
        // does not: 1e-20 is in range, 1e20 is beyond 1e18.
        for (const float value : {body.Rotation(), body.AngularVelocity, body.torque, body.GravityScale, m.mass,
                                  m.invMass, m.inertia, m.invInertia, material.density, material.restitution,
                                  material.frictionStatic, material.frictionDynamic})
            if (!InRange(value))
                return false;
        return InRange(body.Position()) && InRange(body.Scale()) && InRange(body.Velocity) && InRange(body.force);
    }

    std::string EntityText(Entity entity)
    {
        std::string text = "Entity " + std::to_string(entity);
        if (const cEntityInfo* info = Core::Get().GetComponent<cEntityInfo>(entity))
            text += " (\"" + Debug::Printable(info->entityName) + "\")";
        return text;
    }
}

BodyStateGuard::BodyStateGuard() : _last(MAX_ENTITIES)
{
}

bool BodyStateGuard::Admit(Entity entity, cRigidBody& body)
{
    if (entity >= _last.size())
        return true;
    if (BodyInRange(body))
        return true;
    Hold(entity, body);
    return false;
}

void BodyStateGuard::Settle(Entity entity, cRigidBody& body)
{
    if (entity >= _last.size())
        return;
    if (!BodyInRange(body))
    {
        Hold(entity, body);
        return;
    }
    LastState& last = _last[entity];
    last.position = body.Position();
    last.rotation = body.Rotation();
    last.velocity = body.Velocity;
    last.angularVelocity = body.AngularVelocity;
    last.known = true;
}

void BodyStateGuard::Forget(Entity entity)
{
    if (entity < _last.size())
        _last[entity] = LastState{};
}

void BodyStateGuard::Hold(Entity entity, cRigidBody& body)
{
    LastState& last = _last[entity];
    // The flag stays set until Forget resets the slot, so a body held step after step is logged
    // once.
    if (!last.reported)
    {
        last.reported = true;
        Debug::Diagnostic("PhysicsSystem", EntityText(entity) +
                                               ": its velocity, position or mass data are not finite (or beyond " +
                                               "1e18); it is held at its last finite state until they are mended.");
    }
    // Mass, material and scale are left as they are, so a body whose mass data are bad keeps
    // failing Admit until something else changes them.
    if (last.known)
    {
        body.Position() = last.position;
        body.Rotation() = last.rotation;
        body.Velocity = last.velocity;
        body.AngularVelocity = last.angularVelocity;
    }
    else
    {
        // Nothing in range was ever seen: the body stays where the scene put it, at rest.
        body.Velocity = MathLib::Vector3D();
        body.AngularVelocity = 0.0f;
    }
    body.ClearForces();
}
