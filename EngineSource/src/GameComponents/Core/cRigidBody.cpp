#include "GameComponents/Core/cRigidBody.h"

COMPONENT_JSON_EMPTY(cRigidBody)
COMPONENT_STORAGE_INSTANCES(cRigidBody);
