#pragma once
#include "Orv/Vector3.h"

namespace Orv {

/// A homogeneous point or plane, four Reals.
class ORV_EXPORT Vector4 {
public:
    /** @{ */
    /// Components; zero at first.
    Real x = 0, y = 0, z = 0, w = 0;
    /** @} */

    /// Zero.
    Vector4() = default;
    /// From four components.
    Vector4(Real x_, Real y_, Real z_, Real w_) : x(x_), y(y_), z(z_), w(w_) {}
    /// A 3D vector with its w.
    Vector4(const Vector3& v, Real w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    /// Exact comparison.
    bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    /// Four-component dot product.
    Real dotProduct(const Vector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }

    /// (0, 0, 0, 0).
    static const Vector4 ZERO;
};

} // namespace Orv
