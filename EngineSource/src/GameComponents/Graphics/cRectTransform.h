#pragma once
// Screen-space placement of a UI element: position, scale, rotation, pivot and anchor. Every
// setter rebuilds localMatrix and sets the dirty mark (isDirty), which the hierarchy pass
// clears when it has passed the change down.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Matrix3x3.h"
#include "Math/Vector2D.h"
#include "Math/Vector3D.h"

#include <memory>

class cRectTransform : public Component
{
public:
    cRectTransform()
    {
        MathLib::Matrix3x3Identity(localMatrix);
        MathLib::Matrix3x3Identity(parentMatrix);
    }

    static std::shared_ptr<cRectTransform> CreateShared() { return std::make_shared<cRectTransform>(); }

    void SetPosition(MathLib::Vector3D position);
    void SetScale(MathLib::Vector3D scale);
    // radians, counter-clockwise
    void SetRotation(float angle);
    // Moves "Position" by a quarter of the dimensions per unit of pivot change, times
    // "Position" z (a z of 0 leaves the position where it is).
    void SetPivot(MathLib::Vector3D pivot);
    // Each component clamped to [0, 1]. Without an editor camera there is no view to lay the
    // position out in: the anchor is stored and "Position" stays.
    void SetAnchor(MathLib::Vector3D anchor);
    // localMatrix = T(Position) x (R(Rotation) x S(Scale)).
    void UpdateMatrix();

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
