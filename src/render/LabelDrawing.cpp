// The build stage's driver: the drawn objects, farthest first, get their cells, then each
// visible unit a quad that goes out at once or, with decluttering on, gathered and grouped.
#include "render/LabelRenderer.h"
#include "render/TextPageSet.h"

#include "Orv/HardwareBuffer.h"
#include "Orv/Material.h"
#include "Orv/SceneManager.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "render/DistanceRules.h"
#include "render/ObjectRenderState.h"

#include <algorithm>
#include <iterator>

namespace Orv {

bool LabelRenderer::drawLabels(SceneManager* sceneManager) {
    closeHoles();
    if (mRenderList.empty())
        return true;
    // The placed, then the ones fading out: all drawn farthest first.
    mDrawOrder.assign(std::make_reverse_iterator(mRenderList.begin() + mRenderCount + mFadingCount),
                      std::make_reverse_iterator(mRenderList.begin()));
    if (mFadingCount > 0)
        std::stable_sort(mDrawOrder.begin(), mDrawOrder.end(),
                         [](const LabelObject* a, const LabelObject* b) {
                             return renderState(*a).viewDepth > renderState(*b).viewDepth;
                         });
    prepareCells();
    if (mSizeMode == LSM_SCREEN_PIXELS)
        takeScreenView();

    // With decluttering on the draws are gathered first, to go out grouped by material.
    const bool gather = mDeclutter && mGroupDraws;
    mPendingDraws.clear();
    for (std::size_t i = 0; i < mDrawOrder.size(); ++i)
        drawObjectUnits(i, gather, sceneManager);
    if (gather)
        submitPendingDraws(sceneManager);
    return true;
}

void LabelRenderer::drawObjectUnits(std::size_t drawIndex, bool gather,
                                    SceneManager* sceneManager) {
    const LabelObject* object = mDrawOrder[drawIndex];
    UnitQuad quad;
    for (auto& unitEntry : object->mLabelUnits) {
        LabelUnit* unit = unitEntry.second;
        if (!unit->mVisible)
            continue;
        mRenderable.mWorldPosition = renderState(*object).derivedPosition;
        mRenderable.mCurrentUnit = unit;
        if (unit == mWaitingUnit[drawIndex])
            break;
        if (!buildQuad(*object, *unit, quad))
            continue;

        Material* material = unitMaterial(*unit);
        if (!gather) {
            submitDraw(*object, *unit, quad, material, sceneManager);
        } else if (material) {
            PendingDraw draw{object, unit, material, quad, ScreenRect(), false, 0};
            draw.onScreen = projectQuad(*object, quad, draw.rect) && isFinite(draw.rect);
            mPendingDraws.push_back(draw);
        }
    }
}

Material* LabelRenderer::unitMaterial(const LabelUnit& unit) const {
    if (unit.mUnitType == LabelUnit::UT_TEXT)
        return mCellMode == LCM_PACKED ? mPages->getPage(renderState(unit).textPage).material.get()
                                       : mBufferMaterial.get();
    if (unit.mUnitType == LabelUnit::UT_PICTURE)
        return unit.mMaterial.get();
    return nullptr;
}

void LabelRenderer::submitPendingDraws(SceneManager* sceneManager) {
    groupPendingDraws();
    for (uint32 index : mDrawSequence) {
        const PendingDraw& draw = mPendingDraws[index];
        submitDraw(*draw.object, *draw.unit, draw.quad, draw.material, sceneManager);
    }
}

void LabelRenderer::prepareCells() {
    mWaitingUnit.assign(mDrawOrder.size(), nullptr);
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

void LabelRenderer::submitDraw(const LabelObject& object, const LabelUnit& unit,
                               const UnitQuad& quad, Material* material,
                               SceneManager* sceneManager) {
    mRenderable.mWorldPosition = renderState(object).derivedPosition;
    mRenderable.mCurrentUnit = const_cast<LabelUnit*>(&unit);
    auto* positions =
        static_cast<float*>(mRenderable.mPositionBuffer->lock(HardwareBuffer::HBL_DISCARD));
    for (int k = 0; k < 4; ++k) {
        positions[3 * k] = quad.corners[k].x;
        positions[3 * k + 1] = quad.corners[k].y;
        positions[3 * k + 2] = quad.corners[k].z;
    }
    mRenderable.mPositionBuffer->unlock();

    auto* texCoords =
        static_cast<float*>(mRenderable.mTexCoordBuffer->lock(HardwareBuffer::HBL_DISCARD));
    const float uvs[8] = {quad.texLeft, quad.texBottom, quad.texRight, quad.texBottom,
                          quad.texLeft, quad.texTop,    quad.texRight, quad.texTop};
    std::copy(std::begin(uvs), std::end(uvs), texCoords);
    mRenderable.mTexCoordBuffer->unlock();

    // A picture unit without a material, like a unit of an unknown kind, keeps its quad box for
    // picking but draws nothing.
    if (!material)
        return;
    // Fades run with decluttering only: the placement keeps them.
    const ObjectRenderState& state = renderState(object);
    const float fade = mDeclutter && mFades.on() ? state.fade : 1.0f;
    mRenderable.setOpacity(unit.mOpacity * DistanceRules::opacityOf(object, state) * fade);
    sceneManager->_injectRenderWithPass(drawPass(*material, *object.mParentSet), &mRenderable);
}

} // namespace Orv
