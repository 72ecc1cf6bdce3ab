#include "GameComponents/Graphics/cRectTransform.h"

COMPONENT_JSON_EMPTY(cRectTransform)
COMPONENT_STORAGE_INSTANCES(cRectTransform);
