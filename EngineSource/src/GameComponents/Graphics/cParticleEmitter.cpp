/*
 * Fills slots of a fixed particle pool with freshly randomised particles, and saves, loads and
 * reflects the settings that steer this. Emit turns the settings into start and end values for
 * velocity, size and colour, and writes them into the slot at poolIndex, which walks down through
 * the pool and wraps. The emitted flag lets a non-looping emitter fire once. Settings are copied
 * into each particle at birth, so later changes to them reach only particles emitted afterwards.
 */
#include "GameComponents/Graphics/cParticleEmitter.h"

#include "GameComponents/Core/ComponentJson.h"
#include "GameComponents/Graphics/GraphicsJson.h"
#include "Math/MathLib.h"
#include "Renderer/Texture.h"

#include <rttr/registration>

#include <cmath>

cParticleEmitter::cParticleEmitter()
{
    // The default name is a single blank, so an emitter built with it skips the look-up and starts
    // without a texture.
    if (TextureName.size() >= 3)
        texture = GraphicsJson::FindTexture(TextureName);
}

// Spawns the whole batch at one point. Slots are taken whether or not their particle is still
// active, so a batch larger than the pool overwrites its own first particles.
void cParticleEmitter::Emit(const MathLib::Vector2D& point)
{
    if (emitted && !Loop)
        return;
    const float rate = std::fabs(EmissionRate.x);
    // The sign of the rate is dropped and its fraction cut off: -2.9 gives 2 particles, 0.5 gives
    // none. Converting a float that does not fit the integer type is undefined, so the range is
    // tested first; anything from 1,000,000 up, and also infinity or NaN, which fail the
    // comparison, becomes 1,000,000.
    const std::uint32_t n = rate < static_cast<float>(POOL_SIZE) * 1000.0f ? static_cast<std::uint32_t>(rate)
                                                                          : static_cast<std::uint32_t>(POOL_SIZE) * 1000u;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // poolIndex and the pool are both public and can be changed separately, so an index past
        // the end is moved to the last slot before it is used.
        if (poolIndex >= particlePool.size())
            poolIndex = static_cast<std::uint32_t>(particlePool.size() - 1);
        Particle& p = particlePool[poolIndex];
        p.active = true;
        p.position = point;
        p.rotation = 0.0f;
        p.rotationSpeed = RotationSpeed;
        if (Burst)
        {
            // In burst mode Velocity is not a direction but a range: both axes are drawn
            // separately between Velocity.x and Velocity.y. With the default (0, 1), each axis
            // gets its own value between 0 and 1.
            const float vx = RandomFloat(Velocity.x, Velocity.y);
            const float vy = RandomFloat(Velocity.x, Velocity.y);
            p.startVelocity = MathLib::Vector2D(vx, vy);
        }
        else
        {
            // One random factor serves both axes, so the start velocities spread along a line and
            // not over a box. With Velocity (0, 1), variance (1, 1) and r = 0.5 the result is
            // (0.5, 1.5).
            const float r = RandomFloat(-1.0f, 1.0f);
            p.startVelocity = MathLib::Vector2D(Velocity.x + VelocityVariance.x * r, Velocity.y + VelocityVariance.y * r);
        }
        if (Boomerang)
        {
            // The end velocity is the start velocity reversed and scaled, so FinalVelocity plays
            // no part in this mode. A start of (0, 1) with BoomerangSpeed 2 ends at (0, -2).
            p.endVelocity = MathLib::Vector2D(-p.startVelocity.x * BoomerangSpeed, -p.startVelocity.y * BoomerangSpeed);
            const float a = RandomFloat(-1.0f, 1.0f) * VelocityVariance.x;
            const float b = RandomFloat(-1.0f, 1.0f) * VelocityVariance.y;
            const float length = std::sqrt(p.startVelocity.x * p.startVelocity.x + p.startVelocity.y * p.startVelocity.y);
            // A particle born at rest has no direction to drift across: it gets no drift.
            if (length > 0.0f && std::isfinite(length))
            {
                // Dividing by the length gives the unit direction of flight; the test above keeps
                // zero and non-finite lengths out of this division.
                const MathLib::Vector2D d(p.startVelocity.x / length, p.startVelocity.y / length);
                // The drift is a times the perpendicular (-d.y, d.x) plus b times the direction d
                // itself. With d = (0, 1), a = 0.5 and b = 0.2 this gives (-0.5, 0.2).
                p.sideDrift = MathLib::Vector2D(a * -d.y + b * d.x, a * d.x + b * d.y);
            }
            else
                p.sideDrift = MathLib::Vector2D();
        }
        else
        {
            // A fresh random factor, so how far a particle strays at the end does not depend on
            // how far it strayed at the start.
            const float r = RandomFloat(-1.0f, 1.0f);
            p.endVelocity =
                MathLib::Vector2D(FinalVelocity.x + VelocityVariance.x * r, FinalVelocity.y + VelocityVariance.y * r);
        }
        p.velocity = p.startVelocity;
        p.startColor = ColorStart;
        p.endColor = ColorEnd;
        p.color = ColorStart;
        // Only the start size varies. With the defaults of 16 and 8 it lies between 8 and 24,
        // while the end size is the same for the whole batch.
        p.startSize = SizeStart + SizeVariance * RandomFloat(-1.0f, 1.0f);
        p.endSize = SizeEnd;
        p.size = p.startSize;
        // Both begin equal, so the share of life left, remainingLife / lifetime, starts at 1 for a
        // non-zero duration.
        p.lifetime = p.remainingLife = TotalDuration;
        // The slot may have held a falling particle before; without the reset the new one would
        // start with its speed. The index is tested because fallSpeed is a vector of its own,
        // whose length need not match the pool's.
        if (poolIndex < fallSpeed.size())
            fallSpeed[poolIndex] = 0.0f;
        // Slots are filled from the back: 999, 998, down to 0, then 999 again. The test for 0
        // comes first because the index is unsigned and 0 - 1 would become a huge number.
        poolIndex = poolIndex == 0 ? static_cast<std::uint32_t>(particlePool.size() - 1) : poolIndex - 1;
    }
    // Set even when the rate gave no particles, so with Loop off an empty batch also uses up the
    // one emission.
    emitted = true;
}

void cParticleEmitter::GetTextureUV(MathLib::Vector2D& minUV, MathLib::Vector2D& maxUV) const
{
    // The flip is applied to the caller's copies; the stored MinUV and MaxUV keep the values given
    // to the setters.
    minUV = MinUV;
    maxUV = MaxUV;
    GraphicsJson::FlipForTexture(texture, minUV, maxUV);
}

std::uint32_t cParticleEmitter::GetTextureID() const { return GraphicsJson::TextureId(texture); }

void cParticleEmitter::SetMinUV(const MathLib::Vector2D& uv)
{
    MinUV = uv;
    GraphicsJson::SetCorners(UVCorners, MinUV, MaxUV);
}

void cParticleEmitter::SetMaxUV(const MathLib::Vector2D& uv)
{
    MaxUV = uv;
    GraphicsJson::SetCorners(UVCorners, MinUV, MaxUV);
}

bool cParticleEmitter::ToggleRawOrSprite(bool toggle)
{
    // With toggle false the call only reports the current state.
    if (toggle)
        RawOrSprite = !RawOrSprite;
    return RawOrSprite;
}

void cParticleEmitter::SetTexture(const char* name)
{
    GraphicsJson::AssignTexture(name, texture, TextureName);
}

void cParticleEmitter::SetColorStart(const MathLib::Vector4D& colour) { ColorStart = GraphicsJson::ClampColor(colour); }
void cParticleEmitter::SetColorEnd(const MathLib::Vector4D& colour) { ColorEnd = GraphicsJson::ClampColor(colour); }

template <>
bool Serialize<cParticleEmitter>(JsonWriter& writer, const cParticleEmitter& e)
{
    using namespace ComponentJson;
    // The keys must match those in Deserialize letter for letter, "simulateInLocalSpace" included.
    // Settings only are written: live particles, poolIndex, the emitted flag and the UV rectangle
    // are not.
    writer.StartObject(true);
    Write(writer, "Disable In Editor", e.DisableInEditor);
    Write(writer, "Simulate", e.Simulate);
    Write(writer, "Loop", e.Loop);
    Write(writer, "simulateInLocalSpace", e.simulateInLocalSpace);
    Write(writer, "Show Emission Shape", e.ShowEmissionShape);
    // Stored as its number, so files depend on the values of the enumerators and not on their
    // names.
    WriteInt(writer, "Emission Shape", static_cast<std::int32_t>(e.EmissionShape));
    Write(writer, "Circle Radius", e.CircleRadius);
    Write(writer, "Box Dimensions", e.BoxDimensions);
    Write(writer, "Use Spawn Limit", e.UseSpawnLimit);
    Write(writer, "Spawn Limit Pos", e.SpawnLimitPos);
    Write(writer, "Spawn Limit Size", e.SpawnLimitSize);
    Write(writer, "Total Duration", e.TotalDuration);
    Write(writer, "Emission Rate", e.EmissionRate);
    Write(writer, "Velocity", e.Velocity);
    Write(writer, "Final Velocity", e.FinalVelocity);
    Write(writer, "Velocity Variance", e.VelocityVariance);
    Write(writer, "Enable Gravity", e.EnableGravity);
    Write(writer, "Inherit Rotation", e.InheritRotation);
    Write(writer, "Burst", e.Burst);
    Write(writer, "Boomerang", e.Boomerang);
    Write(writer, "Boomerang Speed", e.BoomerangSpeed);
    Write(writer, "Color Start", e.ColorStart);
    Write(writer, "Color End", e.ColorEnd);
    Write(writer, "Rotation Speed", e.RotationSpeed);
    Write(writer, "Size Start", e.SizeStart);
    Write(writer, "Size End", e.SizeEnd);
    Write(writer, "Size Variance", e.SizeVariance);
    WriteInt(writer, "Layer", e.Layer);
    Write(writer, "Texture Name", e.TextureName);
    writer.EndObject(true);
    return true;
}

template <>
bool Deserialize<cParticleEmitter>(cParticleEmitter& e, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadBool(prefix, "Disable In Editor", e.DisableInEditor);
    ReadBool(prefix, "Simulate", e.Simulate);
    ReadBool(prefix, "Loop", e.Loop);
    ReadBool(prefix, "simulateInLocalSpace", e.simulateInLocalSpace);
    ReadBool(prefix, "Show Emission Shape", e.ShowEmissionShape);
    ReadEnum(prefix, "Emission Shape", e.EmissionShape);
    ReadFloat(prefix, "Circle Radius", e.CircleRadius);
    ReadVec2(prefix, "Box Dimensions", e.BoxDimensions);
    ReadBool(prefix, "Use Spawn Limit", e.UseSpawnLimit);
    ReadVec2(prefix, "Spawn Limit Pos", e.SpawnLimitPos);
    ReadVec2(prefix, "Spawn Limit Size", e.SpawnLimitSize);
    ReadFloat(prefix, "Total Duration", e.TotalDuration);
    ReadVec2(prefix, "Emission Rate", e.EmissionRate);
    // "Final Velocity" is written but never read back: the final velocity follows the start
    // velocity read here. Stored levels rely on that, so it is kept.
    if (ReadVec2(prefix, "Velocity", e.Velocity))
        e.FinalVelocity = e.Velocity;
    ReadVec2(prefix, "Velocity Variance", e.VelocityVariance);
    ReadBool(prefix, "Enable Gravity", e.EnableGravity);
    ReadBool(prefix, "Inherit Rotation", e.InheritRotation);
    ReadBool(prefix, "Burst", e.Burst);
    ReadBool(prefix, "Boomerang", e.Boomerang);
    ReadFloat(prefix, "Boomerang Speed", e.BoomerangSpeed);
    // The colours are read into a temporary and passed on only when the read succeeds, so that the
    // setters clamp them and a failed read keeps the present colour.
    MathLib::Vector4D colour;
    if (ReadVec4(prefix, "Color Start", colour))
        e.SetColorStart(colour);
    if (ReadVec4(prefix, "Color End", colour))
        e.SetColorEnd(colour);
    ReadFloat(prefix, "Rotation Speed", e.RotationSpeed);
    ReadFloat(prefix, "Size Start", e.SizeStart);
    ReadFloat(prefix, "Size End", e.SizeEnd);
    ReadFloat(prefix, "Size Variance", e.SizeVariance);
    ReadInt(prefix, "Layer", e.Layer);
    // Unlike SetTexture, this keeps the name that was read even if no texture is found for it, so
    // saving again does not lose it.
    if (ReadString(prefix, "Texture Name", e.TextureName))
        e.texture = GraphicsJson::FindTexture(e.TextureName);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cParticleEmitter);

// Several names here differ from the file keys: Velocity is "Initial Velocity" here but "Velocity"
// in the file, and CircleRadius is "Circle Shape" here but "Circle Radius" there. Renaming one
// does not rename the other. Properties given as reference wrappers are edited in place, so
// colours written that way are not clamped and UVs written that way do not rebuild UVCorners.
RTTR_REGISTRATION
{
    using namespace rttr;
    using P = cParticleEmitter;
    registration::enumeration<EmissionShape>("EmissionShape")(value("POINT", EmissionShape::POINT),
                                                              value("CIRCLE", EmissionShape::CIRCLE),
                                                              value("BOX", EmissionShape::BOX));
    registration::class_<P>("Particle Emitter Component")
        .constructor(&P::CreateShared)
        .property("Don't Show in Editor", &P::DisableInEditor)(policy::prop::as_reference_wrapper)
        .property("Simulate", &P::Simulate)(policy::prop::as_reference_wrapper)
        .property("Loop", &P::Loop)(policy::prop::as_reference_wrapper)
        .property("simulateInLocalSpace", &P::simulateInLocalSpace)(policy::prop::as_reference_wrapper)
        .property("Show Emission Shape", &P::ShowEmissionShape)(policy::prop::as_reference_wrapper)
        .property("Emission Shape", &P::EmissionShape)
        .property("Circle Shape", &P::CircleRadius)(policy::prop::as_reference_wrapper)
        .property("Box Shape", &P::BoxDimensions)(policy::prop::as_reference_wrapper)
        .property("Use Spawn Limit ", &P::UseSpawnLimit)(policy::prop::as_reference_wrapper)
        .property("Spawn Limit Position", &P::SpawnLimitPos)(policy::prop::as_reference_wrapper)
        .property("Spawn Limit Size", &P::SpawnLimitSize)(policy::prop::as_reference_wrapper)
        .property("Total Duration", &P::TotalDuration)(policy::prop::as_reference_wrapper)
        .property("Emission Rate", &P::EmissionRate)(policy::prop::as_reference_wrapper)
        .property("Initial Velocity", &P::Velocity)(policy::prop::as_reference_wrapper)
        .property("Final Velocity", &P::FinalVelocity)(policy::prop::as_reference_wrapper)
        .property("Velocity Variance", &P::VelocityVariance)(policy::prop::as_reference_wrapper)
        .property("Enable Gravity", &P::EnableGravity)(policy::prop::as_reference_wrapper)
        .property("Inherit Rotation as Velocity", &P::InheritRotation)(policy::prop::as_reference_wrapper)
        .property("Burst Spawn", &P::Burst)(policy::prop::as_reference_wrapper)
        .property("Boomerang", &P::Boomerang)(policy::prop::as_reference_wrapper)
        .property("Boomerang Speed", &P::BoomerangSpeed)(policy::prop::as_reference_wrapper)
        .property("Rotation Speed", &P::RotationSpeed)(policy::prop::as_reference_wrapper)
        .property("Start Size", &P::SizeStart)(policy::prop::as_reference_wrapper)
        .property("Size Variance", &P::SizeVariance)(policy::prop::as_reference_wrapper)
        .property("End Size", &P::SizeEnd)(policy::prop::as_reference_wrapper)
        .property("Layer", &P::Layer)(policy::prop::as_reference_wrapper)
        .property("texture", &P::texture)
        .property("TextureName", &P::TextureName)
        .property("MinUV", &P::MinUV)(policy::prop::as_reference_wrapper)
        .property("MaxUV", &P::MaxUV)(policy::prop::as_reference_wrapper)
        .property("Color Start", &P::ColorStart)(policy::prop::as_reference_wrapper)
        .property("Color End", &P::ColorEnd)(policy::prop::as_reference_wrapper)
        .method("GetTextureUV", &P::GetTextureUV)
        .method("GetTextureID", &P::GetTextureID)
        .method("SetMinUV", &P::SetMinUV)
        .method("SetMaxUV", &P::SetMaxUV)
        .method("ToggleRawOrSprite", &P::ToggleRawOrSprite)
        .method("SetTexture", &P::SetTexture)
        .method("SetColor Start", &P::SetColorStart)
        .method("SetColor End", &P::SetColorEnd);
}
