// DistanceRules: an object's scale and opacity at its camera distance.
#include "render/DistanceRules.h"

#include "tree/ObjectDisplayRules.h"

#include <algorithm>

namespace Orv {

// Turns an object's camera distance into the scale and opacity kept in its render state. apply
// takes each rule from the object where its own is enabled, else from the set, and multiplies the
// opacity by clipFade.
float DistanceRules::clipFade(float distance, float nearClip, float farClip, float band) {
    // Written negated so that a NaN band also returns 1.
    if (!(band > 0))
        return 1;
    // With clips at 10 and 100 and a band of 20, distance 15 is 5 inside and gives 0.25.
    const float inside = std::min(distance - nearClip, farClip - distance);
    return std::clamp(inside / band, 0.0f, 1.0f);
}

void DistanceRules::apply(const LabelObject& object, const LabelSet& set, float distance,
                          ObjectRenderState& state) {
    const ObjectDisplayRules* rules = LabelTreeAccess::displayRules(object);
    const ObjectDisplayRules& own = rules ? *rules : ObjectDisplayRules::none();
    const LabelDistanceRule& scale =
        own.scaleByDistance.enabled ? own.scaleByDistance : set.mScaleByDistance;
    const LabelDistanceRule& opacity =
        own.opacityByDistance.enabled ? own.opacityByDistance : set.mOpacityByDistance;
    const float band = own.ownClipFadeBand ? own.clipFadeBand : set.mClipFadeBand;
    state.distanceScale = scale.at(distance);
    state.distanceOpacity =
        opacity.at(distance) * clipFade(distance, object.mNearClipDist, object.mFarClipDist, band);
}

} // namespace Orv
