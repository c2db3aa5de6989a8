#pragma once
#include "Orv/Vector3.h"

namespace Orv {

class ORV_EXPORT Sphere {
public:
    Sphere() = default;
    Sphere(const Vector3& center, Real radius) : mCenter(center), mRadius(radius) {}

    Real getRadius() const { return mRadius; }
    void setRadius(Real radius) { mRadius = radius; }
    const Vector3& getCenter() const { return mCenter; }
    void setCenter(const Vector3& center) { mCenter = center; }

private:
    Vector3 mCenter;
    Real mRadius = 1;
};

} // namespace Orv
