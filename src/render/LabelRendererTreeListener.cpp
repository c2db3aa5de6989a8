// LabelRenderer as the tree's listener: what the tree tells it goes into the render state of the
// set, object or unit named; what the tree asks of it is read from there.
#include "render/LabelRenderer.h"

#include "render/ObjectRenderState.h"
#include "tree/ObjectDisplayRules.h"
#include "tree/PictureLibrary.h"

#include <algorithm>

namespace Orv {

namespace {

uint8 anchorCount(const std::vector<LabelAnchor>& anchors) {
    return static_cast<uint8>(std::min<std::size_t>(anchors.size(), 255));
}

} // namespace

void LabelRenderer::setMade(LabelSet& set) {
    set.setManualRender(this);
}

void LabelRenderer::setRulesChanged(const LabelSet& set) {
    SetRenderState& state = renderState(set);
    state.anchors = anchorCount(set.getTextAnchors());
    state.rules = set.getScaleByDistance().enabled || set.getOpacityByDistance().enabled ||
                  set.getClipFadeBand() > 0;
}

void LabelRenderer::objectRulesChanged(const LabelObject& object) {
    ObjectRenderState& state = renderState(object);
    const ObjectDisplayRules* own = LabelTreeAccess::displayRules(object);
    const ObjectDisplayRules& rules = own ? *own : ObjectDisplayRules::none();
    state.ownAnchors = anchorCount(rules.textAnchors);
    state.ownRules =
        rules.scaleByDistance.enabled || rules.opacityByDistance.enabled || rules.ownClipFadeBand;
}

void LabelRenderer::objectPositioned(const LabelObject& object, const Vector3& world) {
    renderState(object).derivedPosition = world;
}

void LabelRenderer::unitPictureVoid(LabelUnit* unit) {
    renderState(*unit).sizeKnown = false;
    freeUnitCell(unit);
}

void LabelRenderer::unitWordsChanged(const LabelUnit& unit) {
    renderState(unit).cutReported = false;
}

void LabelRenderer::pictureChosen(const LabelUnit& unit, const PictureCell& cell) {
    // Another picture: the old one's hold goes now, while its material surely lives.
    if (!mPictures.holds(unit, cell.material.get()))
        mPictures.release(unit);
    UnitRenderState& picture = renderState(unit);
    picture.width = cell.width;
    picture.height = cell.height;
    picture.texLeft = cell.left;
    picture.texTop = cell.top;
    picture.texRight = cell.right;
    picture.texBottom = cell.bottom;
}

uint32 LabelRenderer::unitWidth(const LabelUnit& unit) const {
    return renderState(unit).width;
}

uint32 LabelRenderer::unitHeight(const LabelUnit& unit) const {
    return renderState(unit).height;
}

int LabelRenderer::anchorUsed(const LabelObject& object) const {
    const ObjectRenderState& state = renderState(object);
    if (state.placedPass == 0 || state.placedPass != mPass.count)
        return -1;
    return state.anchorUsed;
}

} // namespace Orv
