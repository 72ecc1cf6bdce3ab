#pragma once
// Tween requests and the two tween sets a UI tween player script plays.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector3D.h"
#include "Math/Vector4D.h"

#include <memory>

// Other code requests a tween by setting one of the four flags; the tween player script on the
// same entity plays it and clears the flag when it ends. The two counters are shared by every
// tween of the entity.
class cUiLogic : public Component
{
public:
    static std::shared_ptr<cUiLogic> CreateShared() { return std::make_shared<cUiLogic>(); }

    // Each stores its argument and does nothing else (seconds for the times).
    void SetDelayTime(float v) { DelayTime = v; }
    void SetAnimateTime(float v) { AnimateTime = v; }
    void SetRegenTime(float v) { RegenTime = v; }
    void SetActivateFlag(bool v) { ActivateFlag = v; }
    void SetResetFlag(bool v) { ResetFlag = v; }
    void SetLevelUpFlag(bool v) { LevelUpFlag = v; }
    void SetOriginalPosition(MathLib::Vector3D v) { OriginalPosition = v; }
    void SetNewPosition(MathLib::Vector3D v) { NewPosition = v; }
    void SetOriginalScale(MathLib::Vector3D v) { OriginalScale = v; }
    void SetNewScale(MathLib::Vector3D v) { NewScale = v; }
    void SetOriginalColor(MathLib::Vector4D v) { OriginalColor = v; }
    void SetNewColor(MathLib::Vector4D v) { NewColor = v; }
    void SetOriginalAnchor(MathLib::Vector3D v) { OriginalAnchor = v; }
    void SetNewAnchor(MathLib::Vector3D v) { NewAnchor = v; }
    void SetDelayTime2(float v) { DelayTime2 = v; }
    void SetAnimateTime2(float v) { AnimateTime2 = v; }
    void SetActivateFlag2(bool v) { ActivateFlag2 = v; }
    void SetResetFlag2(bool v) { ResetFlag2 = v; }
    void SetOriginalPosition2(MathLib::Vector3D v) { OriginalPosition2 = v; }
    void SetNewPosition2(MathLib::Vector3D v) { NewPosition2 = v; }
    void SetOriginalScale2(MathLib::Vector3D v) { OriginalScale2 = v; }
    void SetNewScale2(MathLib::Vector3D v) { NewScale2 = v; }
    void SetOriginalColor2(MathLib::Vector4D v) { OriginalColor2 = v; }
    void SetNewColor2(MathLib::Vector4D v) { NewColor2 = v; }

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
