#include "GameComponents/Gameplay/cPlatformComponents.h"

COMPONENT_JSON_EMPTY(cBouncyAttribute)
COMPONENT_JSON_EMPTY(cCrumblingAttribute)
COMPONENT_JSON_EMPTY(cLinearMovementAttribute)
COMPONENT_JSON_EMPTY(cTriggerSwitch)
COMPONENT_JSON_EMPTY(cAttachAttribute)
// A marker without state: saved as an empty object, nothing read.
COMPONENT_JSON_EMPTY(cAITrigger)
COMPONENT_JSON_EMPTY(cCritterAI)
COMPONENT_STORAGE_INSTANCES(cBouncyAttribute);
COMPONENT_STORAGE_INSTANCES(cCrumblingAttribute);
COMPONENT_STORAGE_INSTANCES(cLinearMovementAttribute);
COMPONENT_STORAGE_INSTANCES(cTriggerSwitch);
COMPONENT_STORAGE_INSTANCES(cAttachAttribute);
COMPONENT_STORAGE_INSTANCES(cAITrigger);
COMPONENT_STORAGE_INSTANCES(cCritterAI);
