#include "GameComponents/Core/cTimeline.h"

COMPONENT_JSON_EMPTY(cTimeline)
COMPONENT_STORAGE_INSTANCES(cTimeline);
