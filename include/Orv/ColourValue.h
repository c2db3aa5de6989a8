#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// A colour with components from 0 to 1.
class ORV_EXPORT ColourValue {
public:
    /** @{ */
    /// Red, green, blue, alpha (1 opaque); opaque white at first.
    float r = 1, g = 1, b = 1, a = 1;
    /** @} */

    /// Opaque white.
    ColourValue() = default;
    /// From components, opaque unless `a_` says otherwise.
    ColourValue(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    /// Exact comparison of the components.
    bool operator==(const ColourValue& c) const {
        return r == c.r && g == c.g && b == c.b && a == c.a;
    }

    /// Packed as bytes R, G, B, A in memory order.
    uint32 getAsBytesRGBA() const;

    /// Opaque (0, 0, 0).
    static const ColourValue Black;
    /// Opaque (1, 1, 1).
    static const ColourValue White;
    /// Opaque (1, 0, 0).
    static const ColourValue Red;
    /// Opaque (0, 1, 0).
    static const ColourValue Green;
    /// Opaque (0, 0, 1).
    static const ColourValue Blue;
};

} // namespace Orv
