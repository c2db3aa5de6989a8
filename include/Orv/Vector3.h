#pragma once
#include "Orv/Prerequisites.h"

#include <cmath>
#include <ostream>

namespace Orv {

/// A point or direction in 3D, three Reals; units are the caller's (world units mostly).
class ORV_EXPORT Vector3 {
public:
    /** @{ */
    /// Public, laid out x, y, z without padding (render systems copy them as floats).
    Real x = 0, y = 0, z = 0;
    /** @} */

    /** @{ */
    /// Zero; from three components; or every component `s`.
    Vector3() = default;
    Vector3(Real x_, Real y_, Real z_) : x(x_), y(y_), z(z_) {}
    explicit Vector3(Real s) : x(s), y(s), z(s) {}
    /** @} */

    /** @{ */
    /// Component i: 0 x, 1 y, 2 z; other indices are not checked.
    Real operator[](std::size_t i) const { return (&x)[i]; }
    Real& operator[](std::size_t i) { return (&x)[i]; }
    /** @} */

    /** @{ */
    /// Exact, component by component (NaN equals nothing).
    bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3& v) const { return !(*this == v); }
    /** @} */

    /** @{ */
    /// Component by component: with another vector, or with a scalar for every component.
    Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(Real s) const { return {x * s, y * s, z * s}; }
    Vector3 operator*(const Vector3& v) const { return {x * v.x, y * v.y, z * v.z}; }
    Vector3 operator/(Real s) const { return {x / s, y / s, z / s}; }
    Vector3 operator/(const Vector3& v) const { return {x / v.x, y / v.y, z / v.z}; }
    Vector3& operator+=(const Vector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3& operator*=(Real s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator*=(const Vector3& v) {
        x *= v.x;
        y *= v.y;
        z *= v.z;
        return *this;
    }
    friend Vector3 operator*(Real s, const Vector3& v) { return v * s; }
    /** @} */

    /// Euclidean length.
    Real length() const { return std::sqrt(squaredLength()); }
    /// Length squared, without the square root.
    Real squaredLength() const { return x * x + y * y + z * z; }
    /// Euclidean distance to v.
    Real distance(const Vector3& v) const { return (*this - v).length(); }
    /// Dot product.
    Real dotProduct(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    /// Cross product, right-handed: UNIT_X × UNIT_Y = UNIT_Z.
    Vector3 crossProduct(const Vector3& v) const {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    /// Scales to unit length and returns the previous length; a zero vector stays zero.
    Real normalise() {
        Real len = length();
        if (len > Real(1e-08)) {
            Real inv = Real(1) / len;
            x *= inv;
            y *= inv;
            z *= inv;
        }
        return len;
    }
    /// A unit-length copy; a zero vector stays zero.
    Vector3 normalisedCopy() const {
        Vector3 v = *this;
        v.normalise();
        return v;
    }
    /// Per-component minimum with v, in place.
    void makeFloor(const Vector3& v) {
        if (v.x < x)
            x = v.x;
        if (v.y < y)
            y = v.y;
        if (v.z < z)
            z = v.z;
    }
    /// Per-component maximum with v, in place.
    void makeCeil(const Vector3& v) {
        if (v.x > x)
            x = v.x;
        if (v.y > y)
            y = v.y;
        if (v.z > z)
            z = v.z;
    }
    /// Whether any component is not a number.
    bool isNaN() const { return std::isnan(x) || std::isnan(y) || std::isnan(z); }
    /// No component is infinite or NaN.
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static const Vector3 ZERO;            ///< (0, 0, 0)
    static const Vector3 UNIT_X;          ///< (1, 0, 0)
    static const Vector3 UNIT_Y;          ///< (0, 1, 0)
    static const Vector3 UNIT_Z;          ///< (0, 0, 1)
    static const Vector3 NEGATIVE_UNIT_X; ///< (-1, 0, 0)
    static const Vector3 NEGATIVE_UNIT_Y; ///< (0, -1, 0)
    static const Vector3 NEGATIVE_UNIT_Z; ///< (0, 0, -1)
    static const Vector3 UNIT_SCALE;      ///< (1, 1, 1)
};

/// Writes "Vector3(x, y, z)", for test messages and logs.
inline std::ostream& operator<<(std::ostream& o, const Vector3& v) {
    return o << "Vector3(" << v.x << ", " << v.y << ", " << v.z << ")";
}

} // namespace Orv
