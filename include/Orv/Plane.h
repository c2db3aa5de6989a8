#pragma once
#include "Orv/Vector3.h"

namespace Orv {

/// The points p with normal . p + d = 0; the positive side is the one the normal points to.
class ORV_EXPORT Plane {
public:
    Vector3 normal{0, 1, 0}; ///< (0, 1, 0) at first
    Real d = 0;              ///< 0 at first

    Plane() = default;
    /// From a normal and d.
    Plane(const Vector3& normal_, Real d_) : normal(normal_), d(d_) {}
    /// Through a point, with that normal.
    Plane(const Vector3& normal_, const Vector3& point)
        : normal(normal_), d(-normal_.dotProduct(point)) {}

    /// Signed distance (in units of the normal's length).
    Real getDistance(const Vector3& point) const { return normal.dotProduct(point) + d; }
    /// Scales the plane so that its normal has unit length; returns the previous length.
    Real normalise();
};

} // namespace Orv
