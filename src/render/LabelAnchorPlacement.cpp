// The label pass's placement at text anchors (decluttering on): a candidate whose text meets a
// placed rectangle tries the other places its object lists before it is hidden.
#include "render/LabelPlacement.h"

#include "render/LabelPass.h"
#include "render/LabelViewRecord.h"

#include "Orv/Exception.h"
#include "engine/core/Assert.h"

#include "OrvLabel/OrvLabelSet.h"
#include "render/DistanceRules.h"
#include "render/ObjectRenderState.h"
#include "render/TextAnchors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orv {

namespace {

ScreenRect grown(const ScreenRect& r, float by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

} // namespace

void LabelPlacement::takeEntryMargin(float height) {
    // Viewport pixels per label pixel as beginPlacement takes them for the padding.
    mEntryFixed = mEntryPerDepth = 0;
    if (mPass.sizeMode == LSM_SCREEN_PIXELS)
        mEntryFixed = mEntryMargin * mPass.pixelRatio;
    else if (mRecord.view.orthographic)
        mEntryPerDepth = mEntryMargin * height / (2 * mRecord.view.halfY);
    else
        mEntryFixed = mEntryMargin * mPass.depthScale * 0.5f * height / mRecord.view.halfY;
}

void LabelPlacement::setEntryMargin(float px) {
    if (!(std::isfinite(px) && px >= 0))
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Entry margin " + std::to_string(px) + " must be finite and not negative",
                   "LabelManager::setEntryMargin");
    mEntryMargin = px;
}

ScreenRect LabelPlacement::enteringRect(const ScreenRect& rect, float viewDepth) const {
    return grown(rect, entryMarginAt(viewDepth));
}

ScreenRect LabelPlacement::enteringRect(uint32 index) const {
    return enteringRect(mCandidates[index].rect, mSelected[index].viewDepth);
}

ScreenRect LabelPlacement::heldRect(uint32 index) const {
    return grown(mCandidates[index].rect, -paddingAt(mSelected[index].viewDepth));
}

bool LabelPlacement::settleAnchoredOnScreen(uint32 index) {
    const SelectedObject& selected = mSelected[index];
    LabelObject& object = *selected.object;
    const QuadGeometry::ScreenView& sv = mPass.screen;
    if (!mPlacementViewport || !sv.valid || object.mParentSet->mEnableComDir)
        return false;
    AnchoredCandidate entry{};
    entry.screen = true;
    ScreenRect others = ScreenRect::nowhere();
    const LabelUnit* text = nullptr;
    for (auto& unitEntry : object.mLabelUnits) {
        LabelUnit& unit = *unitEntry.second;
        if (!unit.mVisible)
            continue;
        if (unit.mUnitType == LabelUnit::UT_TEXT) {
            if (text || !renderState(unit).sizeKnown)
                return false;
            text = &unit;
            continue;
        }
        ScreenRect rect;
        if (!unitRect(object, unit, rect) || !isFinite(rect))
            return false;
        others.extend(rect);
    }
    if (!text)
        return false;
    entry.others = {others.left, others.right, others.top, others.bottom};
    const ObjectRenderState& state = renderState(object);
    const Vector3& p = state.derivedPosition;
    const float w = sv.toW.dotProduct(p) + sv.toW0;
    if (!(w > 0))
        return false;
    entry.x = (sv.toX.dotProduct(p) + sv.toX0) / w + sv.centreX;
    entry.y = sv.centreY - (sv.toY.dotProduct(p) + sv.toY0) / w;
    if (!(std::fabs(entry.x) < QuadGeometry::kMaxAnchorPixels &&
          std::fabs(entry.y) < QuadGeometry::kMaxAnchorPixels))
        return false;
    const float grow = DistanceRules::scaleOf(object, state);
    float scaleX = text->mScale.x * 1.0f * grow, scaleY = text->mScale.y * 1.0f * grow;
    if (object.mStandOut) {
        scaleX *= 1.2f;
        scaleY *= 1.2f;
    }
    entry.textWidth = static_cast<float>(renderState(*text).width) * scaleX;
    entry.textHeight = static_cast<float>(renderState(*text).height) * scaleY;
    entry.perX = mPass.pixelRatio * grow;
    entry.takePlaces(state);
    entry.padding = paddingAt(selected.viewDepth);
    entry.margin = entryMarginAt(selected.viewDepth);
    const std::vector<LabelAnchor>& anchors = TextAnchors::of(object);
    entry.places = mAnchorTable.take(anchors);
    const auto tried = static_cast<uint32>(
        std::min<std::size_t>(entry.tried, std::min<std::size_t>(anchors.size(), 255) - 1));
    const TextAnchorTable::Group& triedGroup = mAnchorTable.group(entry.places, tried);
    ScreenRect rect;
    if (!entry.screenRectAt(triedGroup, tried % 4, rect))
        return false;
    assertUnitsRect(object, rect, "an object's rectangle at a text anchor is that of its units");
    Candidate& placing = mCandidates[index];
    if (mPicturesApart && others.left <= others.right) {
        entry.apart = placing.apart = true;
        mApartPictures[index] = others;
        entry.screenRectAt(triedGroup, tried % 4, rect);
    }
    settleRect(true, rect, entry.padding, placing);
    placing.anchored = static_cast<uint32>(mAnchored.size());
    mAnchored.push_back(entry);
    return true;
}

bool LabelPlacement::placeAnchored(uint32 index, bool triedFits) {
    Candidate& placing = mCandidates[index];
    AnchoredCandidate& entry = mAnchored[placing.anchored];
    const float padding = entry.padding;
    // One placed in the last pass tests its padded rectangle as it is: a margin of 0 changes no
    // test.
    const bool newcomer = !placing.wasPlaced;
    const float margin = newcomer ? entry.margin : 0.0f;
    const bool fadingRooms = mFadingRooms && newcomer;
    // Distance mode works out the places of one group at once when the first of them is tried,
    // and tests them against their leads at once: in a steady scene a hidden candidate's places
    // all meet what hid them in the last pass. The open ones need a test of their own.
    uint32 group = ~0u;
    Float4 left, top, right, bottom;
    Int4 open;
    // The first free place over a drawn label's marker, taken when no free place avoids them.
    int covering = triedFits ? int(entry.tried) : -1;
    ScreenRect coveringRect = placing.rect;
    int found = TextAnchors::firstOtherFitting(placing.anchors, entry.tried, [&](uint32 place) {
        const uint32 lane = place % 4;
        ScreenRect padded;
        if (entry.screen) {
            ScreenRect rect;
            if (!entry.screenRectAt(mAnchorTable.group(entry.places, place), lane, rect))
                return false;
            padded = grown(rect, padding);
            // Not finite: as settleRect, the place is unknown and cannot be kept clear.
            if (!isFinite(padded))
                return false;
        } else {
            if (place / 4 != group) {
                group = place / 4;
                // Not finite: as settleRect, the place is unknown and cannot be kept clear.
                const Int4 seen = entry.paddedRects(mAnchorTable.group(entry.places, place), left,
                                                    top, right, bottom);
                const Float4 by = splat(margin);
                open = seen &
                       ~mGrid.meetLeads(entry.leads, left - by, top - by, right + by, bottom + by);
            }
            if (!open[lane])
                return false;
            padded = {left[lane], top[lane], right[lane], bottom[lane]};
        }
        // Each place starts its test at what hid it last; the object is written only when that
        // moved.
        const uint16_t guess = entry.leads[lane];
        uint32 lead = guess;
        const bool meets =
            mGrid.meets(grown(padded, margin), lead) || (fadingRooms && meetsFadingRoom(padded));
        if (lead != guess) {
            entry.leads[lane] = static_cast<uint16_t>(lead);
            renderState(*mSelected[index].object).anchorLeads[lane] = lead;
        }
        if (meets)
            return false;
        if (coversKeptMarker(padded, index)) {
            if (covering < 0) {
                covering = int(place);
                coveringRect = padded;
            }
            return false;
        }
        placing.rect = padded;
        return true;
    });
    if (found < 0 && covering >= 0) {
        found = covering;
        placing.rect = coveringRect;
    }
    if (found < 0)
        return false;
    // The entry follows the candidate to its new place, which a later call starts from.
    entry.tried = static_cast<uint8_t>(found);
    renderState(*mSelected[index].object).anchor = static_cast<uint8>(found);
#ifndef NDEBUG
    ScreenRect atPlace, byUnits;
    bool unsized;
    AnchoredCandidate whole = entry;
    whole.apart = false;
    ORV_ASSERT(!entry.screen || (whole.screenRectAt(mAnchorTable.group(entry.places, uint32(found)),
                                                    uint32(found) % 4, atPlace) &&
                                 objectRect(*mSelected[index].object, false, byUnits, unsized) &&
                                 std::memcmp(&byUnits, &atPlace, sizeof atPlace) == 0),
               "an object's rectangle at a text anchor is that of its units");
#endif
    return true;
}

bool LabelPlacement::picturesMeet(uint32 index) const {
    const Candidate& placing = mCandidates[index];
    const ScreenRect& pictures = mApartPictures[index];
    uint32 lead = 0;
    // A newcomer enters with the margin to spare, as its text does.
    if (placing.wasPlaced)
        return mGrid.meets(pictures, lead);
    const ScreenRect entering = enteringRect(pictures, mSelected[index].viewDepth);
    // With steady places markers may enter beside markers, the margin kept from all else.
    const bool met = mSteadyPlaces ? mGrid.meets(pictures, lead) ||
                                         mGrid.meetsTagged(entering, kApartPicturesBit, 0)
                                   : mGrid.meets(entering, lead);
    return met || (mFadingRooms && meetsFadingRoom(pictures));
}

void LabelPlacement::fileRects(uint32 index, PlacementGrid& grid) const {
    const Candidate& placing = mCandidates[index];
    const int newcomer = placing.wasPlaced ? 0 : kNewcomerBit;
    grid.insert(placing.rect, newcomer);
    if (placing.apart)
        grid.insert(mApartPictures[index], newcomer | kApartPicturesBit);
}

bool LabelPlacement::metByNewcomer(uint32 index) const {
    return mGrid.meetsTagged(testedRect(index), kNewcomerBit, kNewcomerBit);
}

bool LabelPlacement::placeAtOtherAnchor(uint32 index, bool triedFits) {
    Candidate& placing = mCandidates[index];
    // Pictures apart stay at the anchor: met, no place of the text helps.
    if (placing.anchors < 2 || (placing.apart && picturesMeet(index)))
        return false;
    if (mSteadyPlaces && placing.wasPlaced && !metByNewcomer(index))
        return false;
    if (placing.anchored != kNotAnchored && placing.kind == PLACE_RECT)
        return placeAnchored(index, triedFits);
    ObjectRenderState& state = renderState(*mSelected[index].object);
    const Candidate before = placing;
    const uint8 tried = state.anchor;
    // As placeAnchored: the first free place over a drawn label's marker, when no other is free.
    int covering = triedFits ? int(tried) : -1;
    const int found = TextAnchors::firstFitting(placing.anchors, tried, [&](uint32 place) {
        if (place == tried)
            return false;
        state.anchor = static_cast<uint8>(place);
        settleByUnits(index, true);
        if (placing.kind != PLACE_RECT)
            return false;
        uint32& lead = state.anchorLeads[place % 4];
        const ScreenRect tested = placing.wasPlaced
                                      ? placing.rect
                                      : enteringRect(placing.rect, mSelected[index].viewDepth);
        const bool fits = !mGrid.meets(tested, lead) &&
                          !(mFadingRooms && !placing.wasPlaced && meetsFadingRoom(placing.rect));
        if (fits && coversKeptMarker(placing.rect, index)) {
            if (covering < 0)
                covering = int(place);
            return false;
        }
        return fits;
    });
    if (found >= 0)
        return true;
    state.anchor = tried;
    placing = before;
    if (covering >= 0 && covering != int(tried)) {
        state.anchor = static_cast<uint8>(covering);
        settleByUnits(index, true);
    }
    return covering >= 0;
}

void LabelPlacement::fileKeptMarker(uint32 index) {
    if (!mKeptMarkers)
        mKeptGrid.reset(mGrid.getWidth(), mGrid.getHeight());
    mKeptMarkers = true;
    mKeptGrid.insert(mApartPictures[index], static_cast<int>(index));
}

} // namespace Orv
