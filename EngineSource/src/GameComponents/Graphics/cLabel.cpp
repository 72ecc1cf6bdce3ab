#include "GameComponents/Graphics/cLabel.h"

COMPONENT_JSON_EMPTY(cLabel)
COMPONENT_STORAGE_INSTANCES(cLabel);
