#include "Math/Vector3D.h"

#include "Debug/Assert.h"
#include "Math/UnitInterval.h"

#include <rttr/registration>

namespace MathLib
{
    Vector3D Vector3DClamp2D(const Vector3D& v, const Vector3D& min, const Vector3D& max)
    {
        // The upper bound is tested first, so a crossed range (min > max) yields max above it.
        const float x = v.x > max.x ? max.x : (min.x > v.x ? min.x : v.x);
        const float y = v.y > max.y ? max.y : (min.y > v.y ? min.y : v.y);
        return Vector3D(x, y, v.z);
    }

    Vector3D Vector3DLerp(const Vector3D& a, const Vector3D& b, float t)
    {
        return a + (b - a) * ClampToUnit(t);
    }

    Vector3D Vector3DAddScaled(const Vector3D& a, const Vector3D& b, const Vector3D& c, float t)
    {
        return ((c * ClampToUnit(t)) - (b - a)) + b;
    }

    Vector3D Vector3DSmoothDamp(const Vector3D& target, const Vector3D& current, Vector3D& velocity, float step,
                                float stiffness)
    {
        // Critically damped spring: damping 2 * sqrt(stiffness).
        const Vector3D acceleration = (target - current) * stiffness - velocity * (2.0f * std::sqrt(stiffness));
        velocity = velocity + acceleration * step;
        return current + velocity * step;
    }

    void Vector3DNormalize(Vector3D& result, const Vector3D& pVec0)
    {
        const float length = Vector3DLength(pVec0);
        // Reported, not refused: callers get the division's result either way.
        ENGINE_ASSERT((Vector3DLength(pVec0) > FLT_EPSILON) && "You cannot normalize a zero vector!");
        result = Vector3D(pVec0.x / length, pVec0.y / length, pVec0.z / length);
    }

    Vector3D Vector3DEdgeNormal(const Vector3D& v)
    {
        Vector3D normal;
        Vector3DNormalize(normal, Vector3D(v.y, -v.x, 0.0f));
        return normal;
    }
}

// Reflected so that component properties of this type can be read and written by name; the
// properties are bound as references, so reading yields the member itself.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<MathLib::Vector3D>("Vector3D")
        .constructor<>()(policy::ctor::as_std_shared_ptr)
        .property("x", &MathLib::Vector3D::x)(policy::prop::as_reference_wrapper)
        .property("y", &MathLib::Vector3D::y)(policy::prop::as_reference_wrapper)
        .property("z", &MathLib::Vector3D::z)(policy::prop::as_reference_wrapper);
}
