/*
 * Turns the physics state into plain lists of shapes and draws nothing itself. Update empties the
 * lists before it looks at the switch, so switching off leaves no stale shapes behind. Colliders
 * and velocities come from the system's entities, contacts from the physics system.
 */
#include "Renderer/DebugVisualSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "Debug/Assert.h"
#include "EditorHub/EditorHub.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameSystems/Physics/PhysicsSystem.h"

#include <algorithm>

void DebugVisualSystem::Init()
{
    DeclareSystemSignature<DebugVisualSystem>({COMPONENT_COLLIDER, COMPONENT_TRANSFORM, COMPONENT_RIGIDBODY});
    // The three kinds start enabled, but debugSwitch still gates them all.
    drawColliders = drawContacts = drawVelocities = true;
}

void DebugVisualSystem::Update()
{
    rectangles.clear();
    circles.clear();
    lines.clear();
    if (EditorHub* hub = EditorHub::Get())
    {
        void* packet = nullptr;
        // The first byte of the packet is the switch. When nothing is read, the previous setting
        // stays.
        if (hub->ReadData(packet, Hdl_ENABLE_DEBUGDRAW, false, false, 1) && packet != nullptr)
            debugSwitch = *static_cast<const std::uint8_t*>(packet) != 0;
    }
    if (!debugSwitch)
        return;
    Core& core = Core::Get();
    std::shared_ptr<PhysicsSystem> physics = core.GetSystem<PhysicsSystem>();
    // Only the contact lines need physics, and they test it again.
    ENGINE_ASSERT(physics != nullptr && "Cannot find specifed system");
    if (drawColliders)
        for (Entity e : entities)
        {
            const cCollider* c = core.GetComponent<cCollider>(e);
            if (c == nullptr)
                continue;
            const MathLib::Vector4D colour =
                c->isTrigger ? MathLib::Vector4D(1.0f, 0.1f, 0.9f, 1.0f) : MathLib::Vector4D(0.5f, 1.0f, 0.0f, 1.0f);
            // A polygon is shown by the box of its extents, not by its real outline. A circle's
            // radius is the mean of two extents: 2 and 4 give 3.
            if (c->colliderShape == ColliderShape::AABB || c->colliderShape == ColliderShape::POLY)
                rectangles.push_back({5.0f, colour, c->Extents, c->rotation, c->Position});
            else if (c->colliderShape == ColliderShape::Circle)
                circles.push_back({5.0f, colour, (c->Extents.x + c->Extents.y) * 0.5f, c->Position});
        }
    if (drawVelocities)
        for (Entity e : entities)
        {
            const cRigidBody* body = core.GetComponent<cRigidBody>(e);
            if (body == nullptr)
                continue;
            // The line is as long as the speed: a velocity of (3, 4, 0) draws 5 units.
            const MathLib::Vector3D start = body->Transform.localPosition;
            lines.push_back({10.0f, MathLib::Vector4D(1.0f, 0.0f, 0.0f, 1.0f), start + body->Velocity, start});
        }
    // Contact lines: each contact of the last physics step, its points from the last to the first.
    if (drawContacts && physics != nullptr)
        for (const CollisionContact& contact : physics->GetContacts())
            for (std::size_t i = std::min<std::size_t>(contact.pointCount, contact.points.size()); i-- > 0;)
            {
                // The std::min keeps i inside the array if pointCount is larger. The test comes
                // before the decrement, so two points visit 1 then 0, and none visits nothing.
                const ContactPoint& point = contact.points[i];
                lines.push_back({15.0f, MathLib::Vector4D(1.0f, 0.5f, 0.0f, 1.0f), point.position + point.normal,
                                 point.position});
            }
}
