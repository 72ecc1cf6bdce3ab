#pragma once
// Publishes the camera of the binding world's first camera entity as the current camera each
// frame; the render passes, the light map and physics culling read it.

#include "Architecture/ECS/System.h"
#include "Debug/Diagnostics.h"

class Camera;
class EditorCamera;

class CameraSystem : public System
{
public:
    void Init() override;
    void Update() override;
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    // The entity's camera stops being the current one.
    void OnEntityRemoved(Entity entity) override;

    // Null when no world bound a camera this frame. Points into a cCamera, and is cleared when
    // that component goes (removed, destroyed or replaced by a copy).
    static Camera* GetCurrentCamera();
    // Clears the current camera when it is this one (its owner is going away).
    static void ForgetCamera(const Camera* camera);
    // Tests and shut-down: forget the camera (its component is going away).
    static void ResetCurrentCamera();
    // Tests: publish a camera without a camera entity (not owned).
    static void SetCurrentCamera(Camera* camera);
};

// The editing front end's scene-view camera; never created here, so always null.
EditorCamera* GetEditorCamera();
