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

    // Rebuilds worldMatrix (global) and/or localMatrix (local) from the fields. A matrix that
    // still holds what the same fields built last time is left as it is.
    void RecomputeMatrices(bool global, bool local);

    MathLib::Vector3D GetGlobalPosition() const { return globalPosition; }
    float GetGlobalRotation() const { return globalRotation; }
    MathLib::Vector3D GetGlobalScale() const { return globalScale; }

    // Moves the global position; with moveLocal the local position moves by the same x/y step.
    void SetGlobalPosition(const MathLib::Vector3D& p, bool moveLocal = true);
    void SetGlobalRotation(float r); // radians
    void SetGlobalScale(const MathLib::Vector3D& s);
    // SetGlobalPosition (moving the local position), SetGlobalRotation and SetGlobalScale in
    // turn, with the same fields and matrices, rebuilding the matrices at most once.
    void SetGlobalTransform(const MathLib::Vector3D& p, float r, const MathLib::Vector3D& s);
    // When `from`'s world matrix is the one its global fields build and those equal this
    // transform's local fields, takes it as the local matrix (the matrix a rebuild would give).
    void ShareLocalMatrix(const cTransform& from);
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

private:
    // The fields a matrix was last built from, and what they built.
    struct MatrixSource
    {
        MathLib::Vector3D position, scale;
        float rotation = 0.0f;
        MathLib::Matrix3x3 built;
        bool known = false;

        bool Matches(const MathLib::Vector3D& p, float r, const MathLib::Vector3D& s,
                     const MathLib::Matrix3x3& current) const;
        // Builds matrix from the fields unless it holds what they built last time.
        void Rebuild(MathLib::Matrix3x3& matrix, const MathLib::Vector3D& p, float r, const MathLib::Vector3D& s);
    };
    MatrixSource _worldSource, _localSource;

    struct Fields
    {
        MathLib::Vector3D globalPosition, globalScale, localPosition, localScale;
        float globalRotation, localRotation;
    };
    Fields CurrentFields() const;
    void Rebuild(bool global, bool local, const Fields& from);

    // The reader applies several setters and rebuilds once, as SetGlobalTransform does.
    friend bool Deserialize<cTransform>(cTransform& component, const std::string& prefix);
};

DECLARE_COMPONENT(cTransform);
