/*
 * Chooses the camera the frame is seen through and copies its entity's settings into it. Update
 * works on the core's current world, and g_cameraBound carries the outcome from one world to the
 * next: a binding world clears it, a world that finds it clear and has a camera entity sets it,
 * and later worlds leave the choice alone unless they hold two cameras. The published pointer is
 * borrowed, so it has to be cleared before its component dies.
 */
#include "Renderer/CameraSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cCamera.h"
#include "WinFramework/FrameTimer.h"
#include "WinFramework/Window.h"

namespace
{
    Camera* g_currentCamera = nullptr;
    bool g_cameraBound = false;
    Debug::WarningLimiter g_warnings;

    // Leaves g_cameraBound as it is, so after a two-camera world no other world binds until a
    // binding world clears the flag.
    void Unbind(const char* message)
    {
        g_warnings.Warn(FrameTimer::GetDeltaTime(), "CameraSystem", message);
        g_currentCamera = nullptr;
    }
}

Camera* CameraSystem::GetCurrentCamera() { return g_currentCamera; }

void CameraSystem::SetCurrentCamera(Camera* camera) { g_currentCamera = camera; }

void CameraSystem::ResetCurrentCamera()
{
    g_currentCamera = nullptr;
    g_cameraBound = false;
    g_warnings = Debug::WarningLimiter();
}

void CameraSystem::ForgetCamera(const Camera* camera)
{
    if (camera != nullptr && camera == g_currentCamera)
        g_currentCamera = nullptr;
}

void CameraSystem::OnEntityRemoved(Entity entity)
{
    // Works only while the component is still attached to the entity.
    if (cCamera* component = Core::Get().GetComponent<cCamera>(entity))
        ForgetCamera(component->camera.get());
}

EditorCamera* GetEditorCamera() { return nullptr; }

void CameraSystem::Init() { DeclareSystemSignature<CameraSystem>({COMPONENT_TRANSFORM, COMPONENT_CAMERA}); }

void CameraSystem::Update()
{
    Core& core = Core::Get();
    const std::uint64_t world = core.GetCurrentWorldIndex();
    // During a threaded load world 1 starts afresh too: its camera replaces world 0's, and without
    // one the current camera becomes null.
    const bool binding = world == 0 || (core.IsThreadedLoadActive() && world == 1);
    bool bound = false;
    if (binding)
        g_cameraBound = false;
    else
        bound = g_cameraBound;
    const std::size_t n = entities.size();
    if (n > 0 && !bound)
    {
        g_cameraBound = true;
        const Entity first = *entities.begin();
        cTransform* transform = core.GetComponent<cTransform>(first);
        cCamera* component = core.GetComponent<cCamera>(first);
        if (transform == nullptr || component == nullptr || !component->camera)
            return;
        Camera* camera = component->camera.get();
        g_currentCamera = camera;
        camera->backgroundColor = component->backgroundColor;
        camera->zoom = component->orthographicSize;
        camera->UpdateProjection(camera->width, camera->height);
        // Converts world units to pixels: at the fallback of 256, x = 2 becomes 512.
        const float ppu = g_WindowSettings ? g_WindowSettings->pixelsPerUnit : 256.0f;
        camera->x = transform->localPosition.x * ppu;
        camera->y = transform->localPosition.y * ppu;
        camera->UpdateView();
        return;
    }
    if (n > 0)
    {
        // A later world with two cameras blanks the frame; scenes are built around that, so it stays.
        if (n >= 2)
            Unbind("Only supposed to have 1 camera component!");
        return;
    }
    if (!bound)
        Unbind("No camera component to show game view!");
}
