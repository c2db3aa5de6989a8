#pragma once
#include "Orv/Vector3.h"

namespace Orv {

/// A rotation, stored w first. Angles are in radians.
class ORV_EXPORT Quaternion {
public:
    Real w = 1, x = 0, y = 0, z = 0;

    Quaternion() = default;
    Quaternion(Real w_, Real x_, Real y_, Real z_) : w(w_), x(x_), y(y_), z(z_) {}

    /// Rotation by angle (radians) about a unit-length axis.
    static Quaternion fromAngleAxis(Real angle, const Vector3& axis);
    /// Rotation whose local axes are the three given orthonormal world axes.
    static Quaternion fromAxes(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis);
    /// The shortest rotation that turns direction `from` into direction `to`.
    static Quaternion rotationBetween(const Vector3& from, const Vector3& to);

    bool operator==(const Quaternion& q) const {
        return w == q.w && x == q.x && y == q.y && z == q.z;
    }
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

    Real Dot(const Quaternion& q) const { return w * q.w + x * q.x + y * q.y + z * q.z; }
    Real Norm() const { return w * w + x * x + y * y + z * z; }
    /// Scales to unit length and returns the previous norm.
    Real normalise();
    /// The inverse rotation; the zero quaternion for a zero quaternion.
    Quaternion Inverse() const;

    Vector3 xAxis() const { return *this * Vector3::UNIT_X; }
    Vector3 yAxis() const { return *this * Vector3::UNIT_Y; }
    Vector3 zAxis() const { return *this * Vector3::UNIT_Z; }

    static const Quaternion IDENTITY;
    static const Quaternion ZERO;
};

} // namespace Orv
