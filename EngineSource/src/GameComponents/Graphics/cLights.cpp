/*
 * Implements the point light and the spot light, which differ in their shape members but share
 * attenuation terms, colour and visibility. Templates write, read and register the shared part for
 * both types, so a change there affects both lights. Setters and loading use the same clamping
 * helpers: scalars are raised to at least 0 and colour channels kept in [0, 1]. Each light handles
 * its own members first and then calls the shared helper.
 */
#include "GameComponents/Graphics/cLights.h"

#include "GameComponents/Core/ComponentJson.h"

#include <rttr/registration>

namespace
{
    // There is no upper limit: -3 becomes 0 and 250 stays 250. A NaN fails the comparison and also
    // becomes 0.
    float NonNegative(float v) { return v > 0.0f ? v : 0.0f; }
    float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
    MathLib::Vector4D ClampColor(const MathLib::Vector4D& c)
    {
        return MathLib::Vector4D(Clamp01(c.x), Clamp01(c.y), Clamp01(c.z), Clamp01(c.w));
    }

    void ReadScalar(const std::string& prefix, const char* key, float& out)
    {
        // The value goes through a local, so the member changes only when the reader reports
        // success, and then only to a clamped value.
        float value = 0.0f;
        if (ComponentJson::ReadFloat(prefix, key, value))
            out = NonNegative(value);
    }
    void ReadColor(const std::string& prefix, const char* key, MathLib::Vector4D& out)
    {
        // Same pattern as ReadScalar, with each channel limited to [0, 1].
        MathLib::Vector4D color;
        if (ComponentJson::ReadVec4(prefix, key, color))
            out = ClampColor(color);
    }

    // Both lights end with the same attenuation terms, colour and visibility; each helper
    // handles that tail after the light's own members, in the files' order.
    template <typename Light>
    void WriteShading(JsonWriter& writer, const Light& light)
    {
        using namespace ComponentJson;
        // Members are matched by name at compile time, so any light passed here needs all five
        // under exactly these names. The keys must match those in ReadShading.
        Write(writer, "Constant", light.Constant);
        Write(writer, "Linear", light.Linear);
        Write(writer, "Quadratic", light.Quadratic);
        Write(writer, "Light Color", light.LightColor);
        Write(writer, "Visible", light.Visible);
    }

    template <typename Light>
    void ReadShading(Light& light, const std::string& prefix)
    {
        // The order differs from WriteShading, but each read asks for its value by key.
        ReadColor(prefix, "Light Color", light.LightColor);
        ReadScalar(prefix, "Constant", light.Constant);
        ReadScalar(prefix, "Linear", light.Linear);
        ReadScalar(prefix, "Quadratic", light.Quadratic);
        ComponentJson::ReadBool(prefix, "Visible", light.Visible);
    }

    // A statement of its own: its properties and methods follow those already registered.
    template <typename Light>
    void RegisterShading(rttr::registration::class_<Light>& light)
    {
        using namespace rttr;
        // Visible is left out because each light registers it ahead of its own members. The
        // reference wrappers give access to the raw fields, while the Set methods clamp.
        light.property("Constant", &Light::Constant)(policy::prop::as_reference_wrapper)
            .property("Linear", &Light::Linear)(policy::prop::as_reference_wrapper)
            .property("Quadratic", &Light::Quadratic)(policy::prop::as_reference_wrapper)
            .property("Light Color", &Light::LightColor)(policy::prop::as_reference_wrapper)
            .method("SetConstant", &Light::SetConstant)
            .method("SetLinear", &Light::SetLinear)
            .method("SetQuadratic", &Light::SetQuadratic)
            .method("SetLight Color", &Light::SetLightColor);
    }
}

template <>
bool Serialize<cPointLight>(JsonWriter& writer, const cPointLight& light)
{
    writer.StartObject(true);
    // The radius is the only saved member that belongs to the point light alone; the rest comes
    // from WriteShading.
    ComponentJson::Write(writer, "Radius", light.Radius);
    WriteShading(writer, light);
    writer.EndObject(true);
    return true;
}

template <>
bool Serialize<cSpotLight>(JsonWriter& writer, const cSpotLight& light)
{
    writer.StartObject(true);
    // The two limits take the place of the point light's radius, ahead of the shared members.
    ComponentJson::Write(writer, "Upper Limit", light.UpperLimit);
    ComponentJson::Write(writer, "Lower Limit", light.LowerLimit);
    WriteShading(writer, light);
    writer.EndObject(true);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cPointLight);
COMPONENT_STORAGE_INSTANCES(cSpotLight);

// These setters apply the same helpers as ReadScalar and ReadColor. A changed limit belongs in the
// helper, so that set and loaded values stay alike.
void cPointLight::SetRadius(float v) { Radius = NonNegative(v); }
void cPointLight::SetConstant(float v) { Constant = NonNegative(v); }
void cPointLight::SetLinear(float v) { Linear = NonNegative(v); }
void cPointLight::SetQuadratic(float v) { Quadratic = NonNegative(v); }
void cPointLight::SetLightColor(const MathLib::Vector4D& color) { LightColor = ClampColor(color); }

// The two limits are clamped separately; setting one leaves the other as it is.
void cSpotLight::SetUpperLimit(float v) { UpperLimit = NonNegative(v); }
void cSpotLight::SetLowerLimit(float v) { LowerLimit = NonNegative(v); }
void cSpotLight::SetConstant(float v) { Constant = NonNegative(v); }
void cSpotLight::SetLinear(float v) { Linear = NonNegative(v); }
void cSpotLight::SetQuadratic(float v) { Quadratic = NonNegative(v); }
void cSpotLight::SetLightColor(const MathLib::Vector4D& color) { LightColor = ClampColor(color); }

template <>
bool Deserialize<cPointLight>(cPointLight& light, const std::string& prefix)
{
    // Loading writes the member directly instead of calling SetRadius, but ReadScalar applies the
    // same lower bound of 0.
    ReadScalar(prefix, "Radius", light.Radius);
    ReadShading(light, prefix);
    return true;
}

template <>
bool Deserialize<cSpotLight>(cSpotLight& light, const std::string& prefix)
{
    // Each limit is read on its own, so a file holding just one of them leaves the other at its
    // present value.
    ReadScalar(prefix, "Upper Limit", light.UpperLimit);
    ReadScalar(prefix, "Lower Limit", light.LowerLimit);
    ReadShading(light, prefix);
    return true;
}

// Each class_ object is a named variable because RegisterShading takes it by reference and adds to
// it after the light's own members. A new light type needs the same two steps, and must have the
// setters that RegisterShading names.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cPointLight> point("Point Light Component");
    point.constructor(&cPointLight::CreateShared)
        .property("Visible", &cPointLight::Visible)(policy::prop::as_reference_wrapper)
        .property("Radius", &cPointLight::Radius)(policy::prop::as_reference_wrapper)
        .method("SetRadius", &cPointLight::SetRadius);
    RegisterShading(point);

    registration::class_<cSpotLight> spot("Spot Light Component");
    spot.constructor(&cSpotLight::CreateShared)
        .property("Visible", &cSpotLight::Visible)(policy::prop::as_reference_wrapper)
        .property("Upper Limit", &cSpotLight::UpperLimit)(policy::prop::as_reference_wrapper)
        .property("Lower Limit", &cSpotLight::LowerLimit)(policy::prop::as_reference_wrapper)
        .method("SetUpper Limit", &cSpotLight::SetUpperLimit)
        .method("SetLower Limit", &cSpotLight::SetLowerLimit);
    RegisterShading(spot);
}
