// DistanceRules: an object's scale and opacity at its camera distance.
#include "render/DistanceRules.h"

#include <algorithm>

namespace Orv {

float DistanceRules::clipFade(float distance, float nearClip, float farClip, float band) {
    if (!(band > 0))
        return 1;
    const float inside = std::min(distance - nearClip, farClip - distance);
    return std::clamp(inside / band, 0.0f, 1.0f);
}

void DistanceRules::apply(const LabelObject& object, const LabelSet& set, float distance,
                          ObjectRenderState& state) {
    const LabelDistanceRule& scale =
        object.mScaleByDistance.enabled ? object.mScaleByDistance : set.mScaleByDistance;
    const LabelDistanceRule& opacity =
        object.mOpacityByDistance.enabled ? object.mOpacityByDistance : set.mOpacityByDistance;
    const float band = object.mOwnClipFadeBand ? object.mClipFadeBand : set.mClipFadeBand;
    state.distanceScale = scale.at(distance);
    state.opacity =
        opacity.at(distance) * clipFade(distance, object.mNearClipDist, object.mFarClipDist, band);
}

} // namespace Orv
