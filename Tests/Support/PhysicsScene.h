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
    struct BodySpec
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

    class PhysicsScene
    {
    public:
        explicit PhysicsScene(World& world) : world(world), physics(world.GetSystemManager().GetSystem<PhysicsSystem>()) {}

        // An entity with a transform, a body and a collider sized to the body's scale.
        Entity Add(const BodySpec& spec, const std::string& name = "Body")
        {
            const Entity e = world.CreateEntity(name, true);
            AddTo(e, spec);
            return e;
        }

        // The same components on an entity that exists already.
        void AddTo(Entity e, const BodySpec& spec)
        {
            auto transform = std::make_unique<cTransform>();
            transform->SetGlobalPosition(spec.position, true);
            transform->SetGlobalScale(spec.scale);
            transform->SetGlobalRotation(spec.rotation);
            auto body = std::make_unique<cRigidBody>();
            body->BodyType = spec.type;
            body->RotateType = spec.rotate;
            body->isCullable = spec.cullable;
            auto collider = std::make_unique<cCollider>();
            collider->colliderShape = spec.shape;
            collider->isTrigger = spec.trigger;
            collider->SetMaxExtent(spec.scale * 0.5f);
            collider->SetMinExtent(-(spec.scale * 0.5f));
            world.AddComponent<cTransform>(e, std::move(transform));
            world.AddComponent<cRigidBody>(e, std::move(body));
            world.AddComponent<cCollider>(e, std::move(collider));
        }

        void Step(int steps = 1)
        {
            for (int i = 0; i < steps; ++i)
                physics->Update();
        }

        cRigidBody& Body(Entity e) { return *world.GetComponentManager().GetComponent<cRigidBody>(e); }
        cCollider& Collider(Entity e) { return *world.GetComponentManager().GetComponent<cCollider>(e); }
        cTransform& Transform(Entity e) { return *world.GetComponentManager().GetComponent<cTransform>(e); }

        World& world;
        std::shared_ptr<PhysicsSystem> physics;
    };
}
