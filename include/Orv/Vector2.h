#pragma once
#include "Orv/Prerequisites.h"

#include <cmath>

namespace Orv {

/// A point or offset in 2D, two Reals: texture coordinates, label offsets in label pixels.
class ORV_EXPORT Vector2 {
public:
    /** @{ */
    /// Public, laid out x, y without padding.
    Real x = 0, y = 0;
    /** @} */

    /** @{ */
    /// Zero, or from two components.
    Vector2() = default;
    Vector2(Real x_, Real y_) : x(x_), y(y_) {}
    /** @} */

    /** @{ */
    /// Exact comparison; arithmetic component by component, with a vector or a scalar.
    bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2& v) const { return !(*this == v); }
    Vector2 operator+(const Vector2& v) const { return {x + v.x, y + v.y}; }
    Vector2 operator-(const Vector2& v) const { return {x - v.x, y - v.y}; }
    Vector2 operator*(Real s) const { return {x * s, y * s}; }
    Vector2 operator*(const Vector2& v) const { return {x * v.x, y * v.y}; }
    /** @} */
    /// Euclidean length.
    Real length() const { return std::sqrt(x * x + y * y); }
    /// Length squared.
    Real squaredLength() const { return x * x + y * y; }

    static const Vector2 ZERO;   ///< (0, 0)
    static const Vector2 UNIT_X; ///< (1, 0)
    static const Vector2 UNIT_Y; ///< (0, 1)
};

} // namespace Orv
