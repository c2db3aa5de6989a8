#pragma once
// Where a unit's quad lies about its anchor, per origin: the one table of it.
#include "OrvLabel/OrvLabelUnit.h"

namespace Orv {

/// Fractions of the quad's width (left, right) and height (top, bottom) from the anchor to its
/// edges, along the right and up axes.
struct OriginFactors {
    float left, right, top, bottom;
};

/// The factors of `origin`; null for a value outside the enumeration.
inline const OriginFactors* originFactors(LabelUnit::LabelUnitOrigin origin) {
    static constexpr OriginFactors table[] = {
        {0.0f, 1.0f, 0.0f, -1.0f},  // LUO_TOP_LEFT
        {-0.5f, 0.5f, 0.0f, -1.0f}, // LUO_TOP_CENTER
        {-1.0f, 0.0f, 0.0f, -1.0f}, // LUO_TOP_RIGHT
        {0.0f, 1.0f, 0.5f, -0.5f},  // LUO_MIDDLE_LEFT
        {-0.5f, 0.5f, 0.5f, -0.5f}, // LUO_CENTER
        {-1.0f, 0.0f, 0.5f, -0.5f}, // LUO_MIDDLE_RIGHT
        {0.0f, 1.0f, 1.0f, 0.0f},   // LUO_BOTTOM_LEFT
        {-0.5f, 0.5f, 1.0f, 0.0f},  // LUO_BOTTOM_CENTER
        {-1.0f, 0.0f, 1.0f, 0.0f},  // LUO_BOTTOM_RIGHT
    };
    const auto index = static_cast<unsigned int>(origin);
    return index < sizeof table / sizeof table[0] ? &table[index] : nullptr;
}

} // namespace Orv
