#pragma once
// Keeps one body with values out of range from spreading them: a body whose position, velocity,
// mass data or material stop being finite numbers the step can compute with (beyond
// MAX_BODY_MAGNITUDE, where the solver's products overflow) is reported once by entity and held
// at its last state in range, out of the step, until its data are mended.

#include "Architecture/ECS/EntityManager.h"
#include "Math/Vector3D.h"

#include <vector>

class cRigidBody;

class BodyStateGuard
{
public:
    // Largest magnitude of a position, velocity, mass, inertia or material value, and of their
    // inverses; the square of it is still a float.
    static constexpr float MAX_BODY_MAGNITUDE = 1e18f;

    BodyStateGuard();

    // Before the contacts of a step, after the body's mass and velocity were computed. True when
    // the body takes part; false when it is held: reported (once per entity), its position,
    // rotation and velocities put back to its last state in range (velocities 0 without one) and
    // its forces cleared. A held body is left out of detection, solving and integration.
    bool Admit(Entity entity, cRigidBody& body);
    // After the step's integration and correction: remembers a state in range; puts back and
    // reports one that left the range during the step.
    void Settle(Entity entity, cRigidBody& body);
    // The entity is gone: a later one of that id starts afresh.
    void Forget(Entity entity);

private:
    struct LastState
    {
        MathLib::Vector3D position;
        float rotation = 0.0f;
        MathLib::Vector3D velocity;
        float angularVelocity = 0.0f;
        bool known = false;
        bool reported = false;
    };

    void Hold(Entity entity, cRigidBody& body);

    std::vector<LastState> _last; // by entity id
};
