#include "GameComponents/Graphics/cUiControllers.h"

// The menu controllers' handles are filled by scripts at scene start: saved as empty objects.
COMPONENT_JSON_EMPTY(cUiController)
COMPONENT_JSON_EMPTY(cPauseMenuUiController)
COMPONENT_JSON_EMPTY(cStaminaBarUiController)
COMPONENT_STORAGE_INSTANCES(cUiController);
COMPONENT_STORAGE_INSTANCES(cPauseMenuUiController);
COMPONENT_STORAGE_INSTANCES(cStaminaBarUiController);
