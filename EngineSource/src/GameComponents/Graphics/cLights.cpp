#include "GameComponents/Graphics/cLights.h"

#include "GameComponents/Core/ComponentJson.h"

#include <rttr/registration>

template <>
bool Serialize<cPointLight>(JsonWriter& writer, const cPointLight& light)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "Radius", light.Radius);
    Write(writer, "Constant", light.Constant);
    Write(writer, "Linear", light.Linear);
    Write(writer, "Quadratic", light.Quadratic);
    Write(writer, "Light Color", light.LightColor);
    Write(writer, "Visible", light.Visible);
    writer.EndObject(true);
    return true;
}

template <>
bool Serialize<cSpotLight>(JsonWriter& writer, const cSpotLight& light)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "Upper Limit", light.UpperLimit);
    Write(writer, "Lower Limit", light.LowerLimit);
    Write(writer, "Constant", light.Constant);
    Write(writer, "Linear", light.Linear);
    Write(writer, "Quadratic", light.Quadratic);
    Write(writer, "Light Color", light.LightColor);
    Write(writer, "Visible", light.Visible);
    writer.EndObject(true);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cPointLight);
COMPONENT_STORAGE_INSTANCES(cSpotLight);

namespace
{
    float NonNegative(float v) { return v > 0.0f ? v : 0.0f; }
    float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
    MathLib::Vector4D ClampColor(const MathLib::Vector4D& c)
    {
        return MathLib::Vector4D(Clamp01(c.x), Clamp01(c.y), Clamp01(c.z), Clamp01(c.w));
    }

    void ReadScalar(const std::string& prefix, const char* key, float& out)
    {
        float value = 0.0f;
        if (ComponentJson::ReadFloat(prefix, key, value))
            out = NonNegative(value);
    }
    void ReadColor(const std::string& prefix, const char* key, MathLib::Vector4D& out)
    {
        MathLib::Vector4D color;
        if (ComponentJson::ReadVec4(prefix, key, color))
            out = ClampColor(color);
    }
}

void cPointLight::SetRadius(float v) { Radius = NonNegative(v); }
void cPointLight::SetConstant(float v) { Constant = NonNegative(v); }
void cPointLight::SetLinear(float v) { Linear = NonNegative(v); }
void cPointLight::SetQuadratic(float v) { Quadratic = NonNegative(v); }
void cPointLight::SetLightColor(const MathLib::Vector4D& color) { LightColor = ClampColor(color); }

void cSpotLight::SetUpperLimit(float v) { UpperLimit = NonNegative(v); }
void cSpotLight::SetLowerLimit(float v) { LowerLimit = NonNegative(v); }
void cSpotLight::SetConstant(float v) { Constant = NonNegative(v); }
void cSpotLight::SetLinear(float v) { Linear = NonNegative(v); }
void cSpotLight::SetQuadratic(float v) { Quadratic = NonNegative(v); }
void cSpotLight::SetLightColor(const MathLib::Vector4D& color) { LightColor = ClampColor(color); }

template <>
bool Deserialize<cPointLight>(cPointLight& light, const std::string& prefix)
{
    ReadScalar(prefix, "Radius", light.Radius);
    ReadColor(prefix, "Light Color", light.LightColor);
    ReadScalar(prefix, "Constant", light.Constant);
    ReadScalar(prefix, "Linear", light.Linear);
    ReadScalar(prefix, "Quadratic", light.Quadratic);
    ComponentJson::ReadBool(prefix, "Visible", light.Visible);
    return true;
}

template <>
bool Deserialize<cSpotLight>(cSpotLight& light, const std::string& prefix)
{
    ReadScalar(prefix, "Upper Limit", light.UpperLimit);
    ReadScalar(prefix, "Lower Limit", light.LowerLimit);
    ReadColor(prefix, "Light Color", light.LightColor);
    ReadScalar(prefix, "Constant", light.Constant);
    ReadScalar(prefix, "Linear", light.Linear);
    ReadScalar(prefix, "Quadratic", light.Quadratic);
    ComponentJson::ReadBool(prefix, "Visible", light.Visible);
    return true;
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cPointLight>("Point Light Component")
        .constructor(&cPointLight::CreateShared)
        .property("Visible", &cPointLight::Visible)(policy::prop::as_reference_wrapper)
        .property("Radius", &cPointLight::Radius)(policy::prop::as_reference_wrapper)
        .property("Constant", &cPointLight::Constant)(policy::prop::as_reference_wrapper)
        .property("Linear", &cPointLight::Linear)(policy::prop::as_reference_wrapper)
        .property("Quadratic", &cPointLight::Quadratic)(policy::prop::as_reference_wrapper)
        .property("Light Color", &cPointLight::LightColor)(policy::prop::as_reference_wrapper)
        .method("SetRadius", &cPointLight::SetRadius)
        .method("SetConstant", &cPointLight::SetConstant)
        .method("SetLinear", &cPointLight::SetLinear)
        .method("SetQuadratic", &cPointLight::SetQuadratic)
        .method("SetLight Color", &cPointLight::SetLightColor);
    registration::class_<cSpotLight>("Spot Light Component")
        .constructor(&cSpotLight::CreateShared)
        .property("Visible", &cSpotLight::Visible)(policy::prop::as_reference_wrapper)
        .property("Upper Limit", &cSpotLight::UpperLimit)(policy::prop::as_reference_wrapper)
        .property("Lower Limit", &cSpotLight::LowerLimit)(policy::prop::as_reference_wrapper)
        .property("Constant", &cSpotLight::Constant)(policy::prop::as_reference_wrapper)
        .property("Linear", &cSpotLight::Linear)(policy::prop::as_reference_wrapper)
        .property("Quadratic", &cSpotLight::Quadratic)(policy::prop::as_reference_wrapper)
        .property("Light Color", &cSpotLight::LightColor)(policy::prop::as_reference_wrapper)
        .method("SetUpper Limit", &cSpotLight::SetUpperLimit)
        .method("SetLower Limit", &cSpotLight::SetLowerLimit)
        .method("SetConstant", &cSpotLight::SetConstant)
        .method("SetLinear", &cSpotLight::SetLinear)
        .method("SetQuadratic", &cSpotLight::SetQuadratic)
        .method("SetLight Color", &cSpotLight::SetLightColor);
}
