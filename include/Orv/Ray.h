#pragma once
#include "Orv/Vector3.h"

namespace Orv {

/// A half-line: an origin and a direction (not normalised by the ray).
class ORV_EXPORT Ray {
public:
    /// From the origin along -Z.
    Ray() = default;
    /// From origin along direction.
    Ray(const Vector3& origin, const Vector3& direction) : mOrigin(origin), mDirection(direction) {}

    /// Where the ray starts.
    const Vector3& getOrigin() const { return mOrigin; }
    /// See getOrigin().
    void setOrigin(const Vector3& origin) { mOrigin = origin; }
    /// Which way it runs; distances along the ray are in its lengths.
    const Vector3& getDirection() const { return mDirection; }
    /// See getDirection().
    void setDirection(const Vector3& direction) { mDirection = direction; }
    /// The point t direction-lengths along the ray.
    Vector3 getPoint(Real t) const { return mOrigin + mDirection * t; }

private:
    Vector3 mOrigin;
    Vector3 mDirection{0, 0, -1};
};

} // namespace Orv
