#pragma once
#include "Orv/Prerequisites.h"

namespace Orv {

/// A value that follows the camera distance (world units): `nearValue` at `nearDistance` and
/// nearer, `farValue` at `farDistance` and farther, linear between. Off until a host sets one.
struct LabelDistanceRule {
    float nearDistance = 0; ///< world units
    float nearValue = 1;    ///< the value at nearDistance and nearer
    float farDistance = 1;  ///< world units, above nearDistance
    float farValue = 1;     ///< the value at farDistance and farther
    bool enabled = false;   ///< whether the rule is in force

    /// The value at `distance`; 1 when the rule is off.
    float at(float distance) const {
        if (!enabled)
            return 1;
        if (!(distance > nearDistance))
            return nearValue;
        if (distance >= farDistance)
            return farValue;
        const float t = (distance - nearDistance) / (farDistance - nearDistance);
        return nearValue + (farValue - nearValue) * t;
    }
};

} // namespace Orv
