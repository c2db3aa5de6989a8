#pragma once
// The scale and opacity an object takes from its camera distance: its own rules or its set's,
// and the fade inside its clip distances.
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "render/ObjectRenderState.h"

namespace Orv {

struct DistanceRules {
    /// Whether the object or its set has any rule: without, the state keeps scale and opacity 1.
    static bool any(const ObjectRenderState& object, const SetRenderState& set) {
        return object.ownRules | set.rules;
    }
    /// This pass's scale by distance of a selected object.
    static float scaleOf(const LabelObject& object, const ObjectRenderState& state) {
        return any(state, renderState(*object.mParentSet)) ? state.distanceScale : 1.0f;
    }
    /// This pass's opacity factor by distance of a selected object.
    static float opacityOf(const LabelObject& object, const ObjectRenderState& state) {
        return any(state, renderState(*object.mParentSet)) ? state.distanceOpacity : 1.0f;
    }
    /// The state's distanceScale and distanceOpacity for the object at `distance` (world units,
    /// within its clip distances).
    static void apply(const LabelObject& object, const LabelSet& set, float distance,
                      ObjectRenderState& state);
    /// 0 at the clip distances, rising to 1 over `band` world units inside them; 1 for a band
    /// of 0.
    static float clipFade(float distance, float nearClip, float farClip, float band);
};

} // namespace Orv
