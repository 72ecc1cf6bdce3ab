#include "GameComponents/Graphics/cMask.h"

COMPONENT_JSON_EMPTY(cMask)
COMPONENT_STORAGE_INSTANCES(cMask);
