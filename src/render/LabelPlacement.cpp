// LabelRenderer's placement stage (decluttering on): after the selection, objects are placed by
// priority on the PlacementGrid and those meeting one placed before are hidden.
#include "render/LabelRenderer.h"

#include "engine/core/Assert.h"

#include "Orv/Camera.h"
#include "Orv/Viewport.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "render/ObjectRenderState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace Orv {

namespace {

/// Sorts as the candidates are placed: higher priority first, then the objects to keep first,
/// then nearer first. Depths are never negative, so the bits of the float sort as the float does
/// and its sign bit is free for the flag.
uint64_t placementKey(int priority, bool keptFirst, float viewDepth) {
    uint32 depthBits;
    std::memcpy(&depthBits, &viewDepth, sizeof depthBits);
    const uint32 priorityBits = ~(static_cast<uint32>(priority) ^ 0x80000000u);
    return (uint64_t(priorityBits) << 32) | (keptFirst ? 0u : 0x80000000u) | depthBits;
}

/// Covers nothing: where no unit has a quad.
constexpr ScreenRect kNowhere = ScreenRect::nowhere();

/// Sorts by key, equal keys in the order given: a radix sort, eleven bits a round, that skips
/// the rounds in which every key has the same digit (the priority's when all are equal).
/// `scratch` and `counts` are working storage.
template <typename Item>
void sortByKey(std::vector<Item>& items, std::vector<Item>& scratch, std::vector<uint32>& counts) {
    constexpr int kBits = 11, kRounds = (64 + kBits - 1) / kBits;
    constexpr uint32 kDigits = 1u << kBits;
    counts.assign(std::size_t(kRounds) * kDigits, 0);
    for (const Item& item : items)
        for (int round = 0; round < kRounds; ++round)
            ++counts[round * kDigits + ((item.key >> (round * kBits)) & (kDigits - 1))];
    scratch.resize(items.size());
    for (int round = 0; round < kRounds; ++round) {
        uint32* count = &counts[std::size_t(round) * kDigits];
        const uint32 first = (items.front().key >> (round * kBits)) & (kDigits - 1);
        if (count[first] == items.size())
            continue;
        uint32 start = 0;
        for (uint32 digit = 0; digit < kDigits; ++digit)
            start += std::exchange(count[digit], start);
        for (const Item& item : items)
            scratch[count[(item.key >> (round * kBits)) & (kDigits - 1)]++] = item;
        items.swap(scratch);
    }
}

} // namespace

bool LabelRenderer::objectRect(LabelObject& object, bool measure, ScreenRect& box, bool& unsized) {
    box = kNowhere;
    unsized = false;
    for (auto& unitEntry : object.mLabelUnits) {
        LabelUnit* unit = unitEntry.second;
        if (!unit->mVisible)
            continue;
        if (unit->mUnitType == 0 && !renderState(*unit).sizeKnown) {
            unsized = !measure;
            if (!measure)
                continue;
            measureTextUnit(unit);
        }
        // A unit without a quad this pass is not drawn either: its rectangle covers nothing.
        ScreenRect rect;
        if (!unitRect(object, *unit, rect))
            return false;
        box.extend(rect);
    }
    return true;
}

void LabelRenderer::settleRect(const LabelObject& object, bool seen, const ScreenRect& box,
                               Candidate& placing) const {
    // Where a corner lies behind the camera the rectangle is unknown: the object cannot be kept
    // clear of others, so it is hidden. An object that shows nothing takes no room.
    placing.kind = PLACE_UNKNOWN;
    if (!seen)
        return;
    if (box.left == kNowhere.left) {
        placing.kind = PLACE_EMPTY;
        return;
    }
    const float by = mPaddingFixed + mPaddingPerDepth * renderState(object).viewDepth;
    placing.rect = {box.left - by, box.top - by, box.right + by, box.bottom + by};
    if (isFinite(placing.rect))
        placing.kind = PLACE_RECT;
}

void LabelRenderer::beginPlacement() {
    const Viewport* viewport = mCamera->getViewport();
    const float height = viewport ? float(viewport->getActualHeight()) : 0.0f;
    mGrid.reset(viewport ? float(viewport->getActualWidth()) : 0.0f, height);
    mPlacementViewport = viewport != nullptr;
    if (mSizeMode == LSM_SCREEN_PIXELS)
        takeScreenView();
    else
        takeDistanceView();

    // Viewport pixels a label pixel spans: fixed in screen pixels and through a perspective
    // camera; through an orthographic one it grows with the object's view depth.
    const float padding = std::isnan(mDeclutterPadding) ? 0.0f : mDeclutterPadding;
    mPaddingFixed = mPaddingPerDepth = 0;
    if (mSizeMode == LSM_SCREEN_PIXELS)
        mPaddingFixed = padding * mPixelRatio;
    else if (mCamera->getProjectionType() == PT_ORTHOGRAPHIC)
        mPaddingPerDepth = padding * height / mCamera->getOrthoWindowHeight();
    else
        mPaddingFixed = padding * mDepthScale * 0.5f * height / std::tan(mCamera->getFOVy() * 0.5f);
    mCandidates.clear();
}

void LabelRenderer::addCandidate(const SelectedObject& selected) {
    LabelObject* object = selected.object;
    // A standing-out object is the one the host points at: it goes first, like a kept one.
    const uint64_t placedPass = renderState(*object).placedPass;
    const bool kept =
        object->mStandOut || (mKeepPlaced && placedPass != 0 && placedPass == mPassCount);
    const LabelSet* set = object->mParentSet;
    mCandidates.push_back({placementKey(object->mPriority, kept, selected.viewDepth), kNowhere,
                           selected.order, PLACE_UNKNOWN, set->mAllowOverlap,
                           set->mIgnorePlacement});
    Candidate& placing = mCandidates.back();
    ScreenRect box;
    bool unsized = false;
    const bool seen = mPlacementViewport && objectRect(*object, false, box, unsized);
    settleRect(*object, seen, box, placing);
    // Text not measured yet is measured only if the rest of the object finds room.
    if (unsized && placing.kind != PLACE_UNKNOWN) {
        if (placing.kind == PLACE_EMPTY)
            placing.rect = kNowhere;
        placing.kind = PLACE_UNSIZED;
    }
}

void LabelRenderer::prefetchCandidates(const std::vector<LabelObject*>& objects, std::size_t i) {
    constexpr std::size_t kNodeAhead = 8, kUnitAhead = 4; // objects
    if (i + kNodeAhead < objects.size()) {
        const LabelObject::LabelUnitMap& units = objects[i + kNodeAhead]->mLabelUnits;
        if (!units.empty())
            __builtin_prefetch(&*units.begin());
    }
    if (i + kUnitAhead < objects.size()) {
        const LabelObject::LabelUnitMap& units = objects[i + kUnitAhead]->mLabelUnits;
        if (!units.empty()) {
            const LabelUnit* unit = units.begin()->second;
            // The fields the rectangle is made of lie on these lines.
            __builtin_prefetch(&unit->mFixedScreenSize);
            __builtin_prefetch(&unit->mWidth);
            __builtin_prefetch(&unit->mUnitType);
            __builtin_prefetch(&renderState(*unit).sizeKnown);
        }
    }
}

void LabelRenderer::placeVisible() {
    // Equal keys keep the order met.
    if (!mCandidates.empty())
        sortByKey(mCandidates, mSortScratch, mSortCounts);

    mPlaced.clear();
    mPlacedNow.assign(mSelected.size(), false);
    const uint64_t placedNow = mPassCount + 1;
    for (Candidate& placing : mCandidates) {
        if (mPlaced.size() >= mMaxRenderNum)
            break;
        if (placing.kind == PLACE_UNSIZED) {
            const bool partial = placing.rect.left != kNowhere.left;
            if (partial && !placing.allowOverlap && mGrid.meets(placing.rect))
                continue;
            LabelObject& object = *mSelected[placing.index].object;
            ScreenRect box;
            bool unsized;
            settleRect(object, objectRect(object, true, box, unsized), box, placing);
        }
        if (placing.kind == PLACE_UNKNOWN)
            continue;
        if (placing.kind == PLACE_RECT) {
            if (!placing.allowOverlap && mGrid.meets(placing.rect))
                continue;
            if (!placing.ignorePlacement)
                mGrid.insert(placing.rect);
        }
        const SelectedObject& selected = mSelected[placing.index];
        renderState(*selected.object).placedPass = placedNow;
        mPlacedNow[placing.index] = true;
        mPlaced.push_back(selected);
    }

    // The placed objects are drawn farthest first and picked nearest first, as without
    // decluttering; the hidden ones follow in no order.
    std::sort(mPlaced.begin(), mPlaced.end(), [](const SelectedObject& a, const SelectedObject& b) {
        return SelectedObject::nearerFirst(a, b);
    });
    mRenderCount = static_cast<uint32>(mPlaced.size());
    clearRenderList();
    for (const SelectedObject& placed : mPlaced)
        appendToRenderList(placed.object);
    for (const SelectedObject& selected : mSelected)
        if (!mPlacedNow[selected.order])
            appendToRenderList(selected.object);
    ORV_ASSERT(mRenderList.size() == mSelected.size(), "every candidate is listed once");
}

} // namespace Orv
