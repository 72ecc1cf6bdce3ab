#include "Math/Vector2D.h"

#include "Math/UnitInterval.h"

#include <rttr/registration>

#include <cmath>

namespace MathLib
{
    Vector2D Vector2DLerp(const Vector2D& a, const Vector2D& b, float t)
    {
        return a + (b - a) * ClampToUnit(t);
    }

    void Vector2DNormalize(Vector2D& result, const Vector2D& v)
    {
        const float length = std::sqrt(v.x * v.x + v.y * v.y);
        result = Vector2D(v.x / length, v.y / length);
    }
}

// Reflected so that component properties of this type can be read and written by name; the
// properties are bound as references, so reading yields the member itself.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<MathLib::Vector2D>("Vector2D")
        .constructor<>()(policy::ctor::as_std_shared_ptr)
        .property("x", &MathLib::Vector2D::x)(policy::prop::as_reference_wrapper)
        .property("y", &MathLib::Vector2D::y)(policy::prop::as_reference_wrapper);
}
