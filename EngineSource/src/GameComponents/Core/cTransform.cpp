/*
 * Keeps an entity's local and global position, rotation and scale in step and derives one matrix
 * from each set. A setter normally changes one set, carries the same step or ratio over to the
 * other and then rebuilds. Each matrix has a record of the fields it was last built from and the
 * result, so a rebuild from unchanged bits costs only a comparison. The combined setter and the
 * JSON reader apply several changes first and build once, from a snapshot taken at the last change
 * that calls for a rebuild.
 */
#include "GameComponents/Core/cTransform.h"

#include "GameComponents/Core/ComponentJson.h"

#include <rttr/registration>

#include <cfloat>
#include <cmath>
#include <cstring>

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

    // Bit for bit: the matrix build is a pure function of its fields' bits (NaN and -0 included).
    template <class T>
    bool SameBits(const T& a, const T& b)
    {
        // Unlike ==, this tells -0 from 0 and lets a NaN match itself, so a NaN field does not
        // force a build on every call. Padding bytes would be compared too, so T must have none.
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }

    bool SameFields(const MathLib::Vector3D& p1, float r1, const MathLib::Vector3D& s1, const MathLib::Vector3D& p2,
                    float r2, const MathLib::Vector3D& s2)
    {
        return SameBits(p1, p2) && SameBits(r1, r2) && SameBits(s1, s2);
    }
}

cTransform::cTransform()
{
    // The source records stay unknown here, so the first rebuild builds even from default fields.
    MathLib::Matrix3x3Identity(localMatrix);
    MathLib::Matrix3x3Identity(parentMatrix);
    MathLib::Matrix3x3Identity(worldMatrix);
}

bool cTransform::MatrixSource::Matches(const MathLib::Vector3D& p, float r, const MathLib::Vector3D& s,
                                       const MathLib::Matrix3x3& current) const
{
    // The matrix itself is compared as well because the matrices are public: one overwritten
    // directly no longer equals built and gets rebuilt.
    return known && SameFields(p, r, s, position, rotation, scale) && SameBits(current, built);
}

void cTransform::MatrixSource::Rebuild(MathLib::Matrix3x3& matrix, const MathLib::Vector3D& p, float r,
                                       const MathLib::Vector3D& s)
{
    if (Matches(p, r, s, matrix))
        return;
    matrix = BuildTRS(p, r, s);
    position = p;
    rotation = r;
    scale = s;
    built = matrix;
    known = true;
}

cTransform::Fields cTransform::CurrentFields() const
{
    // The values are positional, in the declaration order of Fields; swapping two vectors would
    // still compile.
    return Fields{globalPosition, globalScale, localPosition, localScale, globalRotation, localRotation};
}

void cTransform::Rebuild(bool global, bool local, const Fields& from)
{
    // World goes first because the local matrix may be copied from it below.
    if (global)
        _worldSource.Rebuild(worldMatrix, from.globalPosition, from.globalRotation, from.globalScale);
    if (!local)
        return;
    // A root entity's local fields are its global ones: the same build.
    if (global && SameFields(from.localPosition, from.localRotation, from.localScale, from.globalPosition,
                             from.globalRotation, from.globalScale))
    {
        localMatrix = worldMatrix;
        // The record travels with the matrix, so the next local rebuild from the same fields is
        // skipped.
        _localSource = _worldSource;
    }
    else
        _localSource.Rebuild(localMatrix, from.localPosition, from.localRotation, from.localScale);
}

void cTransform::RecomputeMatrices(bool global, bool local)
{
    Rebuild(global, local, CurrentFields());
}

void cTransform::ShareLocalMatrix(const cTransform& from)
{
    // The first test rejects a world matrix that is out of date or was overwritten; on either
    // mismatch this transform stays unchanged.
    if (!from._worldSource.Matches(from.globalPosition, from.globalRotation, from.globalScale, from.worldMatrix) ||
        !SameFields(localPosition, localRotation, localScale, from.globalPosition, from.globalRotation,
                    from.globalScale))
        return;
    localMatrix = from.worldMatrix;
    _localSource = from._worldSource;
}

namespace
{
    // The field changes of the global setters; each returns whether the setter rebuilds the
    // matrices afterwards. The JSON reader applies several of them and rebuilds once.
    bool MoveGlobalPosition(cTransform& t, const MathLib::Vector3D& p, bool moveLocal)
    {
        float dx = 0.0f, dy = 0.0f;
        if (moveLocal)
        {
            // The step must be taken before globalPosition is replaced. With global x 5, local x 1
            // and p.x 8, dx is 3 and local x becomes 4. Local z never moves.
            dx = p.x - t.globalPosition.x;
            dy = p.y - t.globalPosition.y;
            t.localPosition.x += dx;
            t.localPosition.y += dy;
        }
        t.globalPosition = p;
        t.dirty = true;
        // A step within EPS on both axes still reaches the fields and sets dirty, but asks for no
        // rebuild.
        return !moveLocal || std::fabs(dx) > EPS || std::fabs(dy) > EPS;
    }

    bool TurnGlobalRotation(cTransform& t, float r)
    {
        const float d = r - t.globalRotation;
        t.globalRotation = r;
        t.localRotation += d;
        return std::fabs(d) > EPS;
    }

    bool ScaleGlobalScale(cTransform& t, const MathLib::Vector3D& s)
    {
        // The ratio carries over to the local scale: global 2 to 3 gives 1.5, so local 4 becomes
        // 6. Dividing by an old scale of zero does no harm, since the lines below then ignore the
        // ratio and set the local scale to 1, as they do for a negative one.
        const float fx = std::fabs(s.x) > EPS ? s.x / t.globalScale.x : 0.0f;
        const float fy = std::fabs(s.y) > EPS ? s.y / t.globalScale.y : 0.0f;
        t.localScale.x = t.globalScale.x < EPS ? 1.0f : t.localScale.x * fx;
        t.localScale.y = t.globalScale.y < EPS ? 1.0f : t.localScale.y * fy;
        t.globalScale = s;
        // This tests the ratio, not the change: setting the same scale gives 1 and asks for a
        // rebuild, which the source record then skips.
        return std::fabs(fx) > EPS || std::fabs(fy) > EPS;
    }
}

void cTransform::SetGlobalPosition(const MathLib::Vector3D& p, bool moveLocal)
{
    if (MoveGlobalPosition(*this, p, moveLocal))
        RecomputeMatrices(true, moveLocal);
}

void cTransform::SetGlobalRotation(float r)
{
    if (TurnGlobalRotation(*this, r))
    {
        RecomputeMatrices(true, true);
        dirty = true;
    }
}

void cTransform::SetGlobalScale(const MathLib::Vector3D& s)
{
    if (ScaleGlobalScale(*this, s))
    {
        RecomputeMatrices(true, true);
        dirty = true;
    }
}

void cTransform::SetGlobalTransform(const MathLib::Vector3D& p, float r, const MathLib::Vector3D& s)
{
    // Each setter that rebuilds does so from the fields of its moment; the last of them decides
    // the matrices.
    Fields last{};
    bool rebuild = false;
    const auto rebuilt = [&] {
        rebuild = true;
        // Taking the fields just before the final build instead would bake in a later change whose
        // own setter would not have rebuilt.
        last = CurrentFields();
    };
    if (MoveGlobalPosition(*this, p, true))
        rebuilt();
    if (TurnGlobalRotation(*this, r))
    {
        dirty = true;
        rebuilt();
    }
    if (ScaleGlobalScale(*this, s))
    {
        dirty = true;
        rebuilt();
    }
    if (rebuild)
        Rebuild(true, true, last);
}

void cTransform::SetLocalPosition(const MathLib::Vector3D& p)
{
    // The old local position is needed for the step, so it is replaced last. With global x 10 and
    // local x 2, a new local x of 4 gives global x 12.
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
    // A local scale of zero or below gives no usable ratio, so the global scale takes s itself.
    // Otherwise local 2 to 3 turns global 6 into 9.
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
    // This bypasses the source record; the next world rebuild notices because the matrix no longer
    // equals built, unless the fields had built identity anyway.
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
    // The fields change as the setters change them, global first, then the local reads overwrite
    // what the global setters moved. Every step that rebuilds both matrices rebuilds them from the
    // fields of that moment, so one rebuild from the fields of the last such step gives the same
    // matrices; the global position step without movement rebuilds nothing.
    MathLib::Vector3D v;
    float r = 0.0f;
    bool rebuild = false;
    cTransform::Fields fields{}; // the fields at the last rebuilding step
    auto rebuilt = [&] {
        rebuild = true;
        fields = t.CurrentFields();
    };
    // v is shared by all the reads, so the && matters: a failed read must not apply the vector of
    // an earlier key.
    if (ReadVec3(prefix, "Global Position", v) && MoveGlobalPosition(t, v, true))
        rebuilt();
    if (ReadVec3(prefix, "Global Scale", v) && ScaleGlobalScale(t, v))
    {
        t.dirty = true;
        rebuilt();
    }
    if (ReadFloat(prefix, "Global Rotate", r) && TurnGlobalRotation(t, r))
    {
        t.dirty = true;
        rebuilt();
    }
    bool local = false;
    if (ReadVec3(prefix, "Position", v))
    {
        // Written directly because SetLocalPosition would shift the global position just read. If
        // global x 10 moved local x from 0 to 10, a stored local x of 3 simply replaces it.
        t.localPosition = v;
        local = true;
    }
    if (ReadVec3(prefix, "Scale", v))
    {
        t.localScale = v;
        // A local scale of zero or below overrides the global scale on that axis, even one read
        // from the file.
        if (v.x < EPS)
            t.globalScale.x = v.x;
        if (v.y < EPS)
            t.globalScale.y = v.y;
        local = true;
    }
    if (ReadFloat(prefix, "Rotate", r))
    {
        t.localRotation = r;
        local = true;
    }
    if (local)
    {
        t.dirty = true;
        rebuilt();
    }
    if (rebuild)
        t.Rebuild(true, true, fields);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cTransform);

// Properties held by reference can be written without a setter, which neither rebuilds the
// matrices nor sets dirty; the registered methods do both for local changes.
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
