#pragma once
// Adds a component to an entity of a gameplay scene and returns the one the world stores.

#include "Support/GameplayScene.h"

#include <memory>

namespace TestSupport
{
    template <typename T>
    T& Add(GameplayScene& scene, Entity e, std::unique_ptr<T> component = std::make_unique<T>())
    {
        scene.world().AddComponent<T>(e, std::move(component));
        return *scene.Get<T>(e);
    }
}
