// The label pass's fades (decluttering on, a fade time above 0): placed labels fade in, labels that
// lose their place fade out, drawn but not picked, holding their room until they are gone.
#include "render/LabelPlacement.h"

#include "render/LabelPass.h"
#include "render/LabelViewRecord.h"

#include "render/ObjectRenderState.h"

#include <algorithm>

namespace Orv {

void LabelPlacement::beginFades() {
    mFading.clear();
    mFadingNow.assign(mSelected.size(), false);
    if (!mFades.on())
        return;
    for (uint32 index : mShownBefore) {
        Candidate& placing = mCandidates[index];
        if (!placing.fadingOut)
            continue;
        startFadingOut(index, true);
        // Gone with this pass's step: it may be placed again, like any other.
        placing.fadingOut = mFadingNow[index];
    }
}

bool LabelPlacement::meetsFadingRoom(const ScreenRect& rect) const {
    uint32 lead = 0;
    return mFadingGrid.meets(rect, lead);
}

void LabelPlacement::startFadingOut(uint32 index, bool holdRoom) {
    ObjectRenderState& state = renderState(*mSelected[index].object);
    const float fade = mFades.fadeOut(state.fade);
    if (!(fade > 0))
        return;
    const Candidate& placing = mCandidates[index];
    if (holdRoom && placing.kind == PLACE_RECT && !placing.ignorePlacement) {
        if (!mFadingRooms)
            mFadingGrid.reset(mGrid.getWidth(), mGrid.getHeight());
        mFadingRooms = true;
        fileRects(index, mFadingGrid);
    }
    state.fade = fade;
    state.fadePass = mPass.count + 1;
    mFadingNow[index] = true;
    mFading.push_back(mSelected[index]);
}

void LabelPlacement::endFades() {
    if (!mFades.on())
        return;
    // Drawn by the last pass and neither placed nor fading now: placed then (one fading then
    // was held above), it starts fading out after the placement, so it holds no room this pass.
    for (uint32 index : mShownBefore)
        if (!mPlacedNow[index] && !mFadingNow[index])
            startFadingOut(index, false);
    // After a pass without fading (or none) the labels are there at once: a first frame shows
    // them, and fades show what changes from one frame to the next.
    const bool fadedBefore = mFadedPass != 0 && mFadedPass == mPass.count;
    mFadedPass = mPass.count + 1;
    for (const SelectedObject& placed : mPlaced) {
        ObjectRenderState& state = renderState(*placed.object);
        const bool shown = state.fadePass != 0 && state.fadePass == mPass.count;
        state.fade = fadedBefore ? mFades.fadeIn(shown ? state.fade : 0.0f) : 1.0f;
        state.fadePass = mPass.count + 1;
    }
    std::sort(mFading.begin(), mFading.end(), [](const SelectedObject& a, const SelectedObject& b) {
        return SelectedObject::nearerFirst(a, b);
    });
}

} // namespace Orv
