/*
 * Saves, loads and registers the settings of a UI animation component: times, flags, and pairs of
 * original and new values for position, scale, colour and anchor. A second group, marked by a
 * trailing 2, repeats most of these but has no regen time or anchors. Each field's text key is
 * spelled out separately in the writer, the reader and the reflection table, so a new or renamed
 * field has to be changed in all three. Fields are reachable by reflection both directly and
 * through setter methods.
 */
#include "GameComponents/Graphics/cUiLogic.h"

#include "GameComponents/Core/ComponentJson.h"

#include <rttr/registration>

// Writes the stored settings as one flat object. The two groups are not nested, so the 2 at the
// end of a key is all that separates a second-group value from its first-group partner.
template <>
bool Serialize<cUiLogic>(JsonWriter& writer, const cUiLogic& u)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "Delay Time", u.DelayTime);
    Write(writer, "Animate Time", u.AnimateTime);
    Write(writer, "Regen Time", u.RegenTime);
    Write(writer, "Activate Flag", u.ActivateFlag);
    Write(writer, "Reset Flag", u.ResetFlag);
    // Both ends of each change are saved, not just the target, so a loaded component has its
    // starting values without taking them from the entity.
    Write(writer, "Original Position", u.OriginalPosition);
    Write(writer, "New Position", u.NewPosition);
    Write(writer, "Original Scale", u.OriginalScale);
    Write(writer, "New Scale", u.NewScale);
    Write(writer, "Original Color", u.OriginalColor);
    Write(writer, "New Color", u.NewColor);
    Write(writer, "Original Anchor", u.OriginalAnchor);
    Write(writer, "New Anchor", u.NewAnchor);
    // The suffix follows the word with no space, as in "Delay Time2"; the reader must use exactly
    // the same spelling to find the value.
    Write(writer, "Delay Time2", u.DelayTime2);
    Write(writer, "Animate Time2", u.AnimateTime2);
    Write(writer, "Activate Flag2", u.ActivateFlag2);
    Write(writer, "Reset Flag2", u.ResetFlag2);
    Write(writer, "Original Position2", u.OriginalPosition2);
    Write(writer, "New Position2", u.NewPosition2);
    Write(writer, "Original Scale2", u.OriginalScale2);
    Write(writer, "New Scale2", u.NewScale2);
    Write(writer, "Original Color2", u.OriginalColor2);
    Write(writer, "New Color2", u.NewColor2);
    Write(writer, "Level Up Flag", u.LevelUpFlag);
    writer.EndObject(true);
    return true;
}

// The counters belong to a running tween and are neither written nor read.
template <>
bool Deserialize<cUiLogic>(cUiLogic& u, const std::string& prefix)
{
    using namespace ComponentJson;
    // Values are fetched by key and not by position, so the order here need not follow the order
    // of writing. Each key does have to match its counterpart in Serialize letter for letter.
    ReadFloat(prefix, "Delay Time", u.DelayTime);
    ReadFloat(prefix, "Animate Time", u.AnimateTime);
    ReadFloat(prefix, "Regen Time", u.RegenTime);
    ReadBool(prefix, "Activate Flag", u.ActivateFlag);
    ReadBool(prefix, "Reset Flag", u.ResetFlag);
    // Positions, scales and anchors are read as three components while colours are read as four.
    // The reader chosen has to fit the field's type, so changing a field's type means changing its
    // call here as well.
    ReadVec3(prefix, "Original Position", u.OriginalPosition);
    ReadVec3(prefix, "New Position", u.NewPosition);
    ReadVec3(prefix, "Original Scale", u.OriginalScale);
    ReadVec3(prefix, "New Scale", u.NewScale);
    ReadVec4(prefix, "Original Color", u.OriginalColor);
    ReadVec4(prefix, "New Color", u.NewColor);
    ReadVec3(prefix, "Original Anchor", u.OriginalAnchor);
    ReadVec3(prefix, "New Anchor", u.NewAnchor);
    // The second group is read independently of the first, with no fallback between them: "Delay
    // Time2" is never filled from "Delay Time".
    ReadFloat(prefix, "Delay Time2", u.DelayTime2);
    ReadFloat(prefix, "Animate Time2", u.AnimateTime2);
    ReadBool(prefix, "Activate Flag2", u.ActivateFlag2);
    ReadBool(prefix, "Reset Flag2", u.ResetFlag2);
    ReadVec3(prefix, "Original Position2", u.OriginalPosition2);
    ReadVec3(prefix, "New Position2", u.NewPosition2);
    ReadVec3(prefix, "Original Scale2", u.OriginalScale2);
    ReadVec3(prefix, "New Scale2", u.NewScale2);
    ReadVec4(prefix, "Original Color2", u.OriginalColor2);
    ReadVec4(prefix, "New Color2", u.NewColor2);
    // This flag belongs to neither group; it has one key and no counterpart ending in 2.
    ReadBool(prefix, "Level Up Flag", u.LevelUpFlag);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cUiLogic);

// Registers every saved field twice: as a property and as a setter method. The property names
// equal the JSON keys, so a field goes by one name in scene data and in reflection. The names are
// looked up as text, so a misspelled one is not caught when compiling. Properties are exposed by
// reference, so an edit through one reaches the field directly without running its setter. The
// setter names are uneven, "SetDelayTime" without a space but "SetOriginal Position" with one, and
// callers must use them exactly as written.
RTTR_REGISTRATION
{
    using namespace rttr;
    using P = policy::prop;
    registration::class_<cUiLogic>("UILogic Component")
        .constructor(&cUiLogic::CreateShared)
        .property("Delay Time", &cUiLogic::DelayTime)(P::as_reference_wrapper)
        .property("Animate Time", &cUiLogic::AnimateTime)(P::as_reference_wrapper)
        .property("Delay Time2", &cUiLogic::DelayTime2)(P::as_reference_wrapper)
        .property("Animate Time2", &cUiLogic::AnimateTime2)(P::as_reference_wrapper)
        .property("Regen Time", &cUiLogic::RegenTime)(P::as_reference_wrapper)
        .property("Activate Flag", &cUiLogic::ActivateFlag)(P::as_reference_wrapper)
        .property("Reset Flag", &cUiLogic::ResetFlag)(P::as_reference_wrapper)
        .property("Activate Flag2", &cUiLogic::ActivateFlag2)(P::as_reference_wrapper)
        .property("Reset Flag2", &cUiLogic::ResetFlag2)(P::as_reference_wrapper)
        .property("Level Up Flag", &cUiLogic::LevelUpFlag)(P::as_reference_wrapper)
        .property("Original Position", &cUiLogic::OriginalPosition)(P::as_reference_wrapper)
        .property("New Position", &cUiLogic::NewPosition)(P::as_reference_wrapper)
        .property("Original Scale", &cUiLogic::OriginalScale)(P::as_reference_wrapper)
        .property("New Scale", &cUiLogic::NewScale)(P::as_reference_wrapper)
        .property("Original Color", &cUiLogic::OriginalColor)(P::as_reference_wrapper)
        .property("New Color", &cUiLogic::NewColor)(P::as_reference_wrapper)
        .property("Original Anchor", &cUiLogic::OriginalAnchor)(P::as_reference_wrapper)
        .property("New Anchor", &cUiLogic::NewAnchor)(P::as_reference_wrapper)
        .property("Original Position2", &cUiLogic::OriginalPosition2)(P::as_reference_wrapper)
        .property("New Position2", &cUiLogic::NewPosition2)(P::as_reference_wrapper)
        .property("Original Scale2", &cUiLogic::OriginalScale2)(P::as_reference_wrapper)
        .property("New Scale2", &cUiLogic::NewScale2)(P::as_reference_wrapper)
        .property("Original Color2", &cUiLogic::OriginalColor2)(P::as_reference_wrapper)
        .property("New Color2", &cUiLogic::NewColor2)(P::as_reference_wrapper)
        .method("SetDelayTime", &cUiLogic::SetDelayTime)
        .method("SetAnimateTime", &cUiLogic::SetAnimateTime)
        .method("SetRegenTime", &cUiLogic::SetRegenTime)
        .method("SetActivateFlag", &cUiLogic::SetActivateFlag)
        .method("SetResetFlag", &cUiLogic::SetResetFlag)
        .method("SetLevelUpFlag", &cUiLogic::SetLevelUpFlag)
        .method("SetOriginal Position", &cUiLogic::SetOriginalPosition)
        .method("SetNew Position", &cUiLogic::SetNewPosition)
        .method("SetOriginal Scale", &cUiLogic::SetOriginalScale)
        .method("SetNew Scale", &cUiLogic::SetNewScale)
        .method("SetOriginal Color", &cUiLogic::SetOriginalColor)
        .method("SetNew Color", &cUiLogic::SetNewColor)
        .method("SetOriginal Anchor", &cUiLogic::SetOriginalAnchor)
        .method("SetNew Anchor", &cUiLogic::SetNewAnchor)
        .method("SetDelayTime2", &cUiLogic::SetDelayTime2)
        .method("SetAnimateTime2", &cUiLogic::SetAnimateTime2)
        .method("SetActivateFlag2", &cUiLogic::SetActivateFlag2)
        .method("SetResetFlag2", &cUiLogic::SetResetFlag2)
        .method("SetOriginal Position2", &cUiLogic::SetOriginalPosition2)
        .method("SetNew Position2", &cUiLogic::SetNewPosition2)
        .method("SetOriginal Scale2", &cUiLogic::SetOriginalScale2)
        .method("SetNew Scale2", &cUiLogic::SetNewScale2)
        .method("SetOriginal Color2", &cUiLogic::SetOriginalColor2)
        .method("SetNew Color2", &cUiLogic::SetNewColor2);
}
