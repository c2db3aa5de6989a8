#pragma once
#include "Orv/Vector3.h"

namespace Orv {

class ORV_EXPORT Ray {
public:
    Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction) : mOrigin(origin), mDirection(direction) {}

    const Vector3& getOrigin() const { return mOrigin; }
    void setOrigin(const Vector3& origin) { mOrigin = origin; }
    const Vector3& getDirection() const { return mDirection; }
    void setDirection(const Vector3& direction) { mDirection = direction; }
    /// The point t direction-lengths along the ray.
    Vector3 getPoint(Real t) const { return mOrigin + mDirection * t; }

private:
    Vector3 mOrigin;
    Vector3 mDirection{0, 0, -1};
};

} // namespace Orv
