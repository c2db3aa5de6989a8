// Matrix4: inverse, transpose and the transform made from position, scale and orientation.
#include "Orv/Matrix4.h"

namespace Orv {

const Matrix4 Matrix4::IDENTITY;
const Matrix4 Matrix4::ZERO(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

// The default is the identity, not zero; transpose and inverse start from it and overwrite all
// sixteen elements.
Matrix4::Matrix4() : Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1) {}

Matrix4::Matrix4(Real m00, Real m01, Real m02, Real m03, Real m10, Real m11, Real m12, Real m13,
                 Real m20, Real m21, Real m22, Real m23, Real m30, Real m31, Real m32, Real m33)
    : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}

// The comparison is exact, with no tolerance, so a matrix that holds NaN does not even equal
// itself.
bool Matrix4::operator==(const Matrix4& o) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != o.m[r][c])
                return false;
    return true;
}

// Rows of this matrix meet columns of the other, and vectors stand on the right, so (A * B) * v
// applies B first and A second.
Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r = ZERO;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] +
                        m[i][3] * o.m[3][j];
    return r;
}

// The last column is weighted by v.w: with w = 1 a point is moved by the translation, with w = 0 a
// direction ignores it.
Vector4 Matrix4::operator*(const Vector4& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w,
            m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w};
}

// Builds translation * rotation * scale, so a point is scaled along the object's own axes, then
// turned, then moved. The quaternion must have unit length, as nothing here normalises it: z = 1
// alone gives 1 - 2 = -1 on the x diagonal, a proper half turn, while z = 2 would give 1 - 8 = -7.
void Matrix4::makeTransform(const Vector3& position, const Vector3& scale,
                            const Quaternion& orientation) {
    // Rotation matrix of the quaternion, columns scaled, translation in the last column.
    const Quaternion& q = orientation;
    Real tx = q.x + q.x, ty = q.y + q.y, tz = q.z + q.z;
    Real twx = tx * q.w, twy = ty * q.w, twz = tz * q.w;
    Real txx = tx * q.x, txy = ty * q.x, txz = tz * q.x;
    Real tyy = ty * q.y, tyz = tz * q.y, tzz = tz * q.z;
    // For a quarter turn about z, w and z are about 0.7071, so twz and tzz are both 1. The first
    // row becomes (0, -1, 0) and the second (1, 0, 0), which takes the x axis to the y axis.
    Real r[3][3] = {{1 - (tyy + tzz), txy - twz, txz + twy},
                    {txy + twz, 1 - (txx + tzz), tyz - twx},
                    {txz - twy, tyz + twx, 1 - (txx + tyy)}};
    for (int i = 0; i < 3; ++i) {
        m[i][0] = r[i][0] * scale.x;
        m[i][1] = r[i][1] * scale.y;
        m[i][2] = r[i][2] * scale.z;
    }
    m[0][3] = position.x;
    m[1][3] = position.y;
    m[2][3] = position.z;
    // Writing the bottom row as well means that nothing of the matrix's earlier content survives,
    // so the call works on a matrix in use.
    m[3][0] = m[3][1] = m[3][2] = 0;
    m[3][3] = 1;
}

// The result is a new matrix and this one stays unchanged. For a pure rotation the transpose is
// also the inverse, at far less cost.
Matrix4 Matrix4::transpose() const {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[j][i];
    return r;
}

// Inverts a general 4x4 matrix, projections included, as no row is assumed to be (0, 0, 0, 1). A
// singular matrix gives ZERO instead of an error, so a caller that can meet one has to check for
// it.
Matrix4 Matrix4::inverse() const {
    // Cofactor expansion in double precision.
    double a[16];
    // Flattened row by row: a[7] is m[1][3]. The index formulas below depend on this order.
    for (int i = 0; i < 16; ++i)
        a[i] = m[i / 4][i % 4];
    double inv[16];
    // inv receives the cofactors already transposed: inv[4], in row 1 and column 0, is the
    // cofactor of a[1], in row 0 and column 1. Only the division by the determinant is then left
    // to do.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expansion along the first row, reusing the cofactors in the first column of inv. For a
    // diagonal matrix of 2, 4, 5, 1, inv[0] is 4 * 5 * 1 = 20 and the determinant 2 * 20 = 40, so
    // the first element of the inverse is 20 / 40 = 0.5.
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Only an exact zero is caught, such as from a scale of 0 on one axis. A nearly singular
    // matrix is still divided and gives very large elements.
    if (det == 0)
        return ZERO;
    double invDet = 1.0 / det;
    Matrix4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i / 4][i % 4] = Real(inv[i] * invDet);
    return r;
}

} // namespace Orv
