#pragma once
// Debug geometry of the physics world, in world units, rebuilt every frame while the editor's
// debug-draw switch is on: collider outlines, velocity lines and contact normals.

#include "Architecture/ECS/System.h"
#include "Math/Vector3D.h"
#include "Math/Vector4D.h"

#include <vector>

struct DebugRect
{
    float thickness = 0.0f; // pixels
    MathLib::Vector4D colour;
    MathLib::Vector3D extents;
    float rotation = 0.0f;
    MathLib::Vector3D position;
};

struct DebugCircle
{
    float thickness = 0.0f;
    MathLib::Vector4D colour;
    float radius = 0.0f;
    MathLib::Vector3D position;
};

struct DebugLine
{
    float thickness = 0.0f;
    MathLib::Vector4D colour;
    MathLib::Vector3D end;
    MathLib::Vector3D start;
};

class DebugVisualSystem : public System
{
public:
    void Init() override;
    void Update() override;
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    std::vector<DebugRect> rectangles;
    std::vector<DebugCircle> circles;
    std::vector<DebugLine> lines; // velocity lines, then contact lines
    bool debugSwitch = false;
    bool drawColliders = false;
    bool drawContacts = false;
    bool drawVelocities = false;
};
