#include "GameComponents/Graphics/cSprite.h"

COMPONENT_JSON_EMPTY(cSprite)
COMPONENT_STORAGE_INSTANCES(cSprite);
