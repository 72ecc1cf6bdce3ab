#pragma once
// Position, scale and rotation of an entity, relative to its parent (local) and in world space
// (global), with the matrices derived from them. Setters keep both sets in step.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Matrix3x3.h"
#include "Math/Vector3D.h"

class cTransform : public Component
{
public:
    cTransform();

    // Rebuilds worldMatrix (global) and/or localMatrix (local) from the fields.
    void RecomputeMatrices(bool global, bool local);

    MathLib::Vector3D GetGlobalPosition() const { return globalPosition; }
    float GetGlobalRotation() const { return globalRotation; }
    MathLib::Vector3D GetGlobalScale() const { return globalScale; }

    // Moves the global position; with moveLocal the local position moves by the same x/y step.
    void SetGlobalPosition(const MathLib::Vector3D& p, bool moveLocal = true);
    void SetGlobalRotation(float r); // radians
    void SetGlobalScale(const MathLib::Vector3D& s);
    void SetLocalPosition(const MathLib::Vector3D& p);
    void SetLocalRotation(float r); // radians
    void SetLocalScale(const MathLib::Vector3D& s);
    // Puts the global fields back to their defaults and clears the request flag.
    void SetResetGlobalTransform();

    MathLib::Matrix3x3 localMatrix;
    MathLib::Matrix3x3 parentMatrix;
    MathLib::Matrix3x3 worldMatrix;
    MathLib::Vector3D localPosition{0.0f, 0.0f, 1.0f};
    MathLib::Vector3D localScale{1.0f, 1.0f, 0.0f};
    float localRotation = 0.0f;
    bool dirty = true; // changed since the hierarchy last passed it on
    bool resetGlobal = false;
    MathLib::Vector3D globalPosition{0.0f, 0.0f, 1.0f};
    MathLib::Vector3D globalScale{1.0f, 1.0f, 0.0f};
    float globalRotation = 0.0f;
};

DECLARE_COMPONENT(cTransform);
