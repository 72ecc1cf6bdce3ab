#include "GameComponents/Graphics/cTilemap.h"

COMPONENT_JSON_EMPTY(cTilemap)
COMPONENT_STORAGE_INSTANCES(cTilemap);
