#include "GameComponents/Graphics/cDynamicBackground.h"

COMPONENT_JSON_EMPTY(cDynamicBackground)
COMPONENT_STORAGE_INSTANCES(cDynamicBackground);
