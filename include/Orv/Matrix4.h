#pragma once
#include "Orv/Quaternion.h"
#include "Orv/Vector4.h"

namespace Orv {

/// A 4x4 matrix, row-major: m[row][column]; vectors are columns (M * v), translation in column 3.
class ORV_EXPORT Matrix4 {
public:
    /// The elements, m[row][column].
    Real m[4][4];

    /// Identity.
    Matrix4();
    /// Row by row.
    Matrix4(Real m00, Real m01, Real m02, Real m03, Real m10, Real m11, Real m12, Real m13,
            Real m20, Real m21, Real m22, Real m23, Real m30, Real m31, Real m32, Real m33);

    /// Row `row` (0 to 3, not checked).
    Real* operator[](std::size_t row) { return m[row]; }
    /// Row `row` (0 to 3, not checked).
    const Real* operator[](std::size_t row) const { return m[row]; }
    /// Exact comparison of every element.
    bool operator==(const Matrix4& o) const;
    /// Not equal.
    bool operator!=(const Matrix4& o) const { return !(*this == o); }

    /// Matrix product: (A * B) * v = A * (B * v).
    Matrix4 operator*(const Matrix4& o) const;
    /// Transforms a point, dividing by w.
    Vector3 operator*(const Vector3& v) const {
        Real iw = Real(1) / (m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3]);
        return {(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3]) * iw,
                (m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3]) * iw,
                (m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3]) * iw};
    }
    /// Transforms a homogeneous vector.
    Vector4 operator*(const Vector4& v) const;

    /// Sets the translation column.
    void setTrans(const Vector3& v) {
        m[0][3] = v.x;
        m[1][3] = v.y;
        m[2][3] = v.z;
    }
    /// The translation column.
    Vector3 getTrans() const { return {m[0][3], m[1][3], m[2][3]}; }
    /// Scale first, then rotation, then translation.
    void makeTransform(const Vector3& position, const Vector3& scale,
                       const Quaternion& orientation);
    /// Rows become columns.
    Matrix4 transpose() const;
    /// General inverse; a singular matrix gives the zero matrix.
    Matrix4 inverse() const;
    /// True when the last row is (0, 0, 0, 1).
    bool isAffine() const { return m[3][0] == 0 && m[3][1] == 0 && m[3][2] == 0 && m[3][3] == 1; }

    /// The identity.
    static const Matrix4 IDENTITY;
    /// All elements 0.
    static const Matrix4 ZERO;
};

} // namespace Orv
