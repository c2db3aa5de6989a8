// The renderer's records per viewport: which one a pass writes, the placements each view keeps,
// and picking in the view a host names.
#include "render/LabelRenderer.h"

#include "OrvLabel/OrvLabelObject.h"
#include "render/ObjectRenderState.h"

namespace Orv {

void LabelRenderer::setPassPerViewport(bool on) {
    if (on == mPassPerViewport)
        return;
    forgetAllObjects();
    for (const auto& entry : mViewRecords)
        const_cast<Viewport*>(entry.first)->removeListener(this);
    mViewRecords.clear();
    mRecordViewport = nullptr;
    mRecord.pass = 0;
    mPassPerViewport = on;
    mFrameFirstPass = mPass.count;
}

const LabelViewRecord* LabelRenderer::findRecord(const Viewport* viewport) const {
    if (!viewport)
        return nullptr;
    if (!mPassPerViewport) {
        // The one record answers for the viewport its engine pass drew through.
        return mEnginePass && mCamera && mCamera->getViewport() == viewport ? &mRecord : nullptr;
    }
    if (viewport == mRecordViewport)
        return &mRecord;
    const auto found = mViewRecords.find(viewport);
    return found == mViewRecords.end() ? nullptr : &found->second;
}

LabelUnit* LabelRenderer::pickAtScreen(int x, int y, const Viewport* viewport) const {
    const LabelViewRecord* record = findRecord(viewport);
    // The viewport must still have a camera to be pointed through.
    if (!record || !viewport->getCamera())
        return nullptr;
    return Orv::pickAtScreen(*record, x, y);
}

LabelUnit* LabelRenderer::pickByRay(const Ray& ray, const Viewport* viewport) const {
    const LabelViewRecord* record = findRecord(viewport);
    return record ? Orv::pickByRay(*record, ray) : nullptr;
}

void LabelRenderer::takeRecordOf(Viewport* viewport) {
    if (viewport == mRecordViewport)
        return;
    if (mRecordViewport)
        std::swap(mRecord, mViewRecords[mRecordViewport]);
    auto entry = mViewRecords.find(viewport);
    if (entry == mViewRecords.end()) {
        entry = mViewRecords.emplace(viewport, LabelViewRecord()).first;
        viewport->addListener(this);
    }
    std::swap(mRecord, entry->second);
    mRecordViewport = viewport;
}

void LabelRenderer::markPlacedOfView() {
    if (mRecord.pass == mPass.count)
        return; // this view ran the last pass: its placements are the last pass's
    // No object was placed in the pass numbered so far: the last pass is now this view's own.
    ++mPass.count;
    if (!mRecord.placed)
        return;
    const std::vector<LabelObject*>& listed = mRecord.renderList.objects();
    for (uint32 i = 0; i < mRecord.renderList.drawnCount(); ++i)
        renderState(*listed[i]).placedPass = mPass.count;
    // Fading reads the last pass alike: what this view showed is what it showed last.
    if (!mPlacement.fades().on())
        return;
    for (uint32 i = 0; i < mRecord.keptObjects; ++i)
        renderState(*listed[i]).fadePass = mPass.count;
    mPlacement.setFadedPass(mPass.count);
}

void LabelRenderer::viewportDestroyed(Viewport* viewport) {
    const auto entry = mViewRecords.find(viewport);
    if (entry == mViewRecords.end())
        return;
    mViewRecords.erase(entry);
    if (viewport != mRecordViewport)
        return;
    // The last pass's view went with it: nothing is left to pick.
    mRecordViewport = nullptr;
    mRecord.drawList.clear();
    mRecord.drawnObjects = 0;
    mRecord.renderList.clear();
    mRecord.keptObjects = 0;
    mRecord.screenPicks = false;
    mRecord.pass = 0;
}

} // namespace Orv
