#pragma once
// Registered in its place of the system order with its signature; its behaviour is not built yet.

#include "Architecture/ECS/System.h"
#include "Architecture/ECS/SystemSignature.h"

class Camera;

class CameraSystem : public System
{
public:
    void Init() override
    {
        DeclareSystemSignature<CameraSystem>({COMPONENT_TRANSFORM, COMPONENT_CAMERA});
    }
    void Update() override {}
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    // The camera published for rendering this frame; null while the world has no camera entity.
    Camera* GetCurrentCamera() const { return currentCamera; }
    void SetCurrentCamera(Camera* camera) { currentCamera = camera; }

private:
    Camera* currentCamera = nullptr; // not owned
};
