// The quad and screen rectangle of one unit as the pass builds them; plain values passed between
// the renderer's stages.
#pragma once
#include "Orv/Vector3.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orv {

/// A rectangle of the viewport in pixels from its top-left corner (x right, y down).
struct ScreenRect {
    float left = 0, top = 0, right = 0, bottom = 0;

    /// Covers nothing; extending it by a point gives that point.
    static constexpr ScreenRect nowhere() {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return {inf, inf, -inf, -inf};
    }
    /// Grows to take in (x, y).
    void extend(float x, float y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    /// Grows to take in `other`.
    void extend(const ScreenRect& other) {
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
};

/// The nearest whole pixel (halves to even) of a value below 2^22 in size: adding 1.5 x 2^23
/// leaves no fraction in a float, in the default rounding mode.
inline float snapToPixel(float pixels) {
    constexpr float shift = 12582912.0f;
    return (pixels + shift) - shift;
}

inline bool isFinite(const ScreenRect& r) {
    // x - x is 0 for a finite x and NaN for any other; one test for the four.
    return (r.left - r.left) + (r.top - r.top) + (r.right - r.right) + (r.bottom - r.bottom) == 0;
}

/// Whether the two share an area; touching edges do not.
inline bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    // All four compared, without a branch between them: placement asks this of rectangles whose
    // answers follow no pattern.
    return (a.left < b.right) & (b.left < a.right) & (a.top < b.bottom) & (b.top < a.bottom);
}

/// One unit's quad as the pass builds it. Valid until the unit is built again.
struct UnitQuad {
    /// World-space offsets from the object's position, in the triangle strip's order:
    /// bottom-left, bottom-right, top-left, top-right.
    Vector3 corners[4];
    /// In screen-pixel mode: the viewport pixels the quad covers, whole numbers.
    ScreenRect screen;
    /// Texture rectangle to draw (u left, v top, u right, v bottom), within the unit's texture.
    float texLeft = 0, texTop = 0, texRight = 0, texBottom = 0;
};

} // namespace Orv
