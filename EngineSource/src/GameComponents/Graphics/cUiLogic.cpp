#include "GameComponents/Graphics/cUiLogic.h"

COMPONENT_JSON_EMPTY(cUiLogic)
COMPONENT_STORAGE_INSTANCES(cUiLogic);
