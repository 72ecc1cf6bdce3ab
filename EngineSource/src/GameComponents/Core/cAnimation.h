#pragma once
// Sprite-sheet clip playback state of an entity.

#include "Architecture/ECS/ComponentStorage.h"

#include <string>

struct AnimMetaDataType;

class cAnimation : public Component
{
public:
    std::int32_t frameCounter = 0;
    float currentTime = 0.0f;
    float currentAnimationDuration = 0.0f;
    float totalDuration = 0.0f;
    bool Loop = false;
    bool playAnimationFlag = true;
    bool finishedAnimationFlag = false;
    bool playInReverse = false;
    AnimMetaDataType* clip = nullptr; // owned by the clip manager
    std::string animationDataName = std::string(1, '\0');
};

DECLARE_COMPONENT(cAnimation);
