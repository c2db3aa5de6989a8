// Arithmetic on glyph coverage (alpha, 0 to 255) that the plain rim and the styled outline share,
// so that the two draw the same ring.
#pragma once
#include <cstdint>

namespace Orv {

/// A diagonal neighbour lies sqrt(2) pixels away, so its coverage counts less when coverage grows
/// by a ring; the value best matches stroking the glyph outlines with a 2-pixel pen (coverage
/// units of 1/255).
constexpr uint8_t kDiagonalDrop = 50;

/// value x coverage / 255, rounded.
inline uint32_t scale255(uint32_t value, uint32_t coverage) {
    const uint32_t x = value * coverage + 128;
    return (x + (x >> 8)) >> 8;
}

} // namespace Orv
