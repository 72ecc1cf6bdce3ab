#include "GameComponents/Core/cAnimation.h"

COMPONENT_JSON_EMPTY(cAnimation)
COMPONENT_STORAGE_INSTANCES(cAnimation);
