/*
 * Turns short body descriptions into entities with transform, rigid body and collider, and steps
 * the world's physics system by hand. A BodyDesc comes from one of the Desc overloads or is filled
 * in directly; Add creates an entity for it and leaves the components to AddTo. Step calls only
 * the physics system's Update, and the accessors then read the stored components to show what it
 * did. The scene keeps a reference to the world, which must outlive it.
 */
#pragma once
// Builds physics bodies in the current world of a headless Core and steps its physics system
// (tests and benchmarks share it).

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameComponents/Core/cTransform.h"
#include "GameSystems/Physics/PhysicsSystem.h"

#include <memory>
#include <string>

namespace TestSupport
{
    // The defaults give an upright dynamic box of one unit that is solid and cullable, so a test
    // sets only the fields it is about.
    struct BodyDesc
    {
        MathLib::Vector3D position{0.0f, 0.0f, 1.0f};
        MathLib::Vector3D scale{1.0f, 1.0f, 0.0f};
        BodyType type = BodyType::Dynamic;
        ColliderShape shape = ColliderShape::AABB;
        RotateType rotate = RotateType::NonRotatable;
        bool cullable = true;
        bool trigger = false;
        float rotation = 0.0f;
    };

    // A body at (x, y) on layer 1, scale wide and high.
    inline BodyDesc Desc(float x, float y, BodyType type, ColliderShape shape,
                         MathLib::Vector3D scale = MathLib::Vector3D(1, 1, 0))
    {
        // Rotation, culling and trigger are not parameters and keep their defaults; callers change
        // them on the returned value.
        BodyDesc s;
        s.position = MathLib::Vector3D(x, y, 1);
        s.scale = scale;
        s.type = type;
        s.shape = shape;
        return s;
    }

    // The type of the fourth argument picks the overload: a shape goes to the one above, a scale
    // comes here and means a box.
    inline BodyDesc Desc(float x, float y, BodyType type, MathLib::Vector3D scale = MathLib::Vector3D(1, 1, 0))
    {
        return Desc(x, y, type, ColliderShape::AABB, scale);
    }

    class PhysicsScene
    {
    public:
        // The system is looked up once, here, so the world must have its PhysicsSystem before the
        // scene is made.
        explicit PhysicsScene(World& world) : world(world), physics(world.GetSystemManager().GetSystem<PhysicsSystem>()) {}

        // An entity with a transform, a body and a collider sized to the body's scale.
        Entity Add(const BodyDesc& desc, const std::string& name = "Body")
        {
            const Entity e = world.CreateEntity(name, true);
            AddTo(e, desc);
            return e;
        }

        // The same components on an entity that exists already.
        void AddTo(Entity e, const BodyDesc& desc)
        {
            // The components are filled in before the world takes ownership, so it receives them
            // complete. The local pointers are empty after the moves; later changes go through
            // Body, Collider and Transform.
            auto transform = std::make_unique<cTransform>();
            transform->SetGlobalPosition(desc.position, true);
            transform->SetGlobalScale(desc.scale);
            transform->SetGlobalRotation(desc.rotation);
            auto body = std::make_unique<cRigidBody>();
            body->BodyType = desc.type;
            body->RotateType = desc.rotate;
            body->isCullable = desc.cullable;
            auto collider = std::make_unique<cCollider>();
            collider->colliderShape = desc.shape;
            collider->isTrigger = desc.trigger;
            // The extents are half the scale on either side of the centre: a scale of (4, 2, 0)
            // gives (2, 1, 0) and (-2, -1, 0).
            collider->SetMaxExtent(desc.scale * 0.5f);
            collider->SetMinExtent(-(desc.scale * 0.5f));
            world.AddComponent<cTransform>(e, std::move(transform));
            world.AddComponent<cRigidBody>(e, std::move(body));
            world.AddComponent<cCollider>(e, std::move(collider));
        }

        void Step(int steps = 1)
        {
            for (int i = 0; i < steps; ++i)
                physics->Update();
        }

        // These three dereference the lookup without a check, so the entity must have the
        // component.
        cRigidBody& Body(Entity e) { return *world.GetComponentManager().GetComponent<cRigidBody>(e); }
        cCollider& Collider(Entity e) { return *world.GetComponentManager().GetComponent<cCollider>(e); }
        cTransform& Transform(Entity e) { return *world.GetComponentManager().GetComponent<cTransform>(e); }

        World& world;
        std::shared_ptr<PhysicsSystem> physics;
    };
}
