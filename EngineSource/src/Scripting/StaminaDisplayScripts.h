#pragma once
// The stamina display beside the player: the group follows it, the pieces hide while the
// camera shows its cinematic bars, the segments and the snail play their tweens, the mask
// shows the experience as a window. StaminaBarUiSystem runs after them in every frame and
// sets the segment and fill colours over theirs. They keep no fields of their own.

#include "Scripting/KVR_Behaviour.h"

class StaminaBallBaseScript : public KVR_Behaviour
{
public:
    void Update() override;
};

class StaminaBallScript : public KVR_Behaviour
{
public:
    void Update() override;
};

class StaminaMaskScript : public KVR_Behaviour
{
public:
    void Update() override;
};

class StaminaGroupFollowScript : public KVR_Behaviour
{
public:
    void Update() override;
};

class StaminaExpVFXScript : public KVR_Behaviour
{
public:
    void Update() override;
};

class StaminaGroupBallFollowScript : public KVR_Behaviour
{
public:
    void Update() override;
};

class StaminaGlassScript : public KVR_Behaviour
{
public:
    void Update() override;
};

class StaminaSnailScript : public KVR_Behaviour
{
public:
    void Update() override;
};
