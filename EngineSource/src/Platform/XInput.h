#pragma once
// Game pads in the shape of XInput: four user slots, the first connected pads in the order
// they appeared. A pad keeps its slot until it is unplugged.

#include "Platform/Win32Types.h"

namespace Platform
{
    // ERROR_SUCCESS with the pad's state, ERROR_DEVICE_NOT_CONNECTED when the slot is empty,
    // ERROR_BAD_ARGUMENTS for a slot of 4 or more. Plugged and unplugged pads are noticed here.
    DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state);
}
