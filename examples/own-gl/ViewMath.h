// The example's own camera maths: column-major 4 x 4 matrices as GL keeps them.
#pragma once
#include <array>
#include <cmath>

using Mat4 = std::array<float, 16>; ///< column-major: element [column * 4 + row]

inline Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 m{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                m[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
    return m;
}

/// The view of an eye at `eye` looking at `centre`, +y up.
inline Mat4 lookAt(const float eye[3], const float centre[3]) {
    float f[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
    float length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float& c : f)
        c /= length;
    // s = f x up, up = (0, 1, 0); u = s x f.
    float s[3] = {-f[2], 0, f[0]};
    length = std::sqrt(s[0] * s[0] + s[2] * s[2]);
    s[0] /= length;
    s[2] /= length;
    const float u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2],
                        s[0] * f[1] - s[1] * f[0]};
    Mat4 m{};
    for (int i = 0; i < 3; ++i) {
        m[i * 4 + 0] = s[i];
        m[i * 4 + 1] = u[i];
        m[i * 4 + 2] = -f[i];
    }
    m[12] = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
    m[13] = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
    m[14] = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
    m[15] = 1;
    return m;
}

/// GL's perspective: vertical field of view in radians, width over height, near and far > 0.
inline Mat4 perspective(float fovY, float aspect, float nearPlane, float farPlane) {
    const float f = 1 / std::tan(fovY / 2);
    Mat4 m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    m[11] = -1;
    m[14] = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    return m;
}

/// GL's orthographic box centred on the view axis: height in world units.
inline Mat4 orthographic(float height, float aspect, float nearPlane, float farPlane) {
    Mat4 m{};
    m[0] = 2 / (height * aspect);
    m[5] = 2 / height;
    m[10] = 2 / (nearPlane - farPlane);
    m[14] = (farPlane + nearPlane) / (nearPlane - farPlane);
    m[15] = 1;
    return m;
}
