// LabelRenderer's placement at text anchors (decluttering on): a candidate whose text meets a
// placed rectangle tries the other places its object lists before it is hidden.
#include "render/LabelRenderer.h"

#include "render/ObjectRenderState.h"
#include "render/TextAnchors.h"

namespace Orv {

bool LabelRenderer::placeAtOtherAnchor(uint32 index) {
    Candidate& placing = mCandidates[index];
    if (placing.anchors < 2)
        return false;
    ObjectRenderState& state = renderState(*mSelected[index].object);
    const Candidate before = placing;
    const uint8 tried = state.anchor;
    const int found = TextAnchors::firstFitting(placing.anchors, tried, [&](uint32 place) {
        if (place == tried)
            return false;
        state.anchor = static_cast<uint8>(place);
        settleByUnits(index, true);
        return placing.kind == PLACE_RECT && !meetsPlaced(index);
    });
    if (found >= 0)
        return true;
    state.anchor = tried;
    placing = before;
    return false;
}

} // namespace Orv
