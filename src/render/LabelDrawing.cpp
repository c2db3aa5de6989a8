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
    const bool gather = mDeclutter && mGroupDraws;
    mPendingDraws.clear();
    for (std::size_t i = 0; i < mDrawOrder.size(); ++i)
        mRecord.drawnObjects += drawObjectUnits(i, gather);
    if (gather)
        appendPendingDraws();
    return true;
}

bool LabelRenderer::drawObjectUnits(std::size_t drawIndex, bool gather) {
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
        if (!gather) {
            appendQuad(*object, *unit, quad, material);
        } else {
            PendingDraw draw{object, unit, material, quad, ScreenRect(), false, 0};
            draw.onScreen = projectQuad(*object, quad, draw.rect) && isFinite(draw.rect);
            mPendingDraws.push_back(draw);
        }
    }
    return drew;
}

Material* LabelRenderer::unitMaterial(const LabelUnit& unit) const {
    if (unit.mUnitType == 0)
        return mCellMode == LCM_PACKED ? mPages->getPage(renderState(unit).textPage).material.get()
                                       : mBufferMaterial.get();
    if (unit.mUnitType == 1)
        return unit.mMaterial.get();
    return nullptr;
}

void LabelRenderer::appendPendingDraws() {
    groupPendingDraws();
    for (uint32 index : mDrawSequence) {
        const PendingDraw& draw = mPendingDraws[index];
        appendQuad(*draw.object, *draw.unit, draw.quad, draw.material);
    }
}

void LabelRenderer::prepareCells() {
    mWaitingUnit.assign(mDrawOrder.size(), nullptr);
    for (std::size_t i = 0; i < mDrawOrder.size(); ++i) {
        for (auto& unitEntry : mDrawOrder[i]->mLabelUnits) {
            LabelUnit* unit = unitEntry.second;
            if (unit->mVisible && unit->mUnitType == 0 && !genTextCell(unit)) {
                mWaitingUnit[i] = unit;
                break;
            }
        }
    }
}

void LabelRenderer::appendQuad(const LabelObject& object, const LabelUnit& unit,
                               const UnitQuad& quad, Material* material) {
    const LabelSet& set = *object.mParentSet;
    Pass* pass = drawPass(*material, set);
    const bool text = unit.mUnitType == 0;
    const uint32 page = text ? renderState(unit).textPage : LabelDrawCommand::kNoPage;
    std::vector<LabelDrawCommand>& commands = mRecord.drawList.commands;
    const uint32 index = mRecord.drawList.quadCount();
    if (!commands.empty() && commands.back().pass == pass && commands.back().page == page)
        ++commands.back().count;
    else
        commands.push_back({pass, page, set.mDepthCheck, index, 1});

    LabelVertex vertex;
    vertex.anchor = renderState(object).derivedPosition;
    vertex.colour[3] = static_cast<uint8>(std::lround(unit.mOpacity * 255.0f));
    vertex.page = text ? page : 0;
    const float us[4] = {quad.texLeft, quad.texRight, quad.texLeft, quad.texRight};
    const float vs[4] = {quad.texBottom, quad.texBottom, quad.texTop, quad.texTop};
    for (int k = 0; k < 4; ++k) {
        vertex.offset = quad.corners[k];
        vertex.u = us[k];
        vertex.v = vs[k];
        mRecord.drawList.vertices.push_back(vertex);
    }
    LabelDrawnQuad drawn;
    drawn.object = &object;
    drawn.unit = &unit;
    // Quads built on whole pixels are picked by their rectangle, to the pixel.
    drawn.onPixels = mSizeMode == LSM_SCREEN_PIXELS && !set.mEnableComDir;
    drawn.pixels = quad.screen;
    mRecord.drawList.quads.push_back(drawn);
    renderState(unit).drawnPass = mPassCount + 1;
}

} // namespace Orv
