/*
 * Each step first collects the components of the participating entities into three tables indexed
 * by entity id, and lists those ids in gathered. The later stages index the tables without null
 * checks, so an id may stay in gathered only while all three of its entries are set. Poses come in
 * from the transforms, contacts are found at those poses, velocities are solved, positions advance
 * and are corrected, and the result goes back to the transforms. The component pointers are
 * dropped at the end of the step, while the ids and contacts stay readable until the next one.
 */
#include "GameSystems/Physics/PhysicsSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EntityManager.h"
#include "Architecture/ECS/SystemSignature.h"
#include "EditorHub/EditorHub.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/Camera.h"
#include "GameSystems/Physics/RigidBody.h"
#include "Renderer/CameraSystem.h"
#include "WinFramework/Window.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
    constexpr float CULL_MARGIN = 1.5f;
    constexpr std::uint8_t EDITOR_VIEW_READER = 8; // reader tag of the physics

    bool Immovable(const cRigidBody& body)
    {
        return body.BodyType == BodyType::Kinematic || body.BodyType == BodyType::Static;
    }

    // A missing hub, a failed read and an empty block all count as false, which leaves camera
    // culling enabled in Gather.
    bool EditorViewFlag()
    {
        EditorHub* hub = EditorHub::Get();
        void* block = nullptr;
        if (!hub || !hub->ReadData(block, Hdl_EDITOR_VIEW, false, false, EDITOR_VIEW_READER) || !block)
            return false;
        return *static_cast<const std::uint8_t*>(block) != 0;
    }
}

// The tables get their full size here so that an entity id can index them directly. Ids at or
// beyond that size are skipped by the bounds checks in Gather and OnEntityRemoved.
PhysicsSystem::PhysicsSystem()
    : colliderMap(MAX_ENTITIES, nullptr), bodyMap(MAX_ENTITIES, nullptr), transformMap(MAX_ENTITIES, nullptr),
      _slotOfEntity(MAX_ENTITIES, 0), _solverIndex(MAX_ENTITIES, 0)
{
}

void PhysicsSystem::Init()
{
    DeclareSystemSignature<PhysicsSystem>({COMPONENT_TRANSFORM, COMPONENT_RIGIDBODY, COMPONENT_COLLIDER});
    iterations = 5;
    collisionDetection = impulseResolution = positionalCorrection = useAABBTree = true;
    fixedUpdate = true;
}

void PhysicsSystem::OnEntityAdded(Entity entity)
{
    // The tree path of DetectCollisions uses this id to get from a stored collider back to its
    // entity.
    if (cCollider* collider = Core::Get().GetComponent<cCollider>(entity))
        collider->entityID = entity;
}

void PhysicsSystem::OnEntityRemoved(Entity entity)
{
    if (entity >= colliderMap.size())
        return;
    // The entity must leave the list before its table entries are nulled, because whatever stays
    // in gathered is dereferenced unchecked. Erasing this way also keeps the remaining ids in
    // order.
    gathered.erase(std::remove(gathered.begin(), gathered.end(), entity), gathered.end());
    colliderMap[entity] = nullptr;
    bodyMap[entity] = nullptr;
    transformMap[entity] = nullptr;
    _bodyGuard.Forget(entity);
    if (_world == nullptr)
        return;
    // Through the storage: a component replaced by a copy since the step is another object.
    auto* colliders = _world->GetComponentManager().GetTypedStorage<cCollider>();
    if (colliders == nullptr)
        return;
    // Colliders that touched the removed entity still hold an entry under its id, and it is erased
    // here so that none refers to an entity that is gone.
    for (Entity e : gathered)
        if (cCollider* collider = colliders->GetTyped(e))
            collider->contactMap.erase(entity);
}

// Walks gathered instead of the whole tables, so it has to run before that list is cleared or
// refilled.
void PhysicsSystem::ForgetComponents()
{
    for (Entity e : gathered)
        colliderMap[e] = nullptr, bodyMap[e] = nullptr, transformMap[e] = nullptr;
}

// Compares centre distances in pixels, per axis, with half the widened view plus half the
// collider's box. With a view width of 1280, zoom 2 and a box 100 pixels wide, the limit is 1.5 *
// 1280 / 2 / 2 + 50 = 530 pixels. Gather calls this before UpdateFromBody, so the box is the one
// left from before this step.
bool PhysicsSystem::Visible(const cCollider& collider, const Camera& camera) const
{
    if (!camera.cullingEnabled)
        return true;
    // Dereferenced without a check: Gather calls this only when the window settings exist.
    const WindowSettings& view = *g_WindowSettings;
    const float ppu = view.pixelsPerUnit;
    const float cx = collider.Position.x * ppu;
    const float cy = collider.Position.y * ppu;
    const float sx = (collider.AABB.MaxExtent.x - collider.AABB.MinExtent.x) * ppu;
    const float sy = (collider.AABB.MaxExtent.y - collider.AABB.MinExtent.y) * ppu;
    return std::fabs(cx - camera.x) < CULL_MARGIN * view.viewWidth / camera.zoom / 2.0f + sx / 2.0f &&
           std::fabs(cy - camera.y) < CULL_MARGIN * view.viewHeight / camera.zoom / 2.0f + sy / 2.0f;
}

void PhysicsSystem::Gather()
{
    ForgetComponents();
    gathered.clear();

    World* world = Core::Get().GetCurrentWorld();
    // Remembered for OnEntityRemoved, which needs the storage of the world these ids belong to.
    // Without a world, gathered stays empty and the step has nothing to do.
    _world = world;
    if (!world)
        return;
    const bool editorView = EditorViewFlag();
    const std::shared_ptr<CameraSystem> cameras = world->GetSystemManager().GetSystem<CameraSystem>();
    const Camera* camera = cameras ? cameras->GetCurrentCamera() : nullptr;
    // Culling needs a camera and the view size; without either every body takes part.
    const bool cull = camera && !editorView && !paused && g_WindowSettings;

    ComponentManager& components = world->GetComponentManager();
    for (Entity e : entities)
    {
        if (e >= colliderMap.size())
            continue;
        cCollider* collider = components.GetComponent<cCollider>(e);
        cRigidBody* body = components.GetComponent<cRigidBody>(e);
        cTransform* transform = components.GetComponent<cTransform>(e);
        // An entity enters all three tables or none, which is what lets the later stages skip null
        // checks.
        if (!collider || !body || !transform)
            continue;
        if (cull && body->isCullable && !Visible(*collider, *camera))
            continue;
        colliderMap[e] = collider;
        bodyMap[e] = body;
        transformMap[e] = transform;
        gathered.push_back(e);
    }
}

void PhysicsSystem::Update()
{
    const float dt = Physics::STEP;
    Gather();

    for (Entity e : gathered)
    {
        cRigidBody& body = *bodyMap[e];
        const cTransform& transform = *transformMap[e];
        // The transform is the source of the pose at every step, so changes made to it between
        // steps enter the simulation here.
        body.Position() = transform.GetGlobalPosition();
        body.Rotation() = transform.GetGlobalRotation();
        body.Scale() = transform.GetGlobalScale();
        // The body's matrix is built from the transform's global fields: their world matrix.
        body.Transform.ShareLocalMatrix(transform);
        body.ComputeMass();
    }
    if (!paused)
        for (Entity e : gathered)
        {
            cRigidBody& body = *bodyMap[e];
            // Gravity goes to dynamic bodies only, while the velocity integration below is called
            // for every body type.
            if (body.BodyType == BodyType::Dynamic)
                body.AddForce(Physics::GRAVITY * body.massData.mass * body.GravityScale);
            body.IntegrateVelocity(dt);
        }
    // A body out of range takes no part in the step, so that its values cannot reach the others.
    gathered.erase(std::remove_if(gathered.begin(), gathered.end(), [this](Entity e) { return !AdmitBody(e); }),
                   gathered.end());
    for (Entity e : gathered)
    {
        cCollider& collider = *colliderMap[e];
        collider.ResetContacts();
        // Again: the first one zeroed a non-rotatable body's rotation after building its matrix.
        bodyMap[e]->ComputeMass();
        collider.UpdateFromBody(*bodyMap[e]);
    }
    // Cleared during a pause too, so GetContacts returns an empty list then.
    contacts.clear();

    if (!paused)
    {
        if (collisionDetection)
            DetectCollisions();
        // Solving comes before the position integration, so bodies advance with velocities that
        // already account for their contacts.
        if (impulseResolution && !contacts.empty())
            Solve(dt);
        for (Entity e : gathered)
            bodyMap[e]->IntegratePosition(dt);
        // Works on the contacts found before the bodies moved, and does not depend on whether
        // impulse resolution is on.
        if (positionalCorrection)
            for (const CollisionContact& contact : contacts)
                Collision::CorrectPositions(*bodyMap[contact.entityA], *bodyMap[contact.entityB], contact);
        // Being inside the unpaused branch, this leaves forces added during a pause for the next
        // running step.
        for (Entity e : gathered)
            bodyMap[e]->ClearForces();
    }

    for (Entity e : gathered)
    {
        cRigidBody& body = *bodyMap[e];
        _bodyGuard.Settle(e, body);
        cTransform& transform = *transformMap[e];
        // Has to be computed before SetGlobalTransform overwrites the old values. The distances
        // are squared, so FLT_EPSILON corresponds to a move of roughly 0.00035 units; a smaller
        // one is still written but does not mark the transform.
        const bool changed =
            MathLib::Vector3DSquareDistance(body.Position(), transform.GetGlobalPosition()) > FLT_EPSILON ||
            std::fabs(body.Rotation() - transform.GetGlobalRotation()) > FLT_EPSILON ||
            MathLib::Vector3DSquareDistance(body.Scale(), transform.GetGlobalScale()) > FLT_EPSILON;
        // The setters mark the transform on their own terms; a body that did not move leaves it unmarked.
        const bool wasDirty = transform.dirty;
        transform.SetGlobalTransform(body.Position(), body.Rotation(), body.Scale());
        transform.dirty = wasDirty || changed;
    }
    // A component replaced by a copy before the next step frees the one pointed at.
    ForgetComponents();
}

bool PhysicsSystem::AdmitBody(Entity e)
{
    if (_bodyGuard.Admit(e, *bodyMap[e]))
        return true;
    // Held: out of this step entirely, its own contacts of earlier steps dropped.
    colliderMap[e]->ResetContacts();
    // ForgetComponents will not reach this id once it has left gathered, so its entries are nulled
    // here.
    colliderMap[e] = nullptr;
    bodyMap[e] = nullptr;
    transformMap[e] = nullptr;
    return false;
}

void PhysicsSystem::Solve(float dt)
{
    // The passes run on side-by-side copies of the bodies; only velocities change, and they are
    // written back once.
    _solverBodies.clear();
    for (Entity e : gathered)
    {
        // Contacts name entities, but the solver wants positions in its array. With gathered = {3,
        // 7, 12}, a contact between 7 and 12 becomes the pair (1, 2). Entries of entities outside
        // gathered may be stale, which is harmless because contacts name gathered entities only.
        _solverIndex[e] = static_cast<std::uint32_t>(_solverBodies.size());
        _solverBodies.push_back(Collision::SolverBody::Of(*bodyMap[e]));
    }
    _contactBodies.clear();
    for (const CollisionContact& contact : contacts)
        _contactBodies.emplace_back(_solverIndex[contact.entityA], _solverIndex[contact.entityB]);
    Collision::PrepareContacts(_solverBodies, _contactBodies, contacts, dt, _contactConstants);
    Collision::ResolveContacts(_solverBodies, _contactBodies, contacts, _contactConstants, iterations);
    // Relies on _solverBodies[i] belonging to gathered[i], so gathered must not change while this
    // method runs.
    for (std::size_t i = 0; i < gathered.size(); ++i)
    {
        cRigidBody& body = *bodyMap[gathered[i]];
        body.Velocity = _solverBodies[i].velocity;
        body.AngularVelocity = _solverBodies[i].angularVelocity;
    }
}

// Triggers only report overlap, and two immovable bodies have nothing to push, so neither kind of
// pair reaches the solver.
bool PhysicsSystem::Resolvable(const cCollider& a, const cCollider& b, const cRigidBody& bodyA,
                               const cRigidBody& bodyB) const
{
    return !a.isTrigger && !b.isTrigger && !(Immovable(bodyA) && Immovable(bodyB));
}

void PhysicsSystem::RecordContactMaps(const CollisionContact& contact)
{
    // One entry per contact, the first point's normal (each pair is met once per step).
    if (contact.pointCount == 0)
        return;
    // The two sides store opposite directions: for a normal of (0, 1, 0), entityA's map gets (0,
    // -1, 0) and entityB's gets (0, 1, 0). An entry that already exists is kept.
    colliderMap[contact.entityA]->contactMap.try_emplace(contact.entityB, -contact.points[0].normal);
    colliderMap[contact.entityB]->contactMap.try_emplace(contact.entityA, contact.points[0].normal);
}

void PhysicsSystem::DetectCollisions()
{
    const Collision::ShapeTable& table = Collision::Tests();
    // A record is only usable when both of its entities were gathered in this step.
    const auto known = [this](const CollisionContact& c) {
        return c.entityA < colliderMap.size() && c.entityB < colliderMap.size() && colliderMap[c.entityA] &&
               colliderMap[c.entityB];
    };
    CollisionContact record;

    if (!useAABBTree)
    {
        // Every pair of gathered bodies, in ascending id order, the earlier one first.
        for (std::size_t i = 0; i < gathered.size(); ++i)
            for (std::size_t j = i + 1; j < gathered.size(); ++j)
            {
                const Entity first = gathered[i], second = gathered[j];
                if (bodyMap[first]->BodyType == BodyType::Static && bodyMap[second]->BodyType == BodyType::Static)
                    continue;
                record.Clear();
                if (!Collision::CollideShapes(table, *colliderMap[first], *colliderMap[second], record) ||
                    !known(record))
                    continue;
                // Looked up through the record and not through first and second, since the record
                // states which entity is A and the normal's sign depends on that.
                cCollider& a = *colliderMap[record.entityA];
                cCollider& b = *colliderMap[record.entityB];
                a.isCollided = b.isCollided = true;
                // In this path a trigger hit sets isCollided but leaves no contact map entry.
                if (!Resolvable(a, b, *bodyMap[record.entityA], *bodyMap[record.entityB]))
                    continue;
                RecordContactMaps(record);
                contacts.push_back(record);
            }
        return;
    }

    _gatheredColliders.clear();
    for (Entity e : gathered)
        _gatheredColliders.push_back(colliderMap[e]);
    // Pairs are visited in the order of the colliders' storage slots.
    if (World* world = Core::Get().GetCurrentWorld())
    {
        auto storage = world->GetComponentManager().GetComponentStorage<cCollider>().lock();
        if (storage)
            for (std::uint32_t slot = 0; slot < storage->Size(); ++slot)
            {
                const cCollider* collider = storage->componentSlots[slot];
                // The pointer comparison accepts only the very collider gathered for that id. It
                // skips culled and held bodies, whose table entries are null.
                if (collider && collider->entityID < colliderMap.size() && colliderMap[collider->entityID] == collider)
                    _slotOfEntity[collider->entityID] = slot;
            }
    }
    BuildBroadPhaseTree(_gatheredColliders, tree, _slotOfEntity, _broadPhase, _pairs);
    for (const ColliderPair& pair : _pairs)
    {
        record.Clear();
        if (!Collision::CollideShapes(table, *pair.first, *pair.second, record) || !known(record))
            continue;
        cCollider& a = *colliderMap[record.entityA];
        cCollider& b = *colliderMap[record.entityB];
        a.isCollided = b.isCollided = true;
        // Filled before the Resolvable test, so in this path trigger hits appear in the contact
        // maps although they do not enter contacts.
        RecordContactMaps(record);
        if (Resolvable(a, b, *bodyMap[record.entityA], *bodyMap[record.entityB]))
            contacts.push_back(record);
    }
}
