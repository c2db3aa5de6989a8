// TextAnchors: a unit's origin and offset at one of its object's text anchors.
#include "render/TextAnchors.h"

#include "OrvLabel/OrvLabelUnit.h"

#include <algorithm>

namespace Orv {

UnitPlacement TextAnchors::placement(const LabelUnit& unit, const std::vector<LabelAnchor>& anchors,
                                     uint32 anchor) {
    if (unit.mUnitType != LabelUnit::UT_TEXT || anchors.empty())
        return own(unit);
    const LabelAnchor& place = anchors[std::min<std::size_t>(anchor, anchors.size() - 1)];
    return {place.origin, true, place.offset};
}

} // namespace Orv
