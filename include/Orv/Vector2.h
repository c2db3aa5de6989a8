#pragma once
#include "Orv/Prerequisites.h"

#include <cmath>

namespace Orv {

class ORV_EXPORT Vector2 {
public:
    Real x = 0, y = 0;

    Vector2() = default;
    Vector2(Real x_, Real y_) : x(x_), y(y_) {}

    bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2& v) const { return !(*this == v); }
    Vector2 operator+(const Vector2& v) const { return {x + v.x, y + v.y}; }
    Vector2 operator-(const Vector2& v) const { return {x - v.x, y - v.y}; }
    Vector2 operator*(Real s) const { return {x * s, y * s}; }
    Vector2 operator*(const Vector2& v) const { return {x * v.x, y * v.y}; }
    Real length() const { return std::sqrt(x * x + y * y); }
    Real squaredLength() const { return x * x + y * y; }

    static const Vector2 ZERO;
    static const Vector2 UNIT_X;
    static const Vector2 UNIT_Y;
};

} // namespace Orv
