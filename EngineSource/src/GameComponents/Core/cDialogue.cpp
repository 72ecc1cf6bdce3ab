#include "GameComponents/Core/cDialogue.h"

COMPONENT_JSON_EMPTY(cDialogue)
COMPONENT_STORAGE_INSTANCES(cDialogue);
