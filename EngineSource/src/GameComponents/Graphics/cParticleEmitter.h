/*
 * Holds an emitter's settings together with the particles it has spawned. Emit copies the settings
 * into pool slots, and gravity's share of the motion sits in a second array that uses the same
 * slot index. Both arrays are allocated at full size with the component, so emitting reuses slots
 * and allocates nothing.
 */
#pragma once
// A pool of particles emitted from the entity and their emission settings.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Graphics/Renderable2D.h"
#include "Math/Vector4D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The numbers are written to saved files and must not be reassigned. cParticleEmitter has a member
// of the same name, so inside that class the type has to be spelled ::EmissionShape.
enum class EmissionShape : std::int32_t
{
    POINT = 0,
    CIRCLE = 1,
    BOX = 2,
};

struct Particle
{
    MathLib::Vector2D position;
    MathLib::Vector2D velocity;
    // The start and end values are fixed at birth; velocity, color and size begin as copies of the
    // start values.
    MathLib::Vector2D startVelocity;
    MathLib::Vector2D endVelocity;
    // Filled in for boomerang particles: a random push across and along the start direction.
    MathLib::Vector2D sideDrift;
    float rotation = 0.0f;
    float rotationSpeed = 0.0f;
    MathLib::Vector4D color;
    MathLib::Vector4D startColor;
    MathLib::Vector4D endColor;
    float size = 0.0f;
    float startSize = 0.0f;
    float endSize = 0.0f;
    float lifetime = 0.0f;
    float remainingLife = 0.0f;
    bool active = false;
};

class cParticleEmitter : public Component
{
public:
    // Length of both particlePool and fallSpeed.
    static constexpr std::size_t POOL_SIZE = 1000;

    cParticleEmitter();
    static std::shared_ptr<cParticleEmitter> CreateShared() { return std::make_shared<cParticleEmitter>(); }

    // One emission of |Emission Rate.x| particles at point; with Loop off only the first after
    // a start or restart emits.
    void Emit(const MathLib::Vector2D& point);
    void GetTextureUV(MathLib::Vector2D& minUV, MathLib::Vector2D& maxUV) const;
    std::uint32_t GetTextureID() const;
    void SetMinUV(const MathLib::Vector2D& uv);
    void SetMaxUV(const MathLib::Vector2D& uv);
    bool ToggleRawOrSprite(bool toggle);
    // An unknown name changes nothing.
    void SetTexture(const char* name);
    void SetColorStart(const MathLib::Vector4D& colour);
    void SetColorEnd(const MathLib::Vector4D& colour);

    bool DisableInEditor = true;
    bool Simulate = false;
    bool Loop = true;
    bool simulateInLocalSpace = false;
    bool ShowEmissionShape = true;
    ::EmissionShape EmissionShape = ::EmissionShape::POINT;
    float CircleRadius = 1.0f;
    MathLib::Vector2D BoxDimensions{1.0f, 1.0f};
    bool UseSpawnLimit = false;
    MathLib::Vector2D SpawnLimitSize{1.0f, 1.0f};
    MathLib::Vector2D SpawnLimitPos;
    float TotalDuration = 1.0f;
    // Emit uses x, without its sign, as the number of particles per call.
    MathLib::Vector2D EmissionRate{2.0f, 1.0f};
    MathLib::Vector2D Velocity{0.0f, 1.0f};
    MathLib::Vector2D FinalVelocity{0.0f, 1.0f};
    // Largest deviation per axis, scaled by a random factor from -1 to 1.
    MathLib::Vector2D VelocityVariance{1.0f, 1.0f};
    bool EnableGravity = false;
    bool InheritRotation = false;
    bool Burst = false;
    bool Boomerang = false;
    float BoomerangSpeed = 1.0f;
    MathLib::Vector4D ColorStart{1.0f, 1.0f, 1.0f, 1.0f};
    MathLib::Vector4D ColorEnd{0.0f, 0.0f, 0.0f, 0.0f};
    float RotationSpeed = 1.0f;
    float SizeStart = 16.0f;
    float SizeEnd = 0.0f;
    float SizeVariance = 8.0f;
    std::int32_t Layer = 0;
    // Next slot to fill, counted downwards; 999 is the last slot of a pool of 1000.
    std::uint32_t poolIndex = 999;
    float emissionTimer = 0.0f;
    // Set by Emit; while it is set and Loop is off, further calls do nothing.
    bool emitted = false;
    std::vector<Particle> particlePool = std::vector<Particle>(POOL_SIZE);
    Texture* texture = nullptr; // owned by the texture manager
    std::string TextureName = " ";
    MathLib::Vector2D MinUV{0.0f, 0.0f};
    MathLib::Vector2D MaxUV{1.0f, 1.0f};
    std::vector<MathLib::Vector2D> UVCorners = DefaultQuadUVs();
    bool RawOrSprite = false;
    // Downward speed gained from gravity, kept apart from the interpolated velocity; per slot.
    std::vector<float> fallSpeed = std::vector<float>(POOL_SIZE, 0.0f);
};

DECLARE_COMPONENT(cParticleEmitter);
