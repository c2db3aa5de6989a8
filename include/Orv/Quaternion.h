#pragma once
#include "Orv/Vector3.h"

namespace Orv {

/// A rotation, stored w first. Angles are in radians.
class ORV_EXPORT Quaternion {
public:
    /** @{ */
    /// Components, w first; the identity at first.
    Real w = 1, x = 0, y = 0, z = 0;
    /** @} */

    /// The identity.
    Quaternion() = default;
    /// From components, w first (not normalised).
    Quaternion(Real w_, Real x_, Real y_, Real z_) : w(w_), x(x_), y(y_), z(z_) {}

    /// Rotation by angle (radians) about a unit-length axis.
    static Quaternion fromAngleAxis(Real angle, const Vector3& axis);
    /// Rotation whose local axes are the three given orthonormal world axes.
    static Quaternion fromAxes(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis);
    /// The shortest rotation that turns direction `from` into direction `to`.
    static Quaternion rotationBetween(const Vector3& from, const Vector3& to);

    /// Exact comparison of the components (q and -q are the same rotation, yet not equal).
    bool operator==(const Quaternion& q) const {
        return w == q.w && x == q.x && y == q.y && z == q.z;
    }
    /// Not equal.
    bool operator!=(const Quaternion& q) const { return !(*this == q); }

    /// Rotation product: (a * b) rotates by b first, then by a.
    Quaternion operator*(const Quaternion& q) const {
        return {w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
                w * q.y + y * q.w + z * q.x - x * q.z, w * q.z + z * q.w + x * q.y - y * q.x};
    }
    /// Rotates v.
    Vector3 operator*(const Vector3& v) const {
        Vector3 qv(x, y, z);
        Vector3 uv = qv.crossProduct(v);
        Vector3 uuv = qv.crossProduct(uv);
        return v + (uv * w + uuv) * Real(2);
    }

    /// Four-component dot product.
    Real Dot(const Quaternion& q) const { return w * q.w + x * q.x + y * q.y + z * q.z; }
    /// Squared length (1 for a rotation).
    Real Norm() const { return w * w + x * x + y * y + z * z; }
    /// Scales to unit length and returns the previous norm.
    Real normalise();
    /// The inverse rotation; the zero quaternion for a zero quaternion.
    Quaternion Inverse() const;

    /// The rotated +X axis.
    Vector3 xAxis() const { return *this * Vector3::UNIT_X; }
    /// The rotated +Y axis.
    Vector3 yAxis() const { return *this * Vector3::UNIT_Y; }
    /// The rotated +Z axis.
    Vector3 zAxis() const { return *this * Vector3::UNIT_Z; }

    /// No rotation: (1, 0, 0, 0).
    static const Quaternion IDENTITY;
    /// All components 0: no rotation at all.
    static const Quaternion ZERO;
};

} // namespace Orv
