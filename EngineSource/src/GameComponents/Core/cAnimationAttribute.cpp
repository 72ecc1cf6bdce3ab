/*
 * Saves, loads and reflects a component that is plain data. The sprite sheet and the clip travel
 * through JSON as names only, and loading does not look those names up, so the two resource
 * pointers stay as they were.
 */
#include "GameComponents/Core/cAnimationAttribute.h"

#include "GameComponents/Core/ComponentJson.h"
#include "Renderer/Texture.h"
#include "Serialization/AnimationFiles.h"

#include <rttr/registration>

// The keys written here are the ones Deserialize reads, so both lists have to change together.
// Neither pointer is written.
template <>
bool Serialize<cAnimationAttribute>(JsonWriter& writer, const cAnimationAttribute& attribute)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "lockUntilFinish", attribute.lockUntilFinish);
    Write(writer, "looping", attribute.looping);
    Write(writer, "spriteName", attribute.spriteName);
    Write(writer, "animationClip", attribute.animationClip);
    Write(writer, "animatorCondition", attribute.animatorCondition);
    writer.EndObject(true);
    return true;
}

// A flag of another JSON type leaves the field as it was (the shared readers' rule).
template <>
bool Deserialize<cAnimationAttribute>(cAnimationAttribute& attribute, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadBool(prefix, "lockUntilFinish", attribute.lockUntilFinish);
    ReadBool(prefix, "looping", attribute.looping);
    ReadString(prefix, "spriteName", attribute.spriteName);
    ReadString(prefix, "animationClip", attribute.animationClip);
    ReadString(prefix, "animatorCondition", attribute.animatorCondition);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cAnimationAttribute);

// Reflected names differ from the JSON keys: spriteName is "TextureName" here and animationClip is
// "Animation Data Name". The pointers and the names are separate properties, and setting one does
// not update the other. The two Set methods store only a name, and animatorCondition is not
// reflected, so it is reached through JSON or directly from C++.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cAnimationAttribute>("Animation Attribute Component")
        .property("lockUntilFinish", &cAnimationAttribute::lockUntilFinish)(policy::prop::as_reference_wrapper)
        .property("looping", &cAnimationAttribute::looping)(policy::prop::as_reference_wrapper)
        .property("Sprite", &cAnimationAttribute::spriteTexture)
        .property("TextureName", &cAnimationAttribute::spriteName)
        .property("Animation", &cAnimationAttribute::clip)
        .property("Animation Data Name", &cAnimationAttribute::animationClip)
        .method("GetTextureUV", &cAnimationAttribute::GetTextureUV)
        .method("GetTextureID", &cAnimationAttribute::GetTextureID)
        .method("ToggleRawOrSprite", &cAnimationAttribute::ToggleRawOrSprite)
        .method("SetSpriteMetaData", &cAnimationAttribute::SetSpriteMetaData)
        .method("SetAnimation", &cAnimationAttribute::SetAnimation);
}
