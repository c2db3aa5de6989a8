// The label pass's placement at text anchors (decluttering on): a candidate whose text meets a
// placed rectangle tries the other places its object lists before it is hidden.
#include "render/LabelPlacement.h"

#include "render/LabelPass.h"
#include "render/LabelViewRecord.h"

#include "Orv/Exception.h"
#include "engine/core/Assert.h"

#include "OrvLabel/OrvLabelSet.h"
#include "render/DistanceRules.h"
#include "render/ExtentRect.h"
#include "render/ObjectRenderState.h"
#include "render/OriginFactors.h"
#include "render/TextAnchors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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
    return grown(rect, mEntryFixed + mEntryPerDepth * viewDepth);
}

ScreenRect LabelPlacement::enteringRect(uint32 index) const {
    // The entry in mAnchored holds the margin, and it is read next for the other places.
    const Candidate& placing = mCandidates[index];
    return placing.anchored != kNotAnchored
               ? grown(placing.rect, mAnchored[placing.anchored].margin)
               : enteringRect(placing.rect, mSelected[index].viewDepth);
}

ScreenRect LabelPlacement::heldRect(uint32 index) const {
    const Candidate& placing = mCandidates[index];
    const float padding = placing.anchored != kNotAnchored ? mAnchored[placing.anchored].padding
                                                           : paddingAt(mSelected[index].viewDepth);
    return grown(placing.rect, -padding);
}

inline bool LabelPlacement::boxAtPlace(const AnchoredCandidate& entry, uint32 place,
                                       QuadGeometry::AxisBox& box) {
    // Pictures apart: the text alone, from a box that covers nothing.
    constexpr float inf = std::numeric_limits<float>::infinity();
    box = entry.apart ? QuadGeometry::AxisBox{inf, -inf, -inf, inf}
                      : QuadGeometry::AxisBox{entry.left, entry.right, entry.top, entry.bottom};
    if (!entry.hasText)
        return true;
    const LabelAnchor& anchor = entry.anchors[std::min(place, entry.count - 1)];
    const OriginFactors* factors = originFactors(anchor.origin);
    if (!factors)
        return false;
    // As axisBox: the widest and the tallest text give the joined box's edges.
    box.left = std::min(box.left, entry.textWidth * factors->left + anchor.offset.x);
    box.right = std::max(box.right, entry.textWidth * factors->right + anchor.offset.x);
    box.top = std::max(box.top, entry.textHeight * factors->top + anchor.offset.y);
    box.bottom = std::min(box.bottom, entry.textHeight * factors->bottom + anchor.offset.y);
    return true;
}

bool LabelPlacement::rectAtPlace(const AnchoredCandidate& entry, uint32 place,
                                 ScreenRect& rect) const {
    QuadGeometry::AxisBox box;
    if (!boxAtPlace(entry, place, box))
        return false;
    rect = QuadGeometry::rectAbout(mPass.distance, entry.at, entry.depth, box.left, box.right,
                                   box.top, box.bottom);
    return isFinite(rect);
}

bool LabelPlacement::screenRectAtPlace(const AnchoredCandidate& entry, uint32 place,
                                       ScreenRect& rect) const {
    const LabelAnchor& anchor = entry.anchors[std::min(place, entry.count - 1)];
    const OriginFactors* factors = originFactors(anchor.origin);
    if (!factors)
        return false;
    // As buildScreenQuad: the text's corner, its offset, then whole pixels.
    float left = entry.at.eyeX + entry.textWidth * factors->left;
    float top = entry.at.eyeY - entry.textHeight * factors->top;
    left += anchor.offset.x * entry.offsetScale;
    top -= anchor.offset.y * entry.offsetScale;
    rect.left = snapToPixel(left);
    rect.top = snapToPixel(top);
    rect.right = rect.left + snapToPixel(entry.textWidth * (factors->right - factors->left));
    rect.bottom = rect.top + snapToPixel(entry.textHeight * (factors->top - factors->bottom));
    if (!entry.apart)
        rect.extend(entry.others);
    return isFinite(rect);
}

void LabelPlacement::takePlaces(const LabelObject& object, const ObjectRenderState& state,
                                float viewDepth, AnchoredCandidate& entry) const {
    const std::vector<LabelAnchor>& anchors = TextAnchors::of(object);
    entry.count = static_cast<uint32>(anchors.size());
    entry.anchors = anchors.data();
    entry.tried = state.anchor;
    std::copy(std::begin(state.anchorLeads), std::end(state.anchorLeads), entry.leads);
    entry.padding = paddingAt(viewDepth);
    entry.margin = mEntryFixed + mEntryPerDepth * viewDepth;
}

bool LabelPlacement::settleAnchoredOnScreen(uint32 index) {
    const SelectedObject& selected = mSelected[index];
    LabelObject& object = *selected.object;
    const QuadGeometry::ScreenView& sv = mPass.screen;
    if (!mPlacementViewport || !sv.valid || object.mParentSet->mEnableComDir)
        return false;
    AnchoredCandidate entry{};
    entry.screen = true;
    entry.others = ScreenRect::nowhere();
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
        entry.others.extend(rect);
    }
    if (!text)
        return false;
    const ObjectRenderState& state = renderState(object);
    const Vector3& p = state.derivedPosition;
    const float w = sv.toW.dotProduct(p) + sv.toW0;
    if (!(w > 0))
        return false;
    entry.at.eyeX = (sv.toX.dotProduct(p) + sv.toX0) / w + sv.centreX;
    entry.at.eyeY = sv.centreY - (sv.toY.dotProduct(p) + sv.toY0) / w;
    if (!(std::fabs(entry.at.eyeX) < QuadGeometry::kMaxAnchorPixels &&
          std::fabs(entry.at.eyeY) < QuadGeometry::kMaxAnchorPixels))
        return false;
    const float grow = DistanceRules::scaleOf(object, state);
    float scaleX = text->mScale.x * 1.0f * grow, scaleY = text->mScale.y * 1.0f * grow;
    if (object.mStandOut) {
        scaleX *= 1.2f;
        scaleY *= 1.2f;
    }
    entry.textWidth = static_cast<float>(renderState(*text).width) * scaleX;
    entry.textHeight = static_cast<float>(renderState(*text).height) * scaleY;
    entry.offsetScale = mPass.pixelRatio * grow;
    takePlaces(object, state, selected.viewDepth, entry);
    ScreenRect rect;
    if (!screenRectAtPlace(entry, state.anchor, rect))
        return false;
#ifndef NDEBUG
    ScreenRect byUnits;
    bool unsized;
    const bool seen = objectRect(object, false, byUnits, unsized);
    ORV_ASSERT(seen && !unsized && std::memcmp(&byUnits, &rect, sizeof rect) == 0,
               "an object's rectangle at a text anchor is that of its units");
#endif
    Candidate& placing = mCandidates[index];
    if (mPicturesApart && entry.others.left <= entry.others.right) {
        entry.apart = placing.apart = true;
        mApartPictures[index] = entry.others;
        screenRectAtPlace(entry, state.anchor, rect);
    }
    settleRect(true, rect, entry.padding, placing);
    placing.anchored = static_cast<uint32>(mAnchored.size());
    mAnchored.push_back(entry);
    return true;
}

bool LabelPlacement::settleAnchored(LabelObject& object, ObjectRenderState& state, float viewDepth,
                                    uint32 index) {
    PlacementExtent& extent = state.extent;
    if (extentStale(extent, object))
        QuadGeometry::takeExtent(object, extent);
    Candidate& placing = mCandidates[index];
    if (extent.kind == PlacementExtent::EMPTY) {
        placing.rect = ScreenRect::nowhere();
        placing.kind = PLACE_EMPTY;
        return true;
    }
    if (extent.kind != PlacementExtent::BOX || !extent.anchored)
        return false;
    AnchoredCandidate entry{};
    entry.at = QuadGeometry::viewOfAnchor(mPass.distance, state.derivedPosition);
    entry.depth =
        (extent.growsWithDepth ? viewDepth : 1.0f) * DistanceRules::scaleOf(object, state);
    entry.left = extent.left;
    entry.right = extent.right;
    entry.bottom = extent.bottom;
    entry.top = extent.top;
    entry.textWidth = extent.textWidth;
    entry.textHeight = extent.textHeight;
    entry.hasText = extent.hasText;
    takePlaces(object, state, viewDepth, entry);
    ScreenRect rect;
    if (!rectAtPlace(entry, state.anchor, rect))
        return false;
#ifndef NDEBUG
    ScreenRect byUnits;
    bool unsized;
    const bool seen = objectRect(object, false, byUnits, unsized);
    ORV_ASSERT(seen && !unsized && std::memcmp(&byUnits, &rect, sizeof rect) == 0,
               "an object's placement extent at a text anchor is that of its units");
#endif
    if (mPicturesApart && placing.anchors > 1 && entry.hasText && entry.left <= entry.right) {
        entry.apart = placing.apart = true;
        mApartPictures[index] =
            QuadGeometry::rectAbout(mPass.distance, entry.at, entry.depth, entry.left, entry.right,
                                    entry.top, entry.bottom);
        rectAtPlace(entry, state.anchor, rect);
    }
    settleRect(true, rect, entry.padding, placing);
    if (placing.anchors > 1) {
        placing.anchored = static_cast<uint32>(mAnchored.size());
        mAnchored.push_back(entry);
    }
    return true;
}

bool LabelPlacement::placeAnchored(uint32 index) {
    Candidate& placing = mCandidates[index];
    AnchoredCandidate& entry = mAnchored[placing.anchored];
    // In distance mode rectAbout in fewer steps: the same rectangle to within rounding, which no
    // placement can tell from it (the place tried first is settled exactly, for the debug
    // builds' check).
    const QuadGeometry::DistanceView& dv = mPass.distance;
    const float perX = entry.depth * entry.at.perX, perY = entry.depth * entry.at.perY;
    const float baseX = dv.centreX + entry.at.eyeX * entry.at.perX;
    const float baseY = dv.centreY - entry.at.eyeY * entry.at.perY;
    auto distanceRect = [&](uint32 place, ScreenRect& rect) {
        QuadGeometry::AxisBox box;
        if (!boxAtPlace(entry, place, box))
            return false;
        // The axes are the camera's: right grows x, up shrinks y.
        rect = {baseX + box.left * perX, baseY - box.top * perY, baseX + box.right * perX,
                baseY - box.bottom * perY};
        return true;
    };
    const ScreenRect first = placing.rect;
    bool leadsMoved = false;
    const int found = TextAnchors::firstFitting(placing.anchors, entry.tried, [&](uint32 place) {
        ScreenRect rect;
        if (place == entry.tried ||
            !(entry.screen ? screenRectAtPlace(entry, place, rect) : distanceRect(place, rect)))
            return false;
        const ScreenRect padded = grown(rect, entry.padding);
        // Not finite: as settleRect, the place is unknown and cannot be kept clear.
        if (!isFinite(padded))
            return false;
        // Each place starts its test at what hid it last.
        uint32& lead = entry.leads[place % 4];
        const uint32 was = lead;
        const bool meets =
            mGrid.meets(placing.wasPlaced ? padded : grown(padded, entry.margin), lead) ||
            (mFadingRooms && !placing.wasPlaced && meetsFadingRoom(padded));
        leadsMoved |= lead != was;
        if (meets)
            return false;
        placing.rect = padded;
        return true;
    });
    // The object is read only when something changed.
    if (leadsMoved || found >= 0) {
        ObjectRenderState& state = renderState(*mSelected[index].object);
        std::copy(std::begin(entry.leads), std::end(entry.leads), state.anchorLeads);
        if (found >= 0)
            state.anchor = static_cast<uint8>(found);
#ifndef NDEBUG
        ScreenRect atPlace, byUnits;
        bool unsized;
        AnchoredCandidate whole = entry;
        whole.apart = false;
        ORV_ASSERT(found < 0 || !entry.screen ||
                       (screenRectAtPlace(whole, uint32(found), atPlace) &&
                        objectRect(*mSelected[index].object, false, byUnits, unsized) &&
                        std::memcmp(&byUnits, &atPlace, sizeof atPlace) == 0),
                   "an object's rectangle at a text anchor is that of its units");
#endif
    }
    if (found < 0)
        placing.rect = first;
    return found >= 0;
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
    const Candidate& placing = mCandidates[index];
    const ScreenRect tested = mHoldPlaces ? heldRect(index) : placing.rect;
    return mGrid.meetsTagged(tested, kNewcomerBit, kNewcomerBit);
}

bool LabelPlacement::placeAtOtherAnchor(uint32 index) {
    Candidate& placing = mCandidates[index];
    // Pictures apart stay at the anchor: met, no place of the text helps.
    if (placing.anchors < 2 || (placing.apart && picturesMeet(index)))
        return false;
    if (mSteadyPlaces && placing.wasPlaced && !metByNewcomer(index))
        return false;
    if (placing.anchored != kNotAnchored && placing.kind == PLACE_RECT)
        return placeAnchored(index);
    ObjectRenderState& state = renderState(*mSelected[index].object);
    const Candidate before = placing;
    const uint8 tried = state.anchor;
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
        return !mGrid.meets(tested, lead) &&
               !(mFadingRooms && !placing.wasPlaced && meetsFadingRoom(placing.rect));
    });
    if (found >= 0)
        return true;
    state.anchor = tried;
    placing = before;
    return false;
}

} // namespace Orv
