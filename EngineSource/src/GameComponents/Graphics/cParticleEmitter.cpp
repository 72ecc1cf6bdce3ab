#include "GameComponents/Graphics/cParticleEmitter.h"

COMPONENT_JSON_EMPTY(cParticleEmitter)
COMPONENT_STORAGE_INSTANCES(cParticleEmitter);
