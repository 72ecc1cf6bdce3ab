#pragma once
// Constants of the rigid-body simulation.

#include "Math/Vector3D.h"

namespace Physics
{
    // World units per second squared, applied as gravity x mass x gravity scale.
    constexpr MathLib::Vector3D GRAVITY{0.0f, -9.81f, 0.0f};
    // Every physics step advances the simulation by exactly this much.
    constexpr float STEP = 1.0f / 60.0f;
}
