/*
 * Turns light components into the light map for a frame. Update copies the settings of one global
 * light into public fields, and Render uses the fog colour and lights blend mode from them to
 * clear the map and start the batch. Render then walks the entities of the point and spot light
 * systems and queues each visible light with the light renderer, which does the drawing. Update
 * therefore has to run before Render for the current settings to take effect.
 */
#include "Renderer/GlobalLightingSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "Debug/Assert.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/Camera.h"
#include "GameComponents/Graphics/cGlobalLight.h"
#include "GameComponents/Graphics/cLights.h"
#include "Math/Matrix3x3.h"
#include "Renderer/CameraSystem.h"
#include "Renderer/FrameBuffer.h"
#include "Renderer/LightRenderer.h"
#include "Renderer/LightingSystem.h"
#include "Renderer/RenderCommands.h"
#include "Renderer/SpotLightSystem.h"
#include "WinFramework/FrameTimer.h"
#include "WinFramework/Window.h"

namespace
{
    // One timer for every world: it starts empty, so the first warning waits 5 s.
    float g_severalLightsTimer = 0.0f;
}

void GlobalLightingSystem::ResetWarningTimer() { g_severalLightsTimer = 0.0f; }

void GlobalLightingSystem::Init()
{
    DeclareSystemSignature<GlobalLightingSystem>({COMPONENT_TRANSFORM, COMPONENT_GLOBALLIGHT});
    lightRenderer = LightRenderer::Get();
}

void GlobalLightingSystem::Update()
{
    // Without a global light the fields return to their defaults, so values from a removed light
    // do not linger.
    if (entities.empty())
    {
        ambienceColor = MathLib::Vector4D(1.0f, 1.0f, 1.0f, 1.0f);
        ambienceIntensity = 1.0f;
        fogColor = MathLib::Vector4D(0.0f, 0.0f, 0.0f, 0.5f);
        lightsBlendMode = PREMULTIPLY;
        lightmapBlendMode = LIGHTMAP;
        settingsFlag = true;
        return;
    }
    if (entities.size() > 1)
    {
        // Time adds up only in frames with several lights and is not reset when the surplus goes
        // away. The warning then repeats after each further 5 seconds of such frames.
        g_severalLightsTimer += FrameTimer::GetDeltaTime();
        if (g_severalLightsTimer > 5.0f)
        {
            Debug::Diagnostic("LightingSystem", "Only supposed to have 1 global light component!");
            g_severalLightsTimer = 0.0f;
        }
    }
    // With several lights, the first in the container's order wins.
    const cGlobalLight* light = Core::Get().GetComponent<cGlobalLight>(*entities.begin());
    // The fields keep their previous values here.
    if (light == nullptr)
        return;
    ambienceColor = light->AmbienceColor;
    ambienceIntensity = light->AmbienceIntensity;
    fogColor = light->FogColor;
    lightsBlendMode = light->LightsBlendMode;
    lightmapBlendMode = light->LightmapBlendMode;
    // The fog is copied afresh above, so this scaling does not build up from frame to frame. With
    // intensity 0.8 the scale is 0.4, and a red of 0.5 becomes 0.2; alpha is left as it is.
    const float scale = ambienceIntensity * 0.5f;
    fogColor.x *= scale;
    fogColor.y *= scale;
    fogColor.z *= scale;
}

// Each early return comes before the light map is bound, so the map keeps its earlier contents and
// the frame buffer binding is untouched.
void GlobalLightingSystem::Render()
{
    World* world = Core::Get().GetCurrentWorld();
    ENGINE_ASSERT(world != nullptr && "Cannot find specifed system");
    if (world == nullptr)
        return;
    SystemManager& systems = world->GetSystemManager();
    ENGINE_ASSERT(systems.GetSystem<CameraSystem>() != nullptr && "Cannot find specifed system");
    Camera* camera = CameraSystem::GetCurrentCamera();
    if (camera == nullptr)
        return;
    // Fetched again because the renderer may not have been set yet when Init ran.
    if (lightRenderer == nullptr)
        lightRenderer = LightRenderer::Get();
    if (lightRenderer == nullptr || lightRenderer->GetLightMap() == nullptr)
        return;
    FrameBuffer* lightMap = lightRenderer->GetLightMap();
    // Bind also sets the viewport to the map's size, and Unbind does not restore it, so later
    // passes must set their own.
    lightMap->Bind();
    SetClearColor(fogColor);
    RenderClear();
    lightRenderer->Begin(camera->projection, camera->view, lightsBlendMode);

    ComponentManager& components = world->GetComponentManager();
    // World units become pixels through this factor, with 256 as the fallback when there are no
    // window settings.
    const float p = g_WindowSettings ? g_WindowSettings->pixelsPerUnit : 256.0f;
    std::shared_ptr<LightingSystem> points = systems.GetSystem<LightingSystem>();
    ENGINE_ASSERT(points != nullptr && "Cannot find specifed system");
    if (points)
        for (Entity e : points->entities)
        {
            const cTransform* t = components.GetComponent<cTransform>(e);
            const cPointLight* light = components.GetComponent<cPointLight>(e);
            if (t == nullptr || light == nullptr || !light->Visible)
                continue;
            // The parent matrix goes in unscaled, since SetTransform converts its translation to
            // pixels itself. The local position is converted here, for x and y only; z passes
            // through unchanged.
            lightRenderer->SetTransform(MathLib::Matrix3x3ToMatrix4x4(t->parentMatrix));
            const MathLib::Vector4D& c = light->LightColor;
            // The radius gives the full side of the quad: at 256 pixels per unit, a radius of 2
            // makes a quad 512 pixels wide, reaching 256 pixels from its centre.
            lightRenderer->AddPointLight(glm::vec3(p * t->localPosition.x, p * t->localPosition.y, t->localPosition.z),
                                         glm::vec2(p * light->Radius, p * light->Radius), glm::vec4(c.x, c.y, c.z, c.w),
                                         light->Constant, light->Linear, light->Quadratic);
        }
    std::shared_ptr<SpotLightSystem> spots = systems.GetSystem<SpotLightSystem>();
    // Spot lights are optional: a world without their system simply draws none.
    if (spots)
        for (Entity e : spots->entities)
        {
            const cTransform* t = components.GetComponent<cTransform>(e);
            const cSpotLight* light = components.GetComponent<cSpotLight>(e);
            if (t == nullptr || light == nullptr || !light->Visible)
                continue;
            lightRenderer->SetTransform(MathLib::Matrix3x3ToMatrix4x4(t->parentMatrix));
            const MathLib::Vector4D& c = light->LightColor;
            // Unlike a point light, a spot light takes its size from the transform's local scale
            // and also uses the local rotation.
            lightRenderer->AddSpotLight(glm::vec3(p * t->localPosition.x, p * t->localPosition.y, t->localPosition.z),
                                        t->localRotation, glm::vec2(p * t->localScale.x, p * t->localScale.y),
                                        glm::vec4(c.x, c.y, c.z, c.w), light->Constant, light->Linear, light->Quadratic,
                                        light->UpperLimit, light->LowerLimit);
        }
    // Must come before Unbind, or the queued lights would be drawn into frame buffer 0 instead of
    // the map.
    lightRenderer->Flush();
    lightMap->Unbind();
}
