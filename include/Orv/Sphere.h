#pragma once
#include "Orv/Vector3.h"

namespace Orv {

/// A centre and a radius, in world units.
class ORV_EXPORT Sphere {
public:
    /// Radius 1 at the origin.
    Sphere() = default;
    /// Of that radius around center.
    Sphere(const Vector3& center, Real radius) : mCenter(center), mRadius(radius) {}

    /// Radius.
    Real getRadius() const { return mRadius; }
    /// See getRadius().
    void setRadius(Real radius) { mRadius = radius; }
    /// Centre.
    const Vector3& getCenter() const { return mCenter; }
    /// See getCenter().
    void setCenter(const Vector3& center) { mCenter = center; }

private:
    Vector3 mCenter;
    Real mRadius = 1;
};

} // namespace Orv
