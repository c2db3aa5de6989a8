#pragma once
// Where the text units of an object hang: their own origins and offsets, or one of the text
// anchors listed on the object or its set, which the placement tries in turn.
#include "OrvLabel/OrvLabelAnchor.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "OrvLabel/OrvLabelUnit.h"
#include "render/ObjectRenderState.h"
#include "tree/ObjectDisplayRules.h"

#include <vector>

namespace Orv {

/// A unit's origin and offset as the pass uses them.
struct UnitPlacement {
    LabelUnit::LabelUnitOrigin origin;
    bool offsetOn;
    Vector2 offset; ///< label pixels, applied only when offsetOn
};

struct TextAnchors {
    /// The list in force for the object: its own, else its set's (maybe empty). Valid until
    /// either is set again.
    static const std::vector<LabelAnchor>& of(const LabelObject& object) {
        const ObjectDisplayRules* own = LabelTreeAccess::displayRules(object);
        return own && !own->textAnchors.empty() ? own->textAnchors
                                                : object.mParentSet->mTextAnchors;
    }
    /// Where `unit` hangs when its object's text is at place `anchor` of `anchors`: a text unit
    /// takes the place (the last one for an index beyond the list); pictures, and every unit
    /// without a list, keep their own.
    static UnitPlacement placement(const LabelUnit& unit, const std::vector<LabelAnchor>& anchors,
                                   uint32 anchor);
    /// The unit's own origin and offset.
    static UnitPlacement own(const LabelUnit& unit) {
        return {unit.mOriginType, unit.mEnableOffset, unit.mOffset};
    }
    /// The place tried first: the one of the last placement for an object placed by the pass
    /// before (`lastPass`, the renderer's pass count), else the first.
    static uint8 firstTried(const ObjectRenderState& state, uint64_t lastPass) {
        return state.placedPass != 0 && state.placedPass == lastPass ? state.anchorUsed : 0;
    }

    /// The first place, tried in the order `first`, then 0, 1, ... up to `count` - 1 (without
    /// `first` again), for which `fits(place)` holds; -1 for none.
    template <typename Fits> static int firstFitting(uint32 count, uint32 first, Fits fits) {
        if (first < count && fits(first))
            return int(first);
        for (uint32 place = 0; place < count; ++place)
            if (place != first && fits(place))
                return int(place);
        return -1;
    }
    /// firstFitting for a candidate known not to fit at `first`: the other places, in that
    /// order.
    template <typename Fits> static int firstOtherFitting(uint32 count, uint32 first, Fits fits) {
        for (uint32 place = 0; place < count; ++place)
            if (place != first && fits(place))
                return int(place);
        return -1;
    }
};

} // namespace Orv
