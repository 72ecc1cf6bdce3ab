/*
 * Changes a UI element's placement and rebuilds its local matrix from position, rotation and
 * scale. The setters store the value, call UpdateMatrix and then raise isDirty. Pivot and anchor
 * are not part of the matrix themselves: a pivot change acts by moving Position, and the anchor is
 * just stored.
 */
#include "GameComponents/Graphics/cRectTransform.h"

#include "GameComponents/Core/ComponentJson.h"
#include "GameComponents/Graphics/GraphicsJson.h"

#include <rttr/registration>

namespace
{
    // The pivot moves the element by this share of its dimensions per unit.
    constexpr float PIVOT_SHIFT_PER_UNIT = 0.25f;
}

void cRectTransform::SetPosition(MathLib::Vector3D position)
{
    Position = position;
    UpdateMatrix();
    isDirty = true;
}

void cRectTransform::SetScale(MathLib::Vector3D scale)
{
    Scale = scale;
    UpdateMatrix();
    isDirty = true;
}

void cRectTransform::SetRotation(float angle)
{
    Rotation = angle;
    UpdateMatrix();
    isDirty = true;
}

void cRectTransform::SetPivot(MathLib::Vector3D pivot)
{
    // The difference must be taken before Pivot is overwritten, or it would be zero. Setting the
    // same pivot again therefore moves nothing.
    const MathLib::Vector3D change = pivot - Pivot;
    Pivot = pivot;
    MathLib::Matrix3x3 shift;
    // With dimensions (200, 100) and a pivot change of (0.5, 0) the shift is 200 * 0.25 * 0.5 = 25
    // along x, so Position (10, 20, 1) becomes (35, 20, 1).
    MathLib::Matrix3x3Translate(shift, MathLib::Vector3D(dimensions.x * PIVOT_SHIFT_PER_UNIT * change.x,
                                                         dimensions.y * PIVOT_SHIFT_PER_UNIT * change.y, 0.0f));
    Position = shift * Position;
    UpdateMatrix();
    isDirty = true;
}

void cRectTransform::SetAnchor(MathLib::Vector3D anchor)
{
    // An anchor of (1.4, -0.2, 0) is stored as (1, 0, 0).
    Anchor = MathLib::Vector3D(GraphicsJson::Clamp01(anchor.x), GraphicsJson::Clamp01(anchor.y), GraphicsJson::Clamp01(anchor.z));
    UpdateMatrix();
    isDirty = true;
}

// Points are scaled first, then rotated, then moved: (1, 0) with scale 2, a quarter turn and
// Position (5, 0, 1) lands on (5, 2). It does not raise isDirty, so code calling it directly must
// do that itself.
void cRectTransform::UpdateMatrix()
{
    MathLib::Matrix3x3 translation;
    MathLib::Matrix3x3 rotation;
    MathLib::Matrix3x3 scale;
    MathLib::Matrix3x3Translate(translation, Position);
    MathLib::Matrix3x3RotRad(rotation, Rotation);
    MathLib::Matrix3x3Scale(scale, Scale);
    MathLib::Matrix3x3BuildTransform(localMatrix, translation, rotation, scale);
}

template <>
bool Serialize<cRectTransform>(JsonWriter& writer, const cRectTransform& r)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "Position", r.Position);
    Write(writer, "Scale", r.Scale);
    Write(writer, "Pivot", r.Pivot);
    Write(writer, "Anchor", r.Anchor);
    Write(writer, "Rotate", r.Rotation);
    writer.EndObject(true);
    return true;
}

// Values only: the matrix waits for the first setter or hierarchy rebuild.
template <>
bool Deserialize<cRectTransform>(cRectTransform& r, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadVec3(prefix, "Position", r.Position);
    ReadVec3(prefix, "Scale", r.Scale);
    ReadVec3(prefix, "Anchor", r.Anchor);
    // Read straight into the field: SetPivot would shift the Position that was just read, which
    // already contains the shift from when the pivot was set.
    ReadVec3(prefix, "Pivot", r.Pivot);
    ReadFloat(prefix, "Rotate", r.Rotation);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cRectTransform);

// The properties are references to the fields; a write through them neither rebuilds localMatrix
// nor raises isDirty, which the registered setters do.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cRectTransform>("Rect Transform Component")
        .constructor(&cRectTransform::CreateShared)
        .property("Position", &cRectTransform::Position)(policy::prop::as_reference_wrapper)
        .property("Scale", &cRectTransform::Scale)(policy::prop::as_reference_wrapper)
        .property("Rotation", &cRectTransform::Rotation)(policy::prop::as_reference_wrapper)
        .property("Pivot", &cRectTransform::Pivot)(policy::prop::as_reference_wrapper)
        .property("Anchor", &cRectTransform::Anchor)(policy::prop::as_reference_wrapper)
        .method("SetPosition", &cRectTransform::SetPosition)
        .method("SetScale", &cRectTransform::SetScale)
        .method("SetRotation", &cRectTransform::SetRotation)
        .method("SetPivot", &cRectTransform::SetPivot)
        .method("SetAnchor", &cRectTransform::SetAnchor);
}
