/*
 * Turns a body's material and scale into mass data and moves its transform by its velocity.
 * ComputeMass has to run after a change of density, scale or body type, since the integration
 * reads the stored inverse mass and not the material. IntegrateVelocity applies force and damping;
 * IntegratePosition moves the body and then calls it again. Neither clears force or torque, so
 * these keep acting until ClearForces is called. The JSON functions store the settings but not the
 * mass data, which has to be computed again after a read.
 */
#include "GameComponents/Core/cRigidBody.h"

#include "Debug/Assert.h"
#include "GameComponents/Core/ComponentJson.h"

#include <rttr/registration>

#include <cmath>

namespace
{
    // An infinite mass has the inverse 0 and a zero mass an infinite one; both are refused here,
    // as is NaN, for which isfinite is false.
    bool Usable(float inverse) { return std::isfinite(inverse) && inverse > 0.0f; }
}

// Each argument is compared on its own, so (2, 1000, 1000, 0.3) sets the density and the dynamic
// friction and keeps the other two. Values are stored unchecked; a density of 0 or below is caught
// later, in ComputeMass. The mass data stay as they were until that call.
void cRigidBody::SetMaterialData(float density, float restitution, float frictionStatic, float frictionDynamic)
{
    if (density != KEEP_MATERIAL_VALUE)
        materialData.density = density;
    if (restitution != KEEP_MATERIAL_VALUE)
        materialData.restitution = restitution;
    if (frictionStatic != KEEP_MATERIAL_VALUE)
        materialData.frictionStatic = frictionStatic;
    if (frictionDynamic != KEEP_MATERIAL_VALUE)
        materialData.frictionDynamic = frictionDynamic;
}

void cRigidBody::ClampVelocity(const MathLib::Vector3D& min, const MathLib::Vector3D& max)
{
    Velocity = MathLib::Vector3DClamp2D(Velocity, min, max);
}

void cRigidBody::ComputeMass()
{
    Transform.RecomputeMatrices(false, true);
    if (RotateType == ::RotateType::NonRotatable)
        Rotation() = 0.0f;
    switch (BodyType)
    {
    case ::BodyType::Kinematic:
    case ::BodyType::Static:
        // All inverses become 0, so no force can change the velocity through them.
        massData = MassData{};
        break;
    case ::BodyType::Dynamic:
    {
        const MathLib::Vector3D& s = Scale();
        // The body counts as a solid rectangle of scale x by y. Density 2 and scale 3 by 4 give
        // mass 24 and inverse mass about 0.0417; the half size (1.5, 2), with z at 0, has square
        // length 6.25, so the inertia is 150.
        const float mass = materialData.density * s.x * s.y;
        const MathLib::Vector3D half = s * 0.5f;
        const float inertia = mass * MathLib::Vector3DSquareLength(half);
        MassData computed{mass, 1.0f / mass, inertia, 1.0f / inertia};
        // Written as a negated test so that a NaN mass is refused too. The inverses are tested as
        // well because a tiny positive mass can still overflow to an infinite inverse.
        if (!(mass > 0.0f) || !Usable(computed.invMass) || !Usable(computed.invInertia))
        {
            // A bad density or scale would give an infinite or negative inverse mass: the body
            // stays where it is until its data are mended.
            if (!badMassReported)
                ENGINE_ASSERT(mass > 0.0f && "Input density must be positive for dynamic objects!");
            // Set after the test above, so a body that stays bad does not raise the assert at
            // every physics step.
            badMassReported = true;
            computed = MassData{};
        }
        else
            badMassReported = false;
        massData = computed;
        break;
    }
    default: // None, and values outside the enumeration: mass data left as they are
        break;
    }
}

void cRigidBody::IntegrateVelocity(float dt)
{
    if (BodyType != ::BodyType::Dynamic)
        return;
    // Force is added before damping, so the new share is damped too: velocity 10, force 60,
    // inverse mass 0.5 and dt 0.1 give (10 + 3) * 0.99 = 12.87. The damping factor is per call and
    // does not depend on dt, so changing how often this runs changes how fast bodies slow down.
    Velocity += force * massData.invMass * dt;
    Velocity *= 0.99f;
    if (RotateType == ::RotateType::Rotatable)
        AngularVelocity = (torque * massData.invMass * dt + AngularVelocity) * 0.98f;
}

void cRigidBody::IntegratePosition(float dt)
{
    if (BodyType == ::BodyType::Static)
    {
        // Dropping the velocity keeps a body that is later switched to another type from setting
        // off with a speed given to it while static.
        Velocity = MathLib::Vector3D();
        return;
    }
    // The move uses the velocity as it was on entry; what the call below adds shows only in the
    // next move. Kinematic bodies and those of type None move here too, but the call below returns
    // at once for them.
    Position() += Velocity * dt;
    if (RotateType == ::RotateType::Rotatable)
        Rotation() += AngularVelocity * dt;
    IntegrateVelocity(dt);
}

// The keys must match those in Deserialize. "isRotatable" holds the RotateType number and not a
// truth value: a rotatable body is written as 0, a non-rotatable one as 1. Force and torque are
// left out.
template <>
bool Serialize<cRigidBody>(JsonWriter& writer, const cRigidBody& b)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "Position", b.Position());
    Write(writer, "Scale", b.Scale());
    Write(writer, "Rotate", b.Rotation());
    Write(writer, "Velocity", b.Velocity);
    Write(writer, "Angular Velocity", b.AngularVelocity);
    Write(writer, "Density", b.materialData.density);
    Write(writer, "Restitution", b.materialData.restitution);
    Write(writer, "Static Friction", b.materialData.frictionStatic);
    Write(writer, "Dynamic Friction", b.materialData.frictionDynamic);
    Write(writer, "Gravity Scale", b.GravityScale);
    WriteInt(writer, "Body Type", static_cast<std::int32_t>(b.BodyType));
    WriteInt(writer, "isRotatable", static_cast<std::int32_t>(b.RotateType));
    Write(writer, "isCullable", b.isCullable);
    writer.EndObject(true);
    return true;
}

// Reads straight into the fields, past the setters, and leaves massData alone, so ComputeMass has
// to follow before the new density or scale has an effect.
template <>
bool Deserialize<cRigidBody>(cRigidBody& b, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadVec3(prefix, "Position", b.Position());
    ReadVec3(prefix, "Scale", b.Scale());
    ReadFloat(prefix, "Rotate", b.Rotation());
    ReadVec3(prefix, "Velocity", b.Velocity);
    ReadFloat(prefix, "Angular Velocity", b.AngularVelocity);
    ReadFloat(prefix, "Density", b.materialData.density);
    ReadFloat(prefix, "Restitution", b.materialData.restitution);
    ReadFloat(prefix, "Static Friction", b.materialData.frictionStatic);
    ReadFloat(prefix, "Dynamic Friction", b.materialData.frictionDynamic);
    ReadFloat(prefix, "Gravity Scale", b.GravityScale);
    ReadEnum(prefix, "Body Type", b.BodyType);
    ReadEnum(prefix, "isRotatable", b.RotateType);
    ReadBool(prefix, "isCullable", b.isCullable);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cRigidBody);

// The reference wrapper policy hands out the member itself, so a change made through reflection
// lands in the component directly, without a setter or a new mass. The mass data of a body are not
// among its reflected properties.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<BodyType>("BodyType")(value("None", BodyType::None),
                                                    value("Kinematic", BodyType::Kinematic),
                                                    value("Dynamic", BodyType::Dynamic),
                                                    value("Static", BodyType::Static));
    registration::enumeration<RotateType>("RotateType")(value("Rotatable", RotateType::Rotatable),
                                                        value("NonRotatable", RotateType::NonRotatable));
    registration::class_<MassData>("Massdata")
        .constructor<>()
        .property("mass", &MassData::mass)(policy::prop::as_reference_wrapper)
        .property("invMass", &MassData::invMass)(policy::prop::as_reference_wrapper)
        .property("inertia", &MassData::inertia)(policy::prop::as_reference_wrapper)
        .property("invInertia", &MassData::invInertia)(policy::prop::as_reference_wrapper);
    registration::class_<MaterialData>("MaterialData")
        .constructor<>()
        .property("density", &MaterialData::density)(policy::prop::as_reference_wrapper)
        .property("restitution", &MaterialData::restitution)(policy::prop::as_reference_wrapper)
        .property("frictionStatic", &MaterialData::frictionStatic)(policy::prop::as_reference_wrapper)
        .property("frictionDynamic", &MaterialData::frictionDynamic)(policy::prop::as_reference_wrapper);
    registration::class_<cRigidBody>("RigidBody Component")
        .constructor<>()(policy::ctor::as_std_shared_ptr)
        .property("Velocity", &cRigidBody::Velocity)(policy::prop::as_reference_wrapper)
        .property("AngularVelocity", &cRigidBody::AngularVelocity)(policy::prop::as_reference_wrapper)
        .property("GravityScale", &cRigidBody::GravityScale)(policy::prop::as_reference_wrapper)
        .property("materialData", &cRigidBody::materialData)(policy::prop::as_reference_wrapper)
        .method("SetMaterialData", &cRigidBody::SetMaterialData)
        .property("BodyType", &cRigidBody::BodyType)(policy::prop::as_reference_wrapper)
        .property("RotateType", &cRigidBody::RotateType)(policy::prop::as_reference_wrapper)
        .property("Transform", &cRigidBody::Transform)(policy::prop::as_reference_wrapper)
        .property("isCullable", &cRigidBody::isCullable)(policy::prop::as_reference_wrapper)
        .method("SetVelocity", &cRigidBody::SetVelocity);
}
