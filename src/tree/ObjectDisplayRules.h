#pragma once
// An object's own text anchors and distance rules, apart from it: few objects have them, and the
// render pass walks every object.
#include "OrvLabel/OrvLabelAnchor.h"
#include "OrvLabel/OrvLabelDistanceRule.h"

#include <vector>

namespace Orv {

/// Owned by the object (LabelObject::mDisplayRules), made by the first setter that needs it.
struct ObjectDisplayRules {
    std::vector<LabelAnchor> textAnchors; ///< empty: the set's
    LabelDistanceRule scaleByDistance;    ///< off: the set's
    LabelDistanceRule opacityByDistance;  ///< off: the set's
    float clipFadeBand = 0;               ///< world units, in force while ownClipFadeBand
    bool ownClipFadeBand = false;

    /// Rules of an object without any of its own.
    static const ObjectDisplayRules& none() {
        static const ObjectDisplayRules rules;
        return rules;
    }
};

} // namespace Orv
