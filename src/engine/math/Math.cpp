// Math: the intersection tests of rays against boxes, planes and spheres; Plane::normalise.
#include "Orv/Math.h"

#include <algorithm>
#include <cmath>

namespace Orv {

namespace {

// A ray with a component that is not a finite number meets nothing: the slab and quadratic tests
// below would otherwise let NaN slip through their comparisons.
bool isFiniteRay(const Ray& ray) {
    const Vector3& o = ray.getOrigin();
    const Vector3& d = ray.getDirection();
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(o[i]) || !std::isfinite(d[i]))
            return false;
    return true;
}

} // namespace

Real Plane::normalise() {
    Real len = normal.length();
    if (len > Real(1e-08)) {
        Real inv = Real(1) / len;
        normal *= inv;
        d *= inv;
    }
    return len;
}

std::pair<bool, Real> Math::intersects(const Ray& ray, const AxisAlignedBox& box) {
    if (!isFiniteRay(ray) || box.isNull())
        return {false, 0};
    if (box.isInfinite())
        return {true, 0};

    // Slab method: the ray's parameter interval inside each pair of planes, intersected.
    const Vector3& o = ray.getOrigin();
    const Vector3& d = ray.getDirection();
    const Vector3& lo = box.getMinimum();
    const Vector3& hi = box.getMaximum();
    Real tNear = 0;
    Real tFar = POS_INFINITY;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (o[i] < lo[i] || o[i] > hi[i])
                return {false, 0};
            continue;
        }
        Real inv = Real(1) / d[i];
        Real t0 = (lo[i] - o[i]) * inv;
        Real t1 = (hi[i] - o[i]) * inv;
        if (t0 > t1)
            std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (!(tNear <= tFar))
            return {false, 0};
    }
    return {true, tNear};
}

std::pair<bool, Real> Math::intersects(const Ray& ray, const Plane& plane) {
    if (!isFiniteRay(ray))
        return {false, 0};
    Real denom = plane.normal.dotProduct(ray.getDirection());
    if (std::fabs(denom) < std::numeric_limits<Real>::epsilon())
        return {false, 0};
    Real t = -(plane.normal.dotProduct(ray.getOrigin()) + plane.d) / denom;
    return {t >= 0, t};
}

std::pair<bool, Real> Math::intersects(const Ray& ray, const Sphere& sphere) {
    if (!isFiniteRay(ray))
        return {false, 0};
    Vector3 rel = ray.getOrigin() - sphere.getCenter();
    Real r = sphere.getRadius();
    if (rel.squaredLength() <= r * r)
        return {true, 0};
    const Vector3& d = ray.getDirection();
    Real a = d.dotProduct(d);
    Real b = 2 * rel.dotProduct(d);
    Real c = rel.dotProduct(rel) - r * r;
    Real disc = b * b - 4 * a * c;
    if (disc < 0 || a == 0)
        return {false, 0};
    Real t = (-b - std::sqrt(disc)) / (2 * a);
    if (t < 0)
        return {false, 0};
    return {true, t};
}

} // namespace Orv
