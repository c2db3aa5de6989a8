// The distance rules' setter checks: finite, not negative, in range, far beyond near.
#include "tree/DistanceRuleCheck.h"

#include "Orv/Exception.h"

#include <cmath>
#include <string>

namespace Orv {

namespace {

// The number comes out as std::to_string writes it, with six decimals: "Far distance 5.000000",
// and 0.0000001 reads as 0.000000.
String describe(const char* what, float value) {
    return String(what) + " " + std::to_string(value);
}

} // namespace

float checkedLength(float value, const char* what, const char* source) {
    // The negation wraps both tests, so NaN and either infinity fail along with negative values;
    // zero passes.
    if (!(std::isfinite(value) && value >= 0))
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   describe(what, value) + " must be finite and not negative", source);
    return value;
}

LabelDistanceRule checkedDistanceRule(float nearDistance, float nearValue, float farDistance,
                                      float farValue, float maxValue, const char* source) {
    checkedLength(nearDistance, "Near distance", source);
    checkedLength(farDistance, "Far distance", source);
    // checkedLength runs first, so a NaN or negative value is reported as such and not as too
    // large. A value equal to `maxValue` passes, and the near value may be above or below the far
    // one.
    for (float value : {nearValue, farValue})
        if (!(checkedLength(value, "Value", source) <= maxValue))
            ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                       describe("Value", value) + " must not exceed " + std::to_string(maxValue),
                       source);
    // Equal distances fail too: near 10 with far 10 throws, so a rule's span is above zero.
    if (!(farDistance > nearDistance))
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   describe("Far distance", farDistance) + " must lie beyond the near distance " +
                       std::to_string(nearDistance),
                   source);
    LabelDistanceRule rule;
    rule.nearDistance = nearDistance;
    rule.nearValue = nearValue;
    rule.farDistance = farDistance;
    rule.farValue = farValue;
    rule.enabled = true;
    return rule;
}

} // namespace Orv
