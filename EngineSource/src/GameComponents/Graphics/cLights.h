#pragma once
// Point and spot lights drawn into the light map.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector4D.h"

#include <memory>

class cPointLight : public Component
{
public:
    static std::shared_ptr<cPointLight> CreateShared() { return std::make_shared<cPointLight>(); }

    // Scalars are raised to at least 0, colour channels clamped to [0, 1].
    void SetRadius(float v);
    void SetConstant(float v);
    void SetLinear(float v);
    void SetQuadratic(float v);
    void SetLightColor(const MathLib::Vector4D& color);

    float Radius = 20.0f; // world units, full side of the light's square
    float Constant = 5.0f;
    float Linear = 5.0f;
    float Quadratic = 10.0f;
    MathLib::Vector4D LightColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool Visible = true;
};

class cSpotLight : public Component
{
public:
    static std::shared_ptr<cSpotLight> CreateShared() { return std::make_shared<cSpotLight>(); }

    void SetUpperLimit(float v);
    void SetLowerLimit(float v);
    void SetConstant(float v);
    void SetLinear(float v);
    void SetQuadratic(float v);
    void SetLightColor(const MathLib::Vector4D& color);

    float UpperLimit = 0.3f; // fractions of the quad's width
    float LowerLimit = 1.0f;
    float Constant = 1.0f;
    float Linear = 1.0f;
    float Quadratic = 1.0f;
    MathLib::Vector4D LightColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool Visible = true;
};

DECLARE_COMPONENT(cPointLight);
DECLARE_COMPONENT(cSpotLight);
