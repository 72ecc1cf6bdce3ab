#include "Math/Vector4D.h"

#include "Math/UnitInterval.h"

#include <rttr/registration>

namespace MathLib
{
    Vector4D Vector4DLerp(const Vector4D& a, const Vector4D& b, float t)
    {
        const float u = ClampToUnit(t);
        return Vector4D(a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u, a.w + (b.w - a.w) * u);
    }
}

// Reflected so that component properties of this type can be read and written by name; the
// properties are bound as references, so reading yields the member itself.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<MathLib::Vector4D>("Vector4D")
        .constructor<>()(policy::ctor::as_std_shared_ptr)
        .property("x", &MathLib::Vector4D::x)(policy::prop::as_reference_wrapper)
        .property("y", &MathLib::Vector4D::y)(policy::prop::as_reference_wrapper)
        .property("z", &MathLib::Vector4D::z)(policy::prop::as_reference_wrapper)
        .property("w", &MathLib::Vector4D::w)(policy::prop::as_reference_wrapper);
}
