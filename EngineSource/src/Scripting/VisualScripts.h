#pragma once
// The UI tween players of the menus and in-level texts (sprite, cloud, bounce, parent, the
// totem counter texts and the transition), each one set of rules of the shared tween engine.

#include "Scripting/Gameplay/UiTweenPlayer.h"
#include "Scripting/KVR_Behaviour.h"

// Moves, scales and fades a UI sprite with ease-out.
class SpriteScript : public KVR_Behaviour
{
public:
    void Update() override;

    UiTween::PlayerFields tween;
};

// A linear player that also scrolls its texture sideways by one width every 300 s.
class CloudScript : public KVR_Behaviour
{
public:
    void Update() override;

    UiTween::PlayerFields tween;
};

// Enters with five bounce stages (writing " 0 " to " 4 " lines), leaves with ease-in-out.
class BounceScript : public KVR_Behaviour
{
public:
    void Update() override;

    UiTween::PlayerFields tween;
};

// Moves and scales a rect transform without a sprite.
class ParentScript : public KVR_Behaviour
{
public:
    void Update() override;
};

// The totem count of world 0's "Episode_LevelDirector_Prefab", shown and faded in its label.
class LampText : public KVR_Behaviour
{
public:
    void Update() override;
};

// The totem count of the current world's "Episode_LevelDirector", shown and faded in its label.
class LightText : public KVR_Behaviour
{
public:
    void Update() override;
};

// The same behaviour as LightText under its own name.
class LoreText : public LightText
{
};

// Rotates the sprite's colour channels once at start; moves the sprite with its rect.
class TransitionScript : public KVR_Behaviour
{
public:
    void Start() override;
    void Update() override;
};
