#include "render/LabelRenderer.h"

#include "render/TextRasteriser.h"

#include "Orv/Camera.h"
#include "Orv/Viewport.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Orv {

namespace {

/// Sorts as the candidates are placed: higher priority first, then (when `keptFirst`) the objects
/// placed in the last pass, then nearer first. Depths are never negative, so the bits of the
/// float sort as the float does and its sign bit is free for the flag.
uint64_t placementKey(int priority, bool keptFirst, float viewDepth) {
    uint32 depthBits;
    std::memcpy(&depthBits, &viewDepth, sizeof depthBits);
    const uint32 priorityBits = ~(static_cast<uint32>(priority) ^ 0x80000000u);
    return (uint64_t(priorityBits) << 32) | (keptFirst ? 0u : 0x80000000u) | depthBits;
}

ScreenRect padded(const ScreenRect& rect, float by) {
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

} // namespace

void LabelRenderer::placeVisible() {
    mCandidates.clear();
    for (const SelectedObject& selected : mSelected) {
        const LabelObject* object = selected.object;
        const bool kept = mKeepPlaced && object->mPlacedPass != 0 &&
                          object->mPlacedPass == mPassCount;
        mCandidates.push_back(
            {placementKey(object->mPriority, kept, selected.viewDepth), selected.order,
             selected.object});
    }
    std::sort(mCandidates.begin(), mCandidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.key < b.key || (a.key == b.key && a.order < b.order);
    });

    const Viewport* viewport = mCamera->getViewport();
    const float height = viewport ? float(viewport->getActualHeight()) : 0.0f;
    mGrid.reset(viewport ? float(viewport->getActualWidth()) : 0.0f, height);
    // A label pixel of a unit of fixed screen size spans this many viewport pixels.
    const float pixelsPerLabelPixel =
        mDepthScale * 0.5f * height / std::tan(mCamera->getFOVy() * 0.5f);
    const float padding = mDeclutterPadding * pixelsPerLabelPixel;

    mPlaced.clear();
    UnitQuad quad;
    for (const Candidate& candidate : mCandidates) {
        if (mPlaced.size() >= mMaxRenderNum)
            break;
        LabelObject* object = candidate.object;
        ScreenRect box{std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
        bool seen = viewport != nullptr;
        for (auto& unitEntry : object->mLabelUnits) {
            LabelUnit* unit = unitEntry.second;
            if (!seen)
                break;
            if (!unit->mVisible)
                continue;
            if (unit->mUnitType == 0 && !unit->mSizeKnown) {
                const TextCellSize size = mRasteriser->measure(
                    unit->mUnicodeWords, unit->mUnicodeFontName, unit->mFontSize);
                unit->mWidth = std::min<uint32>(size.width, mCellWidth);
                unit->mHeight = std::min<uint32>(size.height, mCellHeight);
                unit->mSizeKnown = true;
            }
            buildQuad(*object, *unit, quad);
            ScreenRect rect;
            seen = projectQuad(*object, quad, rect);
            box.left = std::min(box.left, rect.left);
            box.top = std::min(box.top, rect.top);
            box.right = std::max(box.right, rect.right);
            box.bottom = std::max(box.bottom, rect.bottom);
        }
        // Where a corner lies behind the camera the rectangle is unknown: the object cannot be
        // kept clear of others, so it is hidden.
        if (!seen)
            continue;
        const LabelSet* set = object->mParentSet;
        const ScreenRect rect = padded(box, padding);
        if (!set->mAllowOverlap && mGrid.meets(rect))
            continue;
        if (!set->mIgnorePlacement)
            mGrid.insert(rect);
        object->mPlacedPass = mPassCount + 1;
        mPlaced.push_back({object->mViewDepth, candidate.order, object});
    }

    // The placed objects are drawn farthest first and picked nearest first, as without
    // decluttering; the hidden ones follow in no order.
    std::sort(mPlaced.begin(), mPlaced.end(), [](const SelectedObject& a, const SelectedObject& b) {
        return a.viewDepth < b.viewDepth || (a.viewDepth == b.viewDepth && a.order < b.order);
    });
    mRenderCount = static_cast<uint32>(mPlaced.size());
    mRenderList.clear();
    for (const SelectedObject& placed : mPlaced) {
        placed.object->mRenderSlot = static_cast<uint32>(mRenderList.size());
        mRenderList.push_back(placed.object);
    }
    const uint64_t placedNow = mPassCount + 1;
    for (const Candidate& candidate : mCandidates) {
        if (candidate.object->mPlacedPass == placedNow)
            continue;
        candidate.object->mRenderSlot = static_cast<uint32>(mRenderList.size());
        mRenderList.push_back(candidate.object);
    }
}

} // namespace Orv
