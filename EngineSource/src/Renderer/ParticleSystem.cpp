/*
 * Each frame, every emitter gets a spawn point inside its emission shape, fires a burst when one
 * is due, and has the live particles of its pool aged and moved. A restart request is served
 * before the step and the timed burst after it, so particles of a timed burst first move in the
 * next frame. Particles keep their slots in the pool: dying only clears the active flag.
 */
#include "Renderer/ParticleSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cParticleEmitter.h"
#include "Math/MathLib.h"
#include "WinFramework/FrameTimer.h"

#include <algorithm>
#include <cmath>

void ParticleSystem::Init()
{
    DeclareSystemSignature<ParticleSystem>({COMPONENT_TRANSFORM, COMPONENT_PARTICLEEMITTER});
}

void ParticleSystem::Update()
{
    Core& core = Core::Get();
    const float dt = FrameTimer::GetDeltaTime();
    for (Entity e : entities)
    {
        const cTransform* t = core.GetComponent<cTransform>(e);
        cParticleEmitter* emitter = core.GetComponent<cParticleEmitter>(e);
        if (emitter == nullptr || t == nullptr)
            continue;
        const float theta = t->localRotation;
        MathLib::Vector2D offset;
        switch (emitter->EmissionShape)
        {
        case EmissionShape::CIRCLE:
        {
            // Both ranges are signed: a negative radius lands on the opposite side, so the point
            // stays within CircleRadius either way.
            const float rho = RandomFloat(-1.0f, 1.0f) * emitter->CircleRadius;
            const float phi = RandomFloat(-1.0f, 1.0f) * 6.2831855f;
            offset = MathLib::Vector2D(std::cos(phi) * rho, std::sin(phi) * rho);
            break;
        }
        case EmissionShape::BOX:
        {
            const float u = RandomFloat(-0.5f, 0.5f) * emitter->BoxDimensions.x;
            const float v = RandomFloat(-0.5f, 0.5f) * emitter->BoxDimensions.y;
            // The box turns with the entity: at 90 degrees the point (u, v) becomes (-v, u).
            offset = MathLib::Vector2D(u * std::cos(theta) - v * std::sin(theta), u * std::sin(theta) + v * std::cos(theta));
            break;
        }
        default:
            break;
        }
        const MathLib::Vector3D g = t->GetGlobalPosition();
        // Local simulation stores positions relative to the entity; otherwise they are world
        // positions and stay behind when the entity moves.
        const MathLib::Vector2D spawn =
            emitter->simulateInLocalSpace ? offset : MathLib::Vector2D(g.x + offset.x, g.y + offset.y);
        if (emitter->Simulate)
        {
            emitter->Simulate = false;
            emitter->emitted = false;
            emitter->emissionTimer = 0.0f;
            emitter->Emit(spawn);
        }
        UpdateParticles(*emitter, dt, theta);
        if (!(emitter->DisableInEditor && paused))
        {
            emitter->emissionTimer += dt;
            // The timer restarts from zero, not from the remainder, so a long frame fires one
            // timed burst, however many intervals it spans.
            if (emitter->emissionTimer > emitter->EmissionRate.y)
            {
                emitter->emissionTimer = 0.0f;
                emitter->Emit(spawn);
            }
        }
    }
}

void ParticleSystem::UpdateParticles(cParticleEmitter& emitter, float dt, float rotation)
{
    const float cosT = std::cos(rotation);
    const float sinT = std::sin(rotation);
    for (std::size_t i = 0; i < emitter.particlePool.size(); ++i)
    {
        Particle& p = emitter.particlePool[i];
        if (!p.active)
            continue;
        const float r = p.remainingLife;
        // Life is tested before it is reduced: a particle whose life runs out in this step still
        // moves once and is retired by the next call.
        if (r <= 0.0f)
        {
            p.active = false;
            continue;
        }
        // Share of life left, 1 at birth and 0 at the end, hence the end values come first in the
        // blends below. With 0.5 of 2 seconds left it is 0.25: three quarters of the way to the
        // end values.
        const float t = p.lifetime != 0.0f ? r / p.lifetime : 0.0f;
        p.remainingLife = r - dt;
        if (emitter.InheritRotation)
        {
            p.position.x += dt * (p.velocity.x * cosT - p.velocity.y * sinT);
            p.position.y += dt * (p.velocity.x * sinT + p.velocity.y * cosT);
        }
        else
        {
            p.position.x += p.velocity.x * dt;
            p.position.y += p.velocity.y * dt;
            if (emitter.Boomerang)
            {
                const float start2 = p.startVelocity.x * p.startVelocity.x + p.startVelocity.y * p.startVelocity.y;
                // A particle born at rest has no share of a start velocity left: no drift.
                if (start2 > 0.0f)
                {
                    const float e = (p.startVelocity.x * p.velocity.x + p.startVelocity.y * p.velocity.y) / start2;
                    // The side drift reverses as the velocity fades: a share of 1 gives +dt, 0.5
                    // gives 0 and 0 gives -dt.
                    const float k = dt * (2.0f * std::fabs(e) - 1.0f);
                    p.position.x += p.sideDrift.x * k;
                    p.position.y += p.sideDrift.y * k;
                }
            }
        }
        if (emitter.EnableGravity && i < emitter.fallSpeed.size())
        {
            // Gravity is a fall speed of its own: the velocity below is set from the start and end
            // velocities, which would otherwise undo it every step.
            emitter.fallSpeed[i] += GRAVITY * dt;
            p.position.y -= emitter.fallSpeed[i] * dt;
        }
        p.rotation += dt * p.rotationSpeed;
        p.color = MathLib::Vector4DLerp(p.endColor, p.startColor, t);
        p.size = MathLib::Lerp(p.endSize, p.startSize, t);
        // Set last, so the move above used the velocity left by the previous step.
        p.velocity = MathLib::Vector2DLerp(p.endVelocity, p.startVelocity, t);
    }
}
