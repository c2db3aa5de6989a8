// The build stage's driver: the drawn objects, farthest first, get their cells, then each
// visible unit a quad that goes into the draw list at once or, with decluttering on, gathered
// and grouped first.
#include "render/LabelRenderer.h"
#include "render/TextPageSet.h"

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
    prepareCells();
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
        Material* material = unitMaterial(*unit);
        if (!material)
            continue;
        drew = true;
        addQuad(*object, *unit, quad, material);
    }
    return drew;
}

Material* LabelRenderer::unitMaterial(const LabelUnit& unit) const {
    if (unit.mUnitType == LabelUnit::UT_TEXT)
        return mCellMode == LCM_PACKED ? mPages->getPage(renderState(unit).textPage).material.get()
                                       : mBufferMaterial.get();
    if (unit.mUnitType == LabelUnit::UT_PICTURE)
        return unit.mMaterial.get();
    return nullptr;
}

void LabelRenderer::prepareCells() {
    mWaitingUnit.assign(mDrawOrder.size(), nullptr);
    if (mTextPool && mCellMode == LCM_PACKED) {
        prepareCellsInPool();
        return;
    }
    for (std::size_t i = 0; i < mDrawOrder.size(); ++i) {
        for (auto& unitEntry : mDrawOrder[i]->mLabelUnits) {
            LabelUnit* unit = unitEntry.second;
            if (unit->mVisible && unit->mUnitType == LabelUnit::UT_TEXT && !genTextCell(unit)) {
                mWaitingUnit[i] = unit;
                break;
            }
        }
    }
}

void LabelRenderer::addQuad(const LabelObject& object, const LabelUnit& unit, const UnitQuad& quad,
                            Material* material) {
    const LabelSet& set = *object.mParentSet;
    LabelQuadDraw draw;
    draw.object = &object;
    draw.unit = &unit;
    draw.material = material;
    draw.pass = materialPass(*material, set);
    draw.page = unit.mUnitType == 0 ? renderState(unit).textPage : LabelDrawCommand::kNoPage;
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
