// Quaternion: rotations from an axis and angle or from axes, the inverse, normalising and the
// rotation between two vectors.
#include "Orv/Quaternion.h"

#include <cmath>

namespace Orv {

const Quaternion Quaternion::IDENTITY(1, 0, 0, 0);
const Quaternion Quaternion::ZERO(0, 0, 0, 0);

// The angle is in radians and the axis must have unit length, or the result is no unit quaternion.
// A quarter turn about z gives w = cos(45 degrees) = 0.7071 and z = 0.7071.
Quaternion Quaternion::fromAngleAxis(Real angle, const Vector3& axis) {
    Real half = angle * Real(0.5);
    Real s = std::sin(half);
    return {std::cos(half), axis.x * s, axis.y * s, axis.z * s};
}

// The axes must be perpendicular, of unit length and right-handed, otherwise the matrix is no
// rotation and the result has no clear meaning.
Quaternion Quaternion::fromAxes(const Vector3& xa, const Vector3& ya, const Vector3& za) {
    // Rotation matrix with the axes as columns, converted to a quaternion (Shepperd's method).
    const Real m[3][3] = {{xa.x, ya.x, za.x}, {xa.y, ya.y, za.y}, {xa.z, ya.z, za.z}};
    Real trace = m[0][0] + m[1][1] + m[2][2];
    Quaternion q;
    // For a rotation, trace + 1 equals 4 * w * w, so a positive trace means that w is large enough
    // to divide by.
    if (trace > 0) {
        Real root = std::sqrt(trace + Real(1));
        q.w = Real(0.5) * root;
        root = Real(0.5) / root;
        q.x = (m[2][1] - m[1][2]) * root;
        q.y = (m[0][2] - m[2][0]) * root;
        q.z = (m[1][0] - m[0][1]) * root;
        return q;
    }
    static const int next[3] = {1, 2, 0};
    // Otherwise start from the largest diagonal element, whose quaternion component is the largest
    // of x, y and z, so that root stays well away from zero. A half turn about x has the diagonal
    // 1, -1, -1: i is 0, root is sqrt(4) = 2, x becomes 1 and w 0.
    int i = 0;
    if (m[1][1] > m[0][0])
        i = 1;
    if (m[2][2] > m[i][i])
        i = 2;
    int j = next[i];
    int k = next[j];
    Real root = std::sqrt(m[i][i] - m[j][j] - m[k][k] + Real(1));
    Real* apk[3] = {&q.x, &q.y, &q.z};
    *apk[i] = Real(0.5) * root;
    root = Real(0.5) / root;
    q.w = (m[k][j] - m[j][k]) * root;
    *apk[j] = (m[j][i] + m[i][j]) * root;
    *apk[k] = (m[k][i] + m[i][k]) * root;
    return q;
}

Quaternion Quaternion::rotationBetween(const Vector3& from, const Vector3& to) {
    Vector3 a = from.normalisedCopy();
    Vector3 b = to.normalisedCopy();
    Real d = a.dotProduct(b);
    if (d >= Real(1) - Real(1e-6))
        return IDENTITY;
    // Near opposite directions the cross product and s below both approach zero and no longer give
    // an axis.
    if (d <= Real(-1) + Real(1e-6)) {
        // Half turn about any axis perpendicular to a.
        Vector3 axis = Vector3::UNIT_X.crossProduct(a);
        // The cross product with X vanishes when a itself lies along X; Y is then perpendicular to
        // it.
        if (axis.squaredLength() < Real(1e-6))
            axis = Vector3::UNIT_Y.crossProduct(a);
        axis.normalise();
        return fromAngleAxis(Real(3.14159265358979323846), axis);
    }
    // s is twice the cosine of half the angle, which avoids any call to trigonometric functions.
    // At a right angle d = 0, s = 1.4142, w = 0.7071 and the vector part has length 1 / 1.4142 =
    // 0.7071.
    Real s = std::sqrt((Real(1) + d) * Real(2));
    Vector3 c = a.crossProduct(b) * (Real(1) / s);
    Quaternion q(s * Real(0.5), c.x, c.y, c.z);
    q.normalise();
    return q;
}

// Norm() is the squared length, hence the square root below. The squared length from before the
// change is returned, and a zero quaternion is left as it is.
Real Quaternion::normalise() {
    Real len = Norm();
    if (len > 0) {
        Real inv = Real(1) / std::sqrt(len);
        w *= inv;
        x *= inv;
        y *= inv;
        z *= inv;
    }
    return len;
}

// The conjugate divided by the squared length, which also inverts quaternions that are not of unit
// length. A zero quaternion has no inverse and gives ZERO.
Quaternion Quaternion::Inverse() const {
    Real norm = Norm();
    if (norm > 0) {
        Real inv = Real(1) / norm;
        return {w * inv, -x * inv, -y * inv, -z * inv};
    }
    return ZERO;
}

} // namespace Orv
