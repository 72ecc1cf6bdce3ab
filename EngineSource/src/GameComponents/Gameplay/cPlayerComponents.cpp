#include "GameComponents/Gameplay/cPlayerComponents.h"

COMPONENT_JSON_EMPTY(cPlayerAttribute)
COMPONENT_JSON_EMPTY(cPlayerInput)
COMPONENT_JSON_EMPTY(cCollectibleItem)
// The inventory is run-time state: saved as an empty object, nothing read.
COMPONENT_JSON_EMPTY(cPlayerInventory)
COMPONENT_STORAGE_INSTANCES(cPlayerAttribute);
COMPONENT_STORAGE_INSTANCES(cPlayerInput);
COMPONENT_STORAGE_INSTANCES(cCollectibleItem);
COMPONENT_STORAGE_INSTANCES(cPlayerInventory);
