#pragma once
// Animation settings a script applies to its entity: clip, sprite and looping.

#include "Architecture/ECS/ComponentStorage.h"

#include <string>

class cAnimationAttribute : public Component
{
public:
    bool looping = false;
    std::string spriteName;
    std::string animationClip;
    std::string audioName;
};

DECLARE_COMPONENT(cAnimationAttribute);
