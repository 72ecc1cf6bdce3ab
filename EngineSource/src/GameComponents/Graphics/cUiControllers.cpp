#include "GameComponents/Graphics/cUiControllers.h"

#include <rttr/registration>

// The menu controllers' handles are filled by scripts at scene start: saved as empty objects.
COMPONENT_JSON_EMPTY(cUiController)
COMPONENT_JSON_EMPTY(cPauseMenuUiController)
COMPONENT_JSON_EMPTY(cStaminaBarUiController)
COMPONENT_STORAGE_INSTANCES(cUiController);
COMPONENT_STORAGE_INSTANCES(cPauseMenuUiController);
COMPONENT_STORAGE_INSTANCES(cStaminaBarUiController);

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cUiController>("UI Controller")
        .constructor(&cUiController::CreateShared)
        .property("Title Screen_Logo", &cUiController::GetTitleLogo, &cUiController::SetTitleLogo);
    registration::class_<cPauseMenuUiController>("Pause Menu UI Controller")
        .constructor(&cPauseMenuUiController::CreateShared)
        .property("staminaBar", &cPauseMenuUiController::GetStaminaBar, &cPauseMenuUiController::SetStaminaBar);
}
