#pragma once
// Moves every rigid body of a world at the fixed step of 1/60 s: gathers the bodies (leaving
// out cullable ones far outside the camera view), integrates them, detects contacts through
// the AABB tree and the shape tests, resolves them by impulses and positional correction and
// writes the bodies back into the transforms.

#include "Architecture/ECS/System.h"
#include "GameSystems/Physics/AABBTree.h"
#include "GameSystems/Physics/BodyStateGuard.h"
#include "GameSystems/Physics/Collision.h"

#include <cstdint>
#include <vector>

class cTransform;
class Camera;
class World;

class PhysicsSystem : public System
{
public:
    PhysicsSystem();

    void Init() override;
    void Update() override; // one step of 1/60 s
    void Render() override {}
    void OnEntityAdded(Entity entity) override;
    void OnEntityRemoved(Entity entity) override;

    // Take effect at the next step.
    void SetIterations(std::uint64_t count) { iterations = count; }
    void SetCollisionDetection(bool on) { collisionDetection = on; }
    void SetImpulseResolution(bool on) { impulseResolution = on; }
    void SetPositionalCorrection(bool on) { positionalCorrection = on; }
    void SetUseAABBTree(bool on) { useAABBTree = on; }

    // Entities taking part in the current (or last) step, ascending.
    const std::vector<Entity>& GetGatheredEntities() const { return gathered; }
    const std::vector<CollisionContact>& GetContacts() const { return contacts; }

    std::uint64_t iterations = 5;
    bool collisionDetection = true;
    bool impulseResolution = true;
    bool positionalCorrection = true;
    bool useAABBTree = true;
    // Contacts of the current step, in detection order (the solver's order).
    std::vector<CollisionContact> contacts;
    AABBTree tree;

private:
    void Gather();
    // The detection stage of a step: fills contacts and the gathered colliders' contact maps.
    void DetectCollisions();
    // The impulse passes over the step's contacts.
    void Solve(float dt);
    bool Visible(const cCollider& collider, const Camera& camera) const;
    // Marks both colliders and fills their contact maps from a hit.
    void RecordContactMaps(const CollisionContact& contact);
    bool Resolvable(const cCollider& a, const cCollider& b, const cRigidBody& bodyA, const cRigidBody& bodyB) const;
    // Whether a gathered body takes part in the step; a held one is taken out of the maps.
    bool AdmitBody(Entity e);

    // Nulls the maps' entries of the gathered entities.
    void ForgetComponents();

    World* _world = nullptr; // of the latest step
    // Indexed by entity id, during a step only: the components of the gathered entities, null
    // for the others.
    std::vector<cCollider*> colliderMap;
    std::vector<cRigidBody*> bodyMap;
    std::vector<cTransform*> transformMap;
    std::vector<Entity> gathered;
    // Scratch of the detection pass, kept between steps to avoid allocating.
    std::vector<cCollider*> _gatheredColliders;
    std::vector<std::uint32_t> _slotOfEntity;
    BroadPhaseScratch _broadPhase;
    std::vector<ColliderPair> _pairs;
    std::vector<Collision::SolverBody> _solverBodies; // in gathered order
    std::vector<std::uint32_t> _solverIndex; // entity id -> index in _solverBodies
    std::vector<std::pair<std::uint32_t, std::uint32_t>> _contactBodies; // per contact
    std::vector<Collision::ContactConstants> _contactConstants; // per contact
    BodyStateGuard _bodyGuard;

};
