#pragma once
// Screen-space placement of a UI element: position, scale, rotation, pivot and anchor.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Matrix3x3.h"
#include "Math/Vector2D.h"
#include "Math/Vector3D.h"

class cRectTransform : public Component
{
public:
    cRectTransform()
    {
        MathLib::Matrix3x3Identity(localMatrix);
        MathLib::Matrix3x3Identity(parentMatrix);
    }

    MathLib::Vector2D dimensions;
    MathLib::Matrix3x3 localMatrix;
    MathLib::Matrix3x3 parentMatrix;
    MathLib::Vector3D Position;                  // world units
    MathLib::Vector3D Scale{1.0f, 1.0f, 0.0f};
    MathLib::Vector3D anchorReference;
    MathLib::Vector3D Pivot;                     // fractions of the dimensions
    MathLib::Vector3D Anchor{0.5f, 0.5f, 0.0f};  // in the view, 0 to 1
    float Rotation = 0.0f;                       // radians
};

DECLARE_COMPONENT(cRectTransform);
