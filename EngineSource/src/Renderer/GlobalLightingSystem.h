#pragma once
// Copies the scene's global light settings every frame (fixed defaults without one) and draws
// the light map: cleared to the fog colour, then every visible point and spot light.

#include "Architecture/ECS/System.h"
#include "GameComponents/Graphics/BlendMode.h"
#include "Math/Vector4D.h"

class LightRenderer;

class GlobalLightingSystem : public System
{
public:
    void Init() override;
    void Update() override;
    // The light-map pass.
    void Render() override;
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    // Tests: restart the program-wide several-lights warning timer.
    static void ResetWarningTimer();

    MathLib::Vector4D ambienceColor{1.0f, 1.0f, 1.0f, 1.0f};
    float ambienceIntensity = 1.0f;
    MathLib::Vector4D fogColor{0.0f, 0.0f, 0.0f, 0.5f}; // already scaled by the intensity
    BlendMode lightsBlendMode = PREMULTIPLY;
    BlendMode lightmapBlendMode = LIGHTMAP;
    LightRenderer* lightRenderer = nullptr; // not owned
    // The editor's lighting setting: set by its lighting request, and to true whenever the scene
    // has no global light. Nothing else reads it.
    bool settingsFlag = false;
};
