#include "GameComponents/Core/cAnimationAttribute.h"

COMPONENT_JSON_EMPTY(cAnimationAttribute)
COMPONENT_STORAGE_INSTANCES(cAnimationAttribute);
