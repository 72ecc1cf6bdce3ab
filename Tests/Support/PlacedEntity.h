#pragma once
// A named entity with only a transform at a global position (rooms, cameras, bare players).

#include "Architecture/ECS/World.h"
#include "GameComponents/Core/cTransform.h"

#include <memory>
#include <string>

namespace TestSupport
{
    inline Entity PlaceEntity(World& world, const std::string& name, const MathLib::Vector3D& at)
    {
        const Entity e = world.CreateEntity(name, true);
        auto transform = std::make_unique<cTransform>();
        transform->SetGlobalPosition(at, true);
        world.AddComponent<cTransform>(e, std::move(transform));
        return e;
    }
}
