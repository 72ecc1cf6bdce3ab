/*
 * Saves, loads and registers the three UI controllers for reflection. Two of them are stored as
 * empty objects, while the stamina bar controller stores three sound names that live in static
 * members, so loading one controller changes the sounds of all of them.
 */
#include "GameComponents/Graphics/cUiControllers.h"

#include "GameComponents/Core/ComponentJson.h"

#include <rttr/registration>

// The menu controllers' handles are filled by scripts at scene start: saved as empty objects.
COMPONENT_JSON_EMPTY(cUiController)
COMPONENT_JSON_EMPTY(cPauseMenuUiController)

// Only the class-wide sound names are saved; the handles are filled again at scene start.
template <>
bool Serialize<cStaminaBarUiController>(JsonWriter& writer, const cStaminaBarUiController&)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    // The values come from the class and not from the instance, so every saved stamina bar
    // controller writes the same three names.
    Write(writer, "fillAudioOneThird", cStaminaBarUiController::fillAudioOneThird);
    Write(writer, "fillAudioTwoThird", cStaminaBarUiController::fillAudioTwoThird);
    Write(writer, "fillAudioThreeThird", cStaminaBarUiController::fillAudioThreeThird);
    writer.EndObject(true);
    return true;
}

template <>
bool Deserialize<cStaminaBarUiController>(cStaminaBarUiController&, const std::string& prefix)
{
    using namespace ComponentJson;
    // These write to static strings, so when several controllers are loaded, a later one that
    // carries the names replaces those of an earlier one. The keys must match the ones Serialize
    // writes.
    ReadString(prefix, "fillAudioOneThird", cStaminaBarUiController::fillAudioOneThird);
    ReadString(prefix, "fillAudioTwoThird", cStaminaBarUiController::fillAudioTwoThird);
    ReadString(prefix, "fillAudioThreeThird", cStaminaBarUiController::fillAudioThreeThird);
    return true;
}
COMPONENT_STORAGE_INSTANCES(cUiController);
COMPONENT_STORAGE_INSTANCES(cPauseMenuUiController);
COMPONENT_STORAGE_INSTANCES(cStaminaBarUiController);

// The title logo and the pause menu's stamina bar are single array slots, which have no member
// pointer of their own, so they are registered through getter and setter pairs.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cUiController>("UI Controller")
        .constructor(&cUiController::CreateShared)
        .property("Title Screen_Logo", &cUiController::GetTitleLogo, &cUiController::SetTitleLogo);
    registration::class_<cPauseMenuUiController>("Pause Menu UI Controller")
        .constructor(&cPauseMenuUiController::CreateShared)
        .property("staminaBar", &cPauseMenuUiController::GetStaminaBar, &cPauseMenuUiController::SetStaminaBar);
    registration::class_<cStaminaBarUiController>("Stamina Bar UI Controller")
        .constructor(&cStaminaBarUiController::CreateShared)
        .property("staminaBar", &cStaminaBarUiController::staminaBar)
        .property("fillAudioOneThird", &cStaminaBarUiController::fillAudioOneThird)
        .property("fillAudioTwoThird", &cStaminaBarUiController::fillAudioTwoThird)
        .property("fillAudioThreeThird", &cStaminaBarUiController::fillAudioThreeThird);
}
