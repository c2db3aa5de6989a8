// LabelRenderer's placement at text anchors (decluttering on): a candidate whose text meets a
// placed rectangle tries the other places its object lists before it is hidden.
#include "render/LabelRenderer.h"

#include "OrvLabel/OrvLabelSet.h"
#include "render/ObjectRenderState.h"
#include "render/TextAnchors.h"

#include <algorithm>

namespace Orv {

bool LabelRenderer::anchoredExtent(const PlacementExtent& extent, const LabelAnchor& anchor,
                                   PlacementExtent& at) {
    at = extent;
    if (!extent.hasText)
        return true;
    if (static_cast<unsigned int>(anchor.origin) > LabelUnit::LUO_BOTTOM_RIGHT)
        return false;
    float originLeft, originRight, originTop, originBottom;
    getOriginFactors(anchor.origin, originLeft, originRight, originTop, originBottom);
    // As axisBox: the widest and the tallest text give the joined box's edges.
    const float left = extent.textWidth * originLeft + anchor.offset.x;
    const float right = extent.textWidth * originRight + anchor.offset.x;
    const float top = extent.textHeight * originTop + anchor.offset.y;
    const float bottom = extent.textHeight * originBottom + anchor.offset.y;
    at.left = std::min(at.left, left);
    at.right = std::max(at.right, right);
    at.bottom = std::min(at.bottom, bottom);
    at.top = std::max(at.top, top);
    return true;
}

void LabelRenderer::settleAtAnchor(uint32 index) {
    const SelectedObject& selected = mSelected[index];
    LabelObject& object = *selected.object;
    const bool byExtent = mSizeMode == LSM_DISTANCE && mDistanceView.valid && mPlacementViewport &&
                          !object.mParentSet->mEnableComDir;
    if (!(byExtent && settleByExtent(mDistanceView, object, renderState(object), selected.viewDepth,
                                     mCandidates[index])))
        settleByUnits(index, true);
}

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
        settleAtAnchor(index);
        if (placing.kind != PLACE_RECT)
            return false;
        // Each place starts its test at what hid it last.
        uint32& lead = state.anchorLeads[place % 4];
        return !mGrid.meets(placing.rect, lead) &&
               !(mFadingRooms && !placing.wasPlaced && meetsFadingRoom(placing.rect));
    });
    if (found >= 0)
        return true;
    state.anchor = tried;
    placing = before;
    return false;
}

} // namespace Orv
