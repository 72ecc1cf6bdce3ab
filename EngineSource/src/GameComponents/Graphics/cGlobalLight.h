#pragma once
// The scene's ambient light and the fog colour the light map is cleared with.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Graphics/BlendMode.h"
#include "Math/Vector4D.h"

#include <memory>

class cGlobalLight : public Component
{
public:
    static std::shared_ptr<cGlobalLight> CreateShared() { return std::make_shared<cGlobalLight>(); }

    // Colours are clamped to [0, 1] per channel, the intensity raised to at least 0.
    void SetAmbienceColor(const MathLib::Vector4D& color);
    void SetAmbienceIntensity(float intensity);
    void SetFogColor(const MathLib::Vector4D& color);

    MathLib::Vector4D AmbienceColor{0.8f, 0.9f, 1.0f, 1.0f};
    float AmbienceIntensity = 1.0f;
    MathLib::Vector4D FogColor{0.0f, 0.0f, 0.0f, 0.5f};
    BlendMode LightsBlendMode = PREMULTIPLY;
    BlendMode LightmapBlendMode = MULTIPLY;
};

DECLARE_COMPONENT(cGlobalLight);
