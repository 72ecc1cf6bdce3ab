#pragma once
// The player character's movement and its light ball.

#include "Scripting/Gameplay/LightBallScript.h"
#include "Scripting/Gameplay/PlayerMovementScript.h"
