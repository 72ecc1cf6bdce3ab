/*
 * Keeps the scene's ambient and fog settings within range and saves, loads and reflects them.
 * Colours and intensity read from a file pass through the same setters that code calls, so both
 * meet the same limits. The blend modes have no setter and are read straight into their members. A
 * load ends by marking the component dirty.
 */
#include "GameComponents/Graphics/cGlobalLight.h"

#include "GameComponents/Core/ComponentJson.h"

#include <rttr/registration>

template <>
bool Serialize<cGlobalLight>(JsonWriter& writer, const cGlobalLight& light)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "Ambience Color", light.AmbienceColor);
    Write(writer, "Ambience Intensity", light.AmbienceIntensity);
    Write(writer, "Fog Color", light.FogColor);
    // Blend modes are stored as numbers, so renumbering the BlendMode enumerators would change the
    // meaning of saved files.
    WriteInt(writer, "Lights Blend Mode", light.LightsBlendMode);
    WriteInt(writer, "Lightmap Blend Mode", light.LightmapBlendMode);
    writer.EndObject(true);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cGlobalLight);

namespace
{
    // For example, 1.5 becomes 1 and -0.2 becomes 0. The unnamed namespace keeps these helpers
    // apart from those of the same name in cLights.cpp.
    float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
    MathLib::Vector4D ClampColor(const MathLib::Vector4D& c)
    {
        return MathLib::Vector4D(Clamp01(c.x), Clamp01(c.y), Clamp01(c.z), Clamp01(c.w));
    }
}

void cGlobalLight::SetAmbienceColor(const MathLib::Vector4D& color) { AmbienceColor = ClampColor(color); }
// There is no upper limit. A NaN fails the comparison and so becomes 0.
void cGlobalLight::SetAmbienceIntensity(float intensity) { AmbienceIntensity = intensity > 0.0f ? intensity : 0.0f; }
void cGlobalLight::SetFogColor(const MathLib::Vector4D& color) { FogColor = ClampColor(color); }

template <>
bool Deserialize<cGlobalLight>(cGlobalLight& light, const std::string& prefix)
{
    using namespace ComponentJson;
    // Locals receive the raw values, so a setter runs only when its reader reports success and the
    // member otherwise keeps its value.
    MathLib::Vector4D color;
    float value = 0.0f;
    if (ReadVec4(prefix, "Ambience Color", color))
        light.SetAmbienceColor(color);
    if (ReadFloat(prefix, "Ambience Intensity", value))
        light.SetAmbienceIntensity(value);
    if (ReadVec4(prefix, "Fog Color", color))
        light.SetFogColor(color);
    ReadEnum(prefix, "Lights Blend Mode", light.LightsBlendMode);
    ReadEnum(prefix, "Lightmap Blend Mode", light.LightmapBlendMode);
    light.isDirty = true;
    return true;
}

// The enumerators are registered by name so that reflection can convert between names and values.
// In-place edits through the reference wrappers skip the clamping done by the Set methods.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<BlendMode>("BlendMode")(
        value("INTERPOLATE", INTERPOLATE), value("PREMULTIPLY", PREMULTIPLY), value("NOBLEND", NOBLEND),
        value("ADDITIVE", ADDITIVE), value("MULTIPLY", MULTIPLY), value("LIGHTMAP", LIGHTMAP));
    registration::class_<cGlobalLight>("Global Light Component")
        .constructor(&cGlobalLight::CreateShared)
        .property("Ambience Color", &cGlobalLight::AmbienceColor)(policy::prop::as_reference_wrapper)
        .property("Ambience Intensity", &cGlobalLight::AmbienceIntensity)(policy::prop::as_reference_wrapper)
        .property("Fog Color", &cGlobalLight::FogColor)(policy::prop::as_reference_wrapper)
        .property("Lights Blend Mode", &cGlobalLight::LightsBlendMode)
        .property("Lightmap Blend Mode", &cGlobalLight::LightmapBlendMode)
        .method("SetAmbience Color", &cGlobalLight::SetAmbienceColor)
        .method("SetAmbience Intensity", &cGlobalLight::SetAmbienceIntensity)
        .method("SetFog Color", &cGlobalLight::SetFogColor);
}
