#include "GameComponents/Core/cCollider.h"

COMPONENT_JSON_EMPTY(cCollider)
COMPONENT_STORAGE_INSTANCES(cCollider);
