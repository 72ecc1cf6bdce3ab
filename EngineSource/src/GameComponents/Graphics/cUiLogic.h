#pragma once
// Tween requests and the two tween sets a UI tween player script plays.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector3D.h"
#include "Math/Vector4D.h"

class cUiLogic : public Component
{
public:
    float delayTimeCounter = 0.0f;
    float DelayTime = 0.0f;
    float animateTimeCounter = 0.0f;
    float AnimateTime = 0.0f;
    float DelayTime2 = 0.0f;
    float AnimateTime2 = 0.0f;
    float RegenTime = 0.0f;
    bool ActivateFlag = false;
    bool ResetFlag = false;
    bool ActivateFlag2 = false;
    bool ResetFlag2 = false;
    bool LevelUpFlag = false;
    MathLib::Vector3D OriginalPosition;
    MathLib::Vector3D NewPosition;
    MathLib::Vector3D OriginalScale;
    MathLib::Vector3D NewScale;
    MathLib::Vector4D OriginalColor{1.0f, 1.0f, 1.0f, 0.0f};
    MathLib::Vector4D NewColor{1.0f, 1.0f, 1.0f, 1.0f};
    MathLib::Vector3D OriginalAnchor{0.5f, 0.5f, 0.0f};
    MathLib::Vector3D NewAnchor{0.5f, 0.5f, 0.0f};
    MathLib::Vector3D OriginalPosition2;
    MathLib::Vector3D NewPosition2;
    MathLib::Vector3D OriginalScale2;
    MathLib::Vector3D NewScale2;
    MathLib::Vector4D OriginalColor2{1.0f, 1.0f, 1.0f, 0.0f};
    MathLib::Vector4D NewColor2{1.0f, 1.0f, 1.0f, 1.0f};
};

DECLARE_COMPONENT(cUiLogic);
