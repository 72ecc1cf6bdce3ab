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
    void OnEntityRemoved(Entity) override {}

    // Null when no world bound a camera this frame. Points into a cCamera.
    static Camera* GetCurrentCamera();
    // Tests and shut-down: forget the camera (its component is going away).
    static void ResetCurrentCamera();
    // Tests: publish a camera without a camera entity (not owned).
    static void SetCurrentCamera(Camera* camera);
};

// The editing front end's scene-view camera; never created here, so always null.
EditorCamera* GetEditorCamera();
