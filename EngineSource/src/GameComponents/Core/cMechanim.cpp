#include "GameComponents/Core/cMechanim.h"

COMPONENT_JSON_EMPTY(cMechanim)
COMPONENT_STORAGE_INSTANCES(cMechanim);
