// TextAnchorTable: the pass's text anchor lists, four places to a group.
#include "render/TextAnchorTable.h"

#include "render/OriginFactors.h"

#include <algorithm>

namespace Orv {

// Six places make two groups: places 0 to 3 fill the first, 4 and 5 the first two lanes of the
// second, whose other lanes keep valid 0 from Group{}.
uint32 TextAnchorTable::add(const std::vector<LabelAnchor>& list) {
    const auto first = static_cast<uint32>(mGroups.size());
    const std::size_t places = std::min<std::size_t>(list.size(), 255);
    for (std::size_t at = 0; at < places; at += 4) {
        Group group{};
        for (std::size_t lane = 0; lane < 4 && at + lane < places; ++lane) {
            const LabelAnchor& anchor = list[at + lane];
            const OriginFactors* factors = originFactors(anchor.origin);
            // The lane stays used up, so that place / 4 and place % 4 still find the places after
            // it.
            if (!factors)
                continue;
            group.left[lane] = factors->left;
            group.right[lane] = factors->right;
            group.top[lane] = factors->top;
            group.bottom[lane] = factors->bottom;
            group.offsetX[lane] = anchor.offset.x;
            group.offsetY[lane] = anchor.offset.y;
            group.valid[lane] = -1;
        }
        mGroups.push_back(group);
    }
    // The list is recognised by its storage address alone.
    mLast = list.data();
    mLastFirst = first;
    return first;
}

} // namespace Orv
