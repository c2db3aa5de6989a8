#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// A colour with components from 0 to 1.
class ORV_EXPORT ColourValue {
public:
    float r = 1, g = 1, b = 1, a = 1;

    ColourValue() = default;
    ColourValue(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const ColourValue& c) const {
        return r == c.r && g == c.g && b == c.b && a == c.a;
    }

    /// Packed as bytes R, G, B, A in memory order.
    uint32 getAsBytesRGBA() const;

    static const ColourValue Black;
    static const ColourValue White;
    static const ColourValue Red;
    static const ColourValue Green;
    static const ColourValue Blue;
};

} // namespace Orv
