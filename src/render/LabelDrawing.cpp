// The build stage's driver: the drawn objects, farthest first, get their text pictures, then each
// visible unit a quad that goes into the draw list at once or, with decluttering on, gathered
// and grouped first.
#include "render/LabelRenderer.h"

#include "Orv/Material.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "render/ObjectRenderState.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Orv {

bool LabelRenderer::drawLabels() {
    mRecord.drawList.clear();
    mRecord.drawnObjects = 0;
    const std::vector<LabelObject*>& listed = mRecord.renderList.objects();
    if (listed.empty())
        return true;
    mDrawOrder.assign(std::make_reverse_iterator(listed.begin() + mRecord.renderList.drawnCount()),
                      std::make_reverse_iterator(listed.begin()));
    // Every picture before the first draw, so that the buffer changes once a pass.
    mWaitingUnit.assign(mDrawOrder.size(), nullptr);
    mTextStore->prepare(mDrawOrder, mWaitingUnit);
    if (mSizeMode == LSM_SCREEN_PIXELS)
        takeScreenView();

    // With decluttering on the draws are gathered first, to go out grouped by material.
    const LabelView& view = mRecord.view;
    mBuilder.begin(mRecord.drawList, mDeclutter && mGroupDraws, view.hasViewport ? view.width : 0,
                   view.hasViewport ? view.height : 0);
    for (std::size_t i = 0; i < mDrawOrder.size(); ++i)
        mRecord.drawnObjects += drawObjectUnits(i);
    mBuilder.finish();
    return true;
}

bool LabelRenderer::drawObjectUnits(std::size_t drawIndex) {
    const LabelObject* object = mDrawOrder[drawIndex];
    UnitQuad quad;
    bool drew = false;
    for (auto& unitEntry : object->mLabelUnits) {
        LabelUnit* unit = unitEntry.second;
        if (!unit->mVisible)
            continue;
        if (unit == mWaitingUnit[drawIndex])
            break;
        if (!buildQuad(*object, *unit, quad))
            continue;

        // A picture unit without a material, like a unit of an unknown kind, keeps its quad box
        // for picking but draws nothing.
        uint32 page;
        Material* material = unitMaterial(*unit, page);
        if (!material)
            continue;
        drew = true;
        addQuad(*object, *unit, quad, material, page);
    }
    return drew;
}

Material* LabelRenderer::unitMaterial(const LabelUnit& unit, uint32& page) const {
    page = LabelDrawCommand::kNoPage;
    if (unit.mUnitType == LabelUnit::UT_TEXT) {
        // The unit's text is drawn whole, as one quad.
        TextQuad text;
        if (mTextStore->quads(unit, &text, 1) == 0)
            return nullptr;
        page = text.page;
        return mTextStore->pageMaterial(page);
    }
    if (unit.mUnitType == LabelUnit::UT_PICTURE)
        return unit.mMaterial.get();
    return nullptr;
}

void LabelRenderer::addQuad(const LabelObject& object, const LabelUnit& unit, const UnitQuad& quad,
                            Material* material, uint32 page) {
    const LabelSet& set = *object.mParentSet;
    LabelQuadDraw draw;
    draw.object = &object;
    draw.unit = &unit;
    draw.material = material;
    draw.pass = materialPass(*material, set);
    draw.page = page;
    draw.depthCheck = set.mDepthCheck;
    draw.anchor = renderState(object).derivedPosition;
    draw.quad = quad;
    draw.alpha = static_cast<uint8>(std::lround(unit.mOpacity * 255.0f));
    // Quads built on whole pixels are picked by their rectangle, to the pixel.
    draw.onPixels = mSizeMode == LSM_SCREEN_PIXELS && !set.mEnableComDir;
    if (mGroupDraws && mDeclutter)
        draw.onScreen = projectQuad(object, quad, draw.rect) && isFinite(draw.rect);
    mBuilder.add(draw);
    renderState(unit).drawnPass = mPassCount + 1;
}

} // namespace Orv
