#pragma once
#include "Orv/AxisAlignedBox.h"
#include "Orv/Plane.h"
#include "Orv/Ray.h"
#include "Orv/Sphere.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Orv {

/// Constants and intersection tests; angles in radians.
class ORV_EXPORT Math {
public:
    /// Positive infinity.
    static constexpr Real POS_INFINITY = std::numeric_limits<Real>::infinity();
    /// Negative infinity.
    static constexpr Real NEG_INFINITY = -std::numeric_limits<Real>::infinity();
    /// Pi.
    static constexpr Real PI = Real(3.14159265358979323846);
    /// Two pi.
    static constexpr Real TWO_PI = Real(2) * PI;
    /// Half of pi.
    static constexpr Real HALF_PI = Real(0.5) * PI;

    /// Square root.
    static Real Sqrt(Real v) { return std::sqrt(v); }
    /// Absolute value.
    static Real Abs(Real v) { return std::fabs(v); }
    /// Whether v is not a number.
    static bool isNaN(Real v) { return std::isnan(v); }
    /// Degrees to radians.
    static Real degreesToRadians(Real degrees) { return degrees * (PI / Real(180)); }

    /// Whether the ray meets the box, and the distance (in direction-lengths) to the entry point;
    /// 0 when the origin lies inside. Null boxes are never hit, infinite ones always at 0. Hits
    /// behind the origin do not count. A ray with a NaN or infinite component meets nothing (so
    /// in all three tests).
    static std::pair<bool, Real> intersects(const Ray& ray, const AxisAlignedBox& box);
    /// Whether the ray meets the plane in front of its origin, and the distance.
    static std::pair<bool, Real> intersects(const Ray& ray, const Plane& plane);
    /// Whether the ray meets the sphere, and the distance to the first point (0 from inside).
    static std::pair<bool, Real> intersects(const Ray& ray, const Sphere& sphere);
};

} // namespace Orv
