#pragma once
#include "Orv/Vector3.h"

namespace Orv {

class ORV_EXPORT Vector4 {
public:
    Real x = 0, y = 0, z = 0, w = 0;

    Vector4() = default;
    Vector4(Real x_, Real y_, Real z_, Real w_) : x(x_), y(y_), z(z_), w(w_) {}
    Vector4(const Vector3& v, Real w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    Real dotProduct(const Vector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }

    static const Vector4 ZERO;
};

} // namespace Orv
