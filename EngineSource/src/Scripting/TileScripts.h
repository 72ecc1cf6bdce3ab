#pragma once
// Moving platforms and tiles: linear movement, bouncy, crumbling, light-activated, air vents, bubble pits.
// Registered by name and bound by the operations each class overrides; what those operations
// do is not built yet: their bodies are empty until the gameplay scripts land.

#include "Scripting/KVR_Behaviour.h"
#include "Scripting/Gameplay/PlatformScripts.h"
#include "Scripting/Gameplay/PlayerZoneScripts.h"

#include <cstdint>

