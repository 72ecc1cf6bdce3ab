#include "GameComponents/Core/cScriptable.h"

COMPONENT_JSON_EMPTY(cScriptable)
COMPONENT_STORAGE_INSTANCES(cScriptable);
