#pragma once
// Two-float vector: sizes, offsets and UV pairs. A plain value, zero when default-constructed.

namespace MathLib
{
    union Vector2D
    {
        struct
        {
            float x;
            float y;
        };

        constexpr Vector2D() : x(0.0f), y(0.0f) {}
        constexpr Vector2D(float ax, float ay) : x(ax), y(ay) {}

        // Flips each sign bit, so zero becomes negative zero.
        Vector2D operator-() const { return Vector2D(-x, -y); }

        Vector2D& operator*=(float s)
        {
            x *= s;
            y *= s;
            return *this;
        }
        Vector2D& operator+=(const Vector2D& w)
        {
            x += w.x;
            y += w.y;
            return *this;
        }
    };

    // Component-wise product.
    inline Vector2D operator*(const Vector2D& a, const Vector2D& b) { return Vector2D(a.x * b.x, a.y * b.y); }
    inline Vector2D operator*(const Vector2D& v, float s) { return Vector2D(s * v.x, s * v.y); }
    inline Vector2D operator*(float s, const Vector2D& v) { return Vector2D(s * v.x, s * v.y); }
    inline Vector2D operator-(const Vector2D& a, const Vector2D& b) { return Vector2D(a.x - b.x, a.y - b.y); }
    inline Vector2D operator+(const Vector2D& a, const Vector2D& b) { return Vector2D(a.x + b.x, a.y + b.y); }

    inline float Vector2DDotProduct(const Vector2D& a, const Vector2D& b) { return a.x * b.x + a.y * b.y; }
    inline float Vector2DSquareLength(const Vector2D& v) { return v.x * v.x + v.y * v.y; }

    // a + (b - a) * t with t clamped to [0, 1].
    Vector2D Vector2DLerp(const Vector2D& a, const Vector2D& b, float t);
    // result = v / |v|; the zero vector is not checked and gives not-a-number components.
    void Vector2DNormalize(Vector2D& result, const Vector2D& v);
}
