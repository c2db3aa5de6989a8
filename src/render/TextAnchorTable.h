#pragma once
// The places of the text anchor lists in force in one pass, in columns of four, so that the
// placement works out four of a candidate's places at once.
#include "Orv/Prerequisites.h"
#include "OrvLabel/OrvLabelAnchor.h"
#include "render/Lanes.h"

#include <cstdint>
#include <vector>

namespace Orv {

/// Owned by the placement; cleared every pass with its storage kept, so that a steady pass
/// allocates nothing.
class TextAnchorTable {
public:
    /// Places 4g to 4g + 3 of a list: their origins' factors (OriginFactors) and offsets (label
    /// pixels, x right, y up).
    struct Group {
        Float4 left, right, top, bottom, offsetX, offsetY;
        /// -1 for a place of the list with an origin inside the enumeration, else 0 (and the
        /// lane's values mean nothing).
        Int4 valid;
    };

    void clear() {
        mGroups.clear();
        mLast = nullptr;
    }
    /// The first group of `list`'s first 255 places (there is one at least), added unless it is
    /// the list taken last. Valid until the next clear.
    uint32 take(const std::vector<LabelAnchor>& list) {
        // Objects come set by set: most share the list taken just before.
        return list.data() == mLast ? mLastFirst : add(list);
    }
    /// The group holding place `place` of the list whose first group is `first`.
    const Group& group(uint32 first, uint32 place) const { return mGroups[first + place / 4]; }

private:
    /// take() for a list other than the last.
    uint32 add(const std::vector<LabelAnchor>& list);

    std::vector<Group> mGroups;
    const LabelAnchor* mLast = nullptr; ///< not owned: the list taken last, for this pass
    uint32 mLastFirst = 0;
};

} // namespace Orv
