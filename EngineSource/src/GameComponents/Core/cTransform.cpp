#include "GameComponents/Core/cTransform.h"

#include "GameComponents/Core/ComponentJson.h"

#include <rttr/registration>

#include <cfloat>
#include <cmath>

namespace
{
    constexpr float EPS = FLT_EPSILON;

    MathLib::Matrix3x3 BuildTRS(const MathLib::Vector3D& position, float rotation, const MathLib::Vector3D& scale)
    {
        MathLib::Matrix3x3 t, r, s;
        MathLib::Matrix3x3Translate(t, position);
        MathLib::Matrix3x3RotRad(r, rotation);
        MathLib::Matrix3x3Scale(s, scale);
        return t * r * s;
    }
}

cTransform::cTransform()
{
    MathLib::Matrix3x3Identity(localMatrix);
    MathLib::Matrix3x3Identity(parentMatrix);
    MathLib::Matrix3x3Identity(worldMatrix);
}

void cTransform::RecomputeMatrices(bool global, bool local)
{
    if (global)
        worldMatrix = BuildTRS(globalPosition, globalRotation, globalScale);
    if (local)
        localMatrix = BuildTRS(localPosition, localRotation, localScale);
}

void cTransform::SetGlobalPosition(const MathLib::Vector3D& p, bool moveLocal)
{
    float dx = 0.0f, dy = 0.0f;
    if (moveLocal)
    {
        dx = p.x - globalPosition.x;
        dy = p.y - globalPosition.y;
        localPosition.x += dx;
        localPosition.y += dy;
    }
    globalPosition = p;
    if (!moveLocal || std::fabs(dx) > EPS || std::fabs(dy) > EPS)
        RecomputeMatrices(true, moveLocal);
    dirty = true;
}

void cTransform::SetGlobalRotation(float r)
{
    const float d = r - globalRotation;
    globalRotation = r;
    localRotation += d;
    if (std::fabs(d) > EPS)
    {
        RecomputeMatrices(true, true);
        dirty = true;
    }
}

void cTransform::SetGlobalScale(const MathLib::Vector3D& s)
{
    const float fx = std::fabs(s.x) > EPS ? s.x / globalScale.x : 0.0f;
    const float fy = std::fabs(s.y) > EPS ? s.y / globalScale.y : 0.0f;
    localScale.x = globalScale.x < EPS ? 1.0f : localScale.x * fx;
    localScale.y = globalScale.y < EPS ? 1.0f : localScale.y * fy;
    globalScale = s;
    if (std::fabs(fx) > EPS || std::fabs(fy) > EPS)
    {
        RecomputeMatrices(true, true);
        dirty = true;
    }
}

void cTransform::SetLocalPosition(const MathLib::Vector3D& p)
{
    globalPosition.x += p.x - localPosition.x;
    globalPosition.y += p.y - localPosition.y;
    localPosition = p;
    RecomputeMatrices(true, true);
    dirty = true;
}

void cTransform::SetLocalRotation(float r)
{
    globalRotation += r - localRotation;
    localRotation = r;
    RecomputeMatrices(true, true);
    dirty = true;
}

void cTransform::SetLocalScale(const MathLib::Vector3D& s)
{
    const float fx = std::fabs(s.x) > EPS ? s.x / localScale.x : 0.0f;
    const float fy = std::fabs(s.y) > EPS ? s.y / localScale.y : 0.0f;
    globalScale.x = localScale.x < EPS ? s.x : globalScale.x * fx;
    globalScale.y = localScale.y < EPS ? s.y : globalScale.y * fy;
    localScale = s;
    RecomputeMatrices(true, true);
    dirty = true;
}

void cTransform::SetResetGlobalTransform()
{
    globalPosition = MathLib::Vector3D(0.0f, 0.0f, 1.0f);
    globalScale = MathLib::Vector3D(1.0f, 1.0f, 0.0f);
    globalRotation = 0.0f;
    MathLib::Matrix3x3Identity(worldMatrix);
    resetGlobal = false;
}

template <>
bool Serialize<cTransform>(JsonWriter& writer, const cTransform& t)
{
    using namespace ComponentJson;
    writer.StartObject(true);
    Write(writer, "Position", t.localPosition);
    Write(writer, "Scale", t.localScale);
    Write(writer, "Rotate", t.localRotation);
    Write(writer, "Global Position", t.globalPosition);
    Write(writer, "Global Scale", t.globalScale);
    Write(writer, "Global Rotate", t.globalRotation);
    writer.EndObject(true);
    return true;
}

template <>
bool Deserialize<cTransform>(cTransform& t, const std::string& prefix)
{
    using namespace ComponentJson;
    // Global first: the local reads then overwrite what the global setters moved.
    MathLib::Vector3D v;
    float r = 0.0f;
    if (ReadVec3(prefix, "Global Position", v))
        t.SetGlobalPosition(v, true);
    if (ReadVec3(prefix, "Global Scale", v))
        t.SetGlobalScale(v);
    if (ReadFloat(prefix, "Global Rotate", r))
        t.SetGlobalRotation(r);
    if (ReadVec3(prefix, "Position", v))
    {
        t.localPosition = v;
        t.RecomputeMatrices(true, true);
        t.dirty = true;
    }
    if (ReadVec3(prefix, "Scale", v))
    {
        t.localScale = v;
        if (v.x < EPS)
            t.globalScale.x = v.x;
        if (v.y < EPS)
            t.globalScale.y = v.y;
        t.RecomputeMatrices(true, true);
        t.dirty = true;
    }
    if (ReadFloat(prefix, "Rotate", r))
    {
        t.localRotation = r;
        t.RecomputeMatrices(true, true);
        t.dirty = true;
    }
    return true;
}

COMPONENT_STORAGE_INSTANCES(cTransform);

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cTransform>("Transform Component")
        .constructor<>()(policy::ctor::as_std_shared_ptr)
        .property("transform", &cTransform::localMatrix)(policy::prop::as_reference_wrapper)
        .property("LocalPosition", &cTransform::localPosition)(policy::prop::as_reference_wrapper)
        .property("LocalScale", &cTransform::localScale)(policy::prop::as_reference_wrapper)
        .property("LocalRotation", &cTransform::localRotation)(policy::prop::as_reference_wrapper)
        .property("ResetGlobalTransform", &cTransform::resetGlobal)(policy::prop::as_reference_wrapper)
        .method("SetLocalPosition", &cTransform::SetLocalPosition)
        .method("SetLocalScale", &cTransform::SetLocalScale)
        .method("SetLocalRotation", &cTransform::SetLocalRotation)
        .method("SetResetGlobalTransform", &cTransform::SetResetGlobalTransform);
}
