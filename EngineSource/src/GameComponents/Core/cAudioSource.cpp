#include "GameComponents/Core/cAudioSource.h"

COMPONENT_JSON_EMPTY(cAudioSource)
COMPONENT_STORAGE_INSTANCES(cAudioSource);
