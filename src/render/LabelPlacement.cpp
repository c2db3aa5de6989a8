// The label pass's placement stage (decluttering on): after the selection, objects are placed by
// priority on the PlacementGrid and those meeting one placed before are hidden. Each object's
// rectangle comes from its placement extent where one serves, all of them in one batch.
#include "render/LabelPlacement.h"

#include "render/LabelPass.h"
#include "render/LabelViewRecord.h"

#include "Orv/Exception.h"
#include "engine/core/Assert.h"

#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "render/DistanceRules.h"
#include "render/ExtentRect.h"
#include "render/ObjectRenderState.h"
#include "render/TextAnchors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace Orv {

namespace {

constexpr uint64_t kPriorityBits = 0xFFFFFFFF00000000u; ///< of a placement key
constexpr uint64_t kNotKeptBit = 0x80000000u;           ///< of a placement key
constexpr std::size_t kIntakeAhead = 8;                 ///< objects prefetched ahead

/// Sorts as the candidates are placed: higher priority first, then the objects to keep first,
/// then nearer first. Depths are never negative, so the bits of the float sort as the float does
/// and its sign bit is free for the flag.
uint64_t placementKey(int priority, bool keptFirst, float viewDepth) {
    uint32 depthBits;
    std::memcpy(&depthBits, &viewDepth, sizeof depthBits);
    const uint32 priorityBits = ~(static_cast<uint32>(priority) ^ 0x80000000u);
    return (uint64_t(priorityBits) << 32) | (keptFirst ? 0u : kNotKeptBit) | depthBits;
}

/// Covers nothing: where no unit has a quad.
constexpr ScreenRect kNowhere = ScreenRect::nowhere();

/// Sorts by key, equal keys in the order given: a radix sort, eleven bits a round, of the rounds
/// whose digits differ among the keys (`differing`: the bits in which any two keys differ).
/// `scratch` and `counts` are working storage.
template <typename Item>
void sortByKey(std::vector<Item>& items, uint64_t differing, std::vector<Item>& scratch,
               std::vector<uint32>& counts) {
    constexpr int kBits = 11, kRounds = (64 + kBits - 1) / kBits;
    constexpr uint32 kDigits = 1u << kBits;
    int rounds[kRounds], used = 0;
    for (int round = 0; round < kRounds; ++round)
        if ((differing >> (round * kBits)) & (kDigits - 1))
            rounds[used++] = round;
    counts.assign(std::size_t(used) * kDigits, 0);
    for (const Item& item : items)
        for (int r = 0; r < used; ++r)
            ++counts[r * kDigits + ((item.key >> (rounds[r] * kBits)) & (kDigits - 1))];
    scratch.resize(items.size());
    for (int r = 0; r < used; ++r) {
        uint32* count = &counts[std::size_t(r) * kDigits];
        const int shift = rounds[r] * kBits;
        uint32 start = 0;
        for (uint32 digit = 0; digit < kDigits; ++digit)
            start += std::exchange(count[digit], start);
        for (const Item& item : items)
            scratch[count[(item.key >> shift) & (kDigits - 1)]++] = item;
        items.swap(scratch);
    }
}

} // namespace

bool LabelPlacement::objectRect(LabelObject& object, bool measure, ScreenRect& box, bool& unsized,
                                ScreenRect* pictures) {
    box = kNowhere;
    if (pictures)
        *pictures = kNowhere;
    unsized = false;
    for (auto& unitEntry : object.mLabelUnits) {
        LabelUnit* unit = unitEntry.second;
        if (!unit->mVisible)
            continue;
        if (unit->mUnitType == LabelUnit::UT_TEXT && !renderState(*unit).sizeKnown) {
            unsized = !measure;
            if (!measure)
                continue;
            measureTextUnit(unit);
        }
        // A unit without a quad this pass is not drawn either: its rectangle covers nothing.
        ScreenRect rect;
        if (!unitRect(object, *unit, rect))
            return false;
        (pictures && unit->mUnitType != LabelUnit::UT_TEXT ? *pictures : box).extend(rect);
    }
    return true;
}

void LabelPlacement::settleRect(bool seen, const ScreenRect& box, float padding,
                                Candidate& placing) {
    // Where a corner lies behind the camera the rectangle is unknown: the object cannot be kept
    // clear of others, so it is hidden. An object that shows nothing takes no room.
    placing.rect = kNowhere;
    placing.kind = PLACE_UNKNOWN;
    if (!seen)
        return;
    if (box.left == kNowhere.left) {
        placing.kind = PLACE_EMPTY;
        return;
    }
    placing.rect = {box.left - padding, box.top - padding, box.right + padding,
                    box.bottom + padding};
    if (isFinite(placing.rect))
        placing.kind = PLACE_RECT;
}

void LabelPlacement::setKeptPriorityMargin(int margin) {
    if (margin < 0)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "Kept priority margin " + std::to_string(margin) + " must not be negative",
                   "LabelManager::setKeptPriorityMargin");
    mKeptPriorityMargin = margin;
}

inline int LabelPlacement::placingPriority(int priority, bool wasPlaced) const {
    if (!wasPlaced)
        return priority;
    // Added in 64 bits, so that it saturates instead of wrapping.
    return static_cast<int>(std::min<int64_t>(int64_t(priority) + mKeptPriorityMargin,
                                              std::numeric_limits<int>::max()));
}

float LabelPlacement::paddingAt(float viewDepth) const {
    // A camera of a tiny field of view or orthographic window makes any padding span the view
    // (or, at no padding, a NaN).
    const float padding = mPaddingFixed + mPaddingPerDepth * viewDepth;
    return padding > 0 ? std::min(padding, kMaxDeclutterPadding) : 0.0f;
}

// Inlined into takeCandidates by force: the call alone costs a sixth of the intake.
__attribute__((always_inline)) inline bool LabelPlacement::settleAnchored(LabelObject& object,
                                                                          ObjectRenderState& state,
                                                                          float viewDepth,
                                                                          uint32 index) {
    PlacementExtent& extent = state.extent;
    if (extentStale(extent, object))
        QuadGeometry::takeExtent(object, extent);
    Candidate& placing = mCandidates[index];
    if (extent.kind == PlacementExtent::EMPTY) {
        placing.rect = kNowhere;
        placing.kind = PLACE_EMPTY;
        return true;
    }
    if (extent.kind != PlacementExtent::BOX || !extent.anchored)
        return false;
    const QuadGeometry::DistanceView& dv = mPass.distance;
    const QuadGeometry::AnchorView at = QuadGeometry::viewOfAnchor(dv, state.derivedPosition);
    const float depth =
        (extent.growsWithDepth ? viewDepth : 1.0f) * DistanceRules::scaleOf(object, state);
    AnchoredCandidate entry;
    entry.textWidth = extent.textWidth;
    entry.textHeight = extent.textHeight;
    entry.others = {extent.left, extent.right, extent.top, extent.bottom};
    entry.hasText = extent.hasText;
    entry.apart = false;
    entry.screen = false;
    entry.takePlaces(state);
    const std::vector<LabelAnchor>& anchors = TextAnchors::of(object);
    const LabelAnchor& tried = entry.triedAnchor(anchors);
    // The place tried first exactly as the units' rectangle; the others as placeAnchored has it.
    QuadGeometry::AxisBox box;
    if (!entry.boxAt(tried, box))
        return false;
    ScreenRect rect =
        QuadGeometry::rectAbout(dv, at, depth, box.left, box.right, box.top, box.bottom);
    if (!isFinite(rect))
        return false;
    assertUnitsRect(object, rect,
                    "an object's placement extent at a text anchor is that of its units");
    if (mPicturesApart && placing.anchors > 1 && entry.hasText && extent.left <= extent.right) {
        entry.apart = placing.apart = true;
        mApartPictures[index] = QuadGeometry::rectAbout(dv, at, depth, extent.left, extent.right,
                                                        extent.top, extent.bottom);
        entry.boxAt(tried, box);
        rect = QuadGeometry::rectAbout(dv, at, depth, box.left, box.right, box.top, box.bottom);
    }
    // As settleRect for a rectangle seen.
    const float padding = paddingAt(viewDepth);
    if (rect.left == kNowhere.left) {
        placing.rect = kNowhere;
        placing.kind = PLACE_EMPTY;
    } else {
        placing.rect = {rect.left - padding, rect.top - padding, rect.right + padding,
                        rect.bottom + padding};
        placing.kind = isFinite(placing.rect) ? PLACE_RECT : PLACE_UNKNOWN;
    }
    if (placing.anchors > 1) {
        entry.x = dv.centreX + at.eyeX * at.perX;
        entry.y = dv.centreY - at.eyeY * at.perY;
        entry.perX = depth * at.perX;
        entry.perY = depth * at.perY;
        entry.padding = padding;
        entry.margin = entryMarginAt(viewDepth);
        entry.places = mAnchorTable.take(anchors);
        placing.anchored = static_cast<uint32>(mAnchored.size());
        mAnchored.push_back(entry);
    }
    return true;
}

void LabelPlacement::beginPlacement() {
    const bool viewport = mRecord.view.hasViewport;
    const float height = viewport ? mRecord.view.height : 0.0f;
    mGrid.reset(viewport ? mRecord.view.width : 0.0f, height);
    mFadingRooms = false;
    mKeptMarkers = false;
    mPlacementViewport = viewport;
    if (mPass.sizeMode == LSM_SCREEN_PIXELS)
        mPass.takeScreenView(mRecord.view);
    else
        mPass.takeDistanceView(mRecord.view);

    // Viewport pixels a label pixel spans: fixed in screen pixels and through a perspective
    // camera; through an orthographic one it grows with the object's view depth.
    const float padding = mDeclutterPadding;
    mPaddingFixed = mPaddingPerDepth = 0;
    mCandidates.clear();
    mPlacementOrder.clear();
    mShownBefore.clear();
    mAnchored.clear();
    mAnchorTable.clear();
    mDifferingKeyBits = 0;
    if (mPass.sizeMode == LSM_SCREEN_PIXELS)
        mPaddingFixed = padding * mPass.pixelRatio;
    else if (mRecord.view.orthographic)
        mPaddingPerDepth = padding * height / (2 * mRecord.view.halfY);
    else
        mPaddingFixed = padding * mPass.depthScale * 0.5f * height / mRecord.view.halfY;
    takeEntryMargin(height);
}

void LabelPlacement::takeCandidates() {
    // The pass's constants as locals, so that they stay at hand across the stores below.
    const QuadGeometry::DistanceView view = mPass.distance;
    const bool keepPlaced = mKeepPlaced;
    const bool fading = mFades.on();
    const bool keptMarkers = mSteadyPlaces && mPicturesApart;
    const uint64_t lastPass = mPass.count;
    // In distance mode without a common direction the placement needs no unit's quad.
    const bool byExtent = mPass.sizeMode == LSM_DISTANCE && view.valid && mPlacementViewport;
    const std::size_t first = mCandidates.size(), count = mSelected.size();
    mCandidates.resize(count);
    mPlacementOrder.resize(count);
    if (mPicturesApart)
        mApartPictures.resize(count);
    Candidate* const candidates = mCandidates.data();
    PlacementTurn* const turns = mPlacementOrder.data();
    uint64_t differing = mDifferingKeyBits;
    for (std::size_t i = first; i < count; ++i) {
        // Objects lie apart in memory: fetch one a few steps ahead while this one is taken.
        if (i + kIntakeAhead < count) {
            const LabelObject& ahead = *mSelected[i + kIntakeAhead].object;
            __builtin_prefetch(&ahead.mStandOut);
            __builtin_prefetch(&renderState(ahead).extent);
        }
        if (!byExtent)
            prefetchUnits(i);
        const SelectedObject& selected = mSelected[i];
        LabelObject& object = *selected.object;
        ObjectRenderState& state = renderState(object);
        // A standing-out object is the one the host points at: it goes first, like a kept one.
        const bool wasPlaced = state.placedPass != 0 && state.placedPass == lastPass;
        const bool kept = object.mStandOut || (keepPlaced && wasPlaced);
        const uint64_t key =
            placementKey(placingPriority(object.mPriority, wasPlaced), kept, selected.viewDepth);
        turns[i] = {key, static_cast<uint32>(i)};
        differing |= key ^ turns[0].key;

        const LabelSet& set = *object.mParentSet;
        Candidate& placing = candidates[i];
        placing.allowOverlap = set.mAllowOverlap;
        placing.ignorePlacement = set.mIgnorePlacement;
        placing.lead = state.placementLead;
        // Text anchors: the rectangle at the place tried first (TextAnchors::firstTried).
        const uint8 anchors = state.ownAnchors ? state.ownAnchors : renderState(set).anchors;
        placing.anchors = anchors;
        placing.wasPlaced = wasPlaced;
        placing.fadingOut = false;
        placing.apart = false;
        if (fading && state.fadePass != 0 && state.fadePass == lastPass && state.fade > 0) {
            placing.fadingOut = !placing.wasPlaced;
            mShownBefore.push_back(static_cast<uint32>(i));
        }
        // One fading out stays where it was drawn.
        state.anchor =
            placing.fadingOut ? state.anchorUsed : TextAnchors::firstTried(state, lastPass);
        placing.anchored = kNotAnchored;
        const bool settled =
            byExtent && !set.mEnableComDir &&
            (anchors > 0 ? settleAnchored(object, state, selected.viewDepth, uint32(i))
                         : settleByExtent(view, object, state, selected.viewDepth, placing));
        if (!settled && !(anchors > 1 && mPass.sizeMode == LSM_SCREEN_PIXELS &&
                          settleAnchoredOnScreen(static_cast<uint32>(i))))
            settleByUnits(static_cast<uint32>(i), false);
        if (keptMarkers && wasPlaced && placing.apart && placing.kind == PLACE_RECT &&
            !placing.ignorePlacement)
            fileKeptMarker(static_cast<uint32>(i));
    }
    mDifferingKeyBits = differing;
}

void LabelPlacement::settleByUnits(uint32 index, bool measure) {
    LabelObject& object = *mSelected[index].object;
    Candidate& placing = mCandidates[index];
    ScreenRect box, pictures;
    bool unsized = false;
    const bool apart = mPicturesApart && placing.anchors > 1;
    const bool seen = mPlacementViewport &&
                      objectRect(object, measure, box, unsized, apart ? &pictures : nullptr);
    // Apart only beside text: without any, the pictures are the object's one rectangle.
    placing.apart = apart && pictures.left <= pictures.right && (box.left <= box.right || unsized);
    if (placing.apart)
        mApartPictures[index] = pictures;
    else if (apart)
        box.extend(pictures);
    settleRect(seen, box, paddingAt(renderState(object).viewDepth), placing);
    // Text not measured yet is measured only if the rest of the object finds room.
    if (unsized && placing.kind != PLACE_UNKNOWN) {
        if (placing.kind == PLACE_EMPTY)
            placing.rect = kNowhere;
        placing.kind = PLACE_UNSIZED;
    }
}

inline bool LabelPlacement::settleByExtent(const QuadGeometry::DistanceView& view,
                                           LabelObject& object, ObjectRenderState& state,
                                           float viewDepth, Candidate& placing) {
    PlacementExtent& extent = state.extent;
    if (extentStale(extent, object))
        QuadGeometry::takeExtent(object, extent);
    if (extent.kind == PlacementExtent::EMPTY) {
        placing.rect = kNowhere;
        placing.kind = PLACE_EMPTY;
        return true;
    }
    if (extent.kind != PlacementExtent::BOX)
        return false;
    if (extent.anchored)
        return false;
    const ScreenRect box = QuadGeometry::extentRect(
        view, state.derivedPosition,
        (extent.growsWithDepth ? viewDepth : 1.0f) * DistanceRules::scaleOf(object, state), extent);
    // Behind the camera or extreme values: the units themselves settle it, as always.
    if (!isFinite(box))
        return false;
    assertUnitsRect(object, box, "an object's placement extent is that of its units");
    settleRect(true, box, paddingAt(viewDepth), placing);
    return true;
}

void LabelPlacement::prefetchUnits(std::size_t i) const {
    constexpr std::size_t kNodeAhead = 8, kUnitAhead = 4; // objects
    if (i + kNodeAhead < mSelected.size()) {
        const LabelObject::LabelUnitMap& units = mSelected[i + kNodeAhead].object->mLabelUnits;
        if (!units.empty())
            __builtin_prefetch(&*units.begin());
    }
    if (i + kUnitAhead < mSelected.size()) {
        const LabelObject::LabelUnitMap& units = mSelected[i + kUnitAhead].object->mLabelUnits;
        if (!units.empty()) {
            const LabelUnit* unit = units.begin()->second;
            // The fields the rectangle is made of lie on these lines.
            __builtin_prefetch(&unit->mFixedScreenSize);
            __builtin_prefetch(&unit->mVisible);
            __builtin_prefetch(&unit->mUnitType);
            __builtin_prefetch(&renderState(*unit).sizeKnown);
        }
    }
}

ScreenRect LabelPlacement::testedRect(uint32 index) const {
    const Candidate& placing = mCandidates[index];
    if (placing.anchors > 1 && !placing.wasPlaced)
        return enteringRect(index);
    return mHoldPlaces && placing.anchors > 1 ? heldRect(index) : placing.rect;
}

#ifndef NDEBUG
void LabelPlacement::assertUnitsRect(LabelObject& object, const ScreenRect& rect,
                                     const char* what) {
    ScreenRect byUnits;
    bool unsized;
    const bool seen = objectRect(object, false, byUnits, unsized);
    ORV_ASSERT(seen && !unsized && std::memcmp(&byUnits, &rect, sizeof rect) == 0, what);
}
#endif

inline bool LabelPlacement::meetsPlaced(uint32 index) {
    Candidate& placing = mCandidates[index];
    if (placing.apart && picturesMeet(index))
        return true;
    const uint32 lead = placing.lead;
    const bool met = mGrid.meets(testedRect(index), placing.lead);
    if (!met)
        return mFadingRooms && !placing.wasPlaced && meetsFadingRoom(placing.rect);
    if (placing.lead != lead)
        renderState(*mSelected[index].object).placementLead = placing.lead;
    return true;
}

void LabelPlacement::placeTurn(uint32 index) {
    Candidate& placing = mCandidates[index];
    if (placing.fadingOut)
        return;
    if (placing.kind == PLACE_UNSIZED) {
        // With text anchors the measured part may move too: it is measured first.
        const bool partial = placing.rect.left != kNowhere.left && placing.anchors < 2;
        if (partial && !placing.allowOverlap && meetsPlaced(index))
            return;
        settleByUnits(index, true);
    }
    if (placing.kind == PLACE_UNKNOWN)
        return;
    if (placing.kind == PLACE_RECT) {
        if (!placing.allowOverlap && meetsPlaced(index) && !placeAtOtherAnchor(index)) {
            // Placed in the last pass: with fading on it fades out from here, holding its room.
            const ObjectRenderState& state = renderState(*mSelected[index].object);
            if (mFades.on() && state.placedPass != 0 && state.placedPass == mPass.count)
                startFadingOut(index, true);
            return;
        }
        // A newcomer free where it was settled still leaves a drawn label's marker uncovered if
        // it can.
        if (!placing.allowOverlap && !placing.wasPlaced && placing.anchors > 1 &&
            coversKeptMarker(placing.rect, index))
            placeAtOtherAnchor(index, true);
        if (!placing.ignorePlacement)
            fileRects(index, mGrid);
    }
    const SelectedObject& selected = mSelected[index];
    ObjectRenderState& placedState = renderState(*selected.object);
    placedState.placedPass = mPass.count + 1;
    placedState.anchorUsed = placedState.anchor;
    mPlacedNow[index] = true;
    mPlaced.push_back(selected);
}

bool LabelPlacement::placeTurns(std::vector<PlacementTurn>& turns) {
    // Equal keys keep the order met: the turns come in that order, and the radix sort keeps it.
    constexpr std::size_t kFewTurns = 1024;
    if (turns.size() <= kFewTurns) {
        std::sort(turns.begin(), turns.end(), [](const PlacementTurn& a, const PlacementTurn& b) {
            return a.key < b.key || (a.key == b.key && a.index < b.index);
        });
    } else {
        uint64_t differing = 0;
        for (const PlacementTurn& turn : turns)
            differing |= turn.key ^ turns.front().key;
        sortByKey(turns, differing, mSortScratch, mSortCounts);
    }
    for (const PlacementTurn& turn : turns) {
        if (mPlaced.size() >= mPass.maxRenderNum)
            return false;
        placeTurn(turn.index);
    }
    return mPlaced.size() < mPass.maxRenderNum;
}

inline void LabelPlacement::prefetchTurns(const PlacementTurn* turn,
                                          const PlacementTurn* last) const {
    // The turns meet the candidates far from the order they lie in memory: each candidate is
    // asked for a few turns ahead, its entry in mAnchored when its candidate is at hand.
    constexpr std::ptrdiff_t kCandidateAhead = 16, kAnchoredAhead = 8; // turns
    if (last - turn > kCandidateAhead)
        __builtin_prefetch(&mCandidates[turn[kCandidateAhead].index]);
    if (last - turn > kAnchoredAhead) {
        const uint32 anchored = mCandidates[turn[kAnchoredAhead].index].anchored;
        if (anchored != kNotAnchored)
            __builtin_prefetch(&mAnchored[anchored]);
    }
}

bool LabelPlacement::placeLevel(const PlacementTurn* first, const PlacementTurn* last) {
    // Within one priority the objects to keep go first. Every other one then meets what is
    // placed so far, or it may find room: only those are put in order and placed. One that
    // meets a placed rectangle now would meet it at any later turn, so it is hidden either way.
    mKeptTurns.clear();
    mOpenTurns.clear();
    for (const PlacementTurn* turn = first; turn != last; ++turn)
        if (!(turn->key & kNotKeptBit))
            mKeptTurns.push_back(*turn);
    if (!placeTurns(mKeptTurns))
        return false;
    for (const PlacementTurn* turn = first; turn != last; ++turn) {
        prefetchTurns(turn, last);
        if (!(turn->key & kNotKeptBit))
            continue;
        const Candidate& placing = mCandidates[turn->index];
        // With text anchors, one that meets a placed rectangle may find room at another.
        const bool blocked = placing.kind == PLACE_UNKNOWN || placing.fadingOut ||
                             (!placing.allowOverlap && placing.rect.left != kNowhere.left &&
                              (placing.kind == PLACE_RECT || placing.kind == PLACE_UNSIZED) &&
                              meetsPlaced(turn->index) &&
                              !(placing.anchors > 1 && (placing.kind == PLACE_UNSIZED ||
                                                        placeAtOtherAnchor(turn->index))));
        if (!blocked)
            mOpenTurns.push_back(*turn);
    }
    return placeTurns(mOpenTurns);
}

void LabelPlacement::placeVisible() {
    // Priorities first: the turns go into runs of one priority, higher first (no round at all
    // when every candidate has the same), and each run is placed in turn.
    sortByKey(mPlacementOrder, mDifferingKeyBits & kPriorityBits, mSortScratch, mSortCounts);
    mPlaced.clear();
    mPlacedNow.assign(mSelected.size(), false);
    beginFades();
    const PlacementTurn* turns = mPlacementOrder.data();
    for (std::size_t begin = 0, end; begin < mPlacementOrder.size(); begin = end) {
        const uint64_t priority = turns[begin].key & kPriorityBits;
        for (end = begin + 1;
             end < mPlacementOrder.size() && (turns[end].key & kPriorityBits) == priority; ++end) {
        }
        if (!placeLevel(turns + begin, turns + end))
            break;
    }
    endFades();

    // The placed objects are drawn farthest first and picked nearest first, as without
    // decluttering; the hidden ones follow in no order.
    std::sort(mPlaced.begin(), mPlaced.end(), [](const SelectedObject& a, const SelectedObject& b) {
        return SelectedObject::nearerFirst(a, b);
    });
    mRecord.renderList.setDrawnCount(static_cast<uint32>(mPlaced.size()));
    mFadingCount = static_cast<uint32>(mFading.size());
    mRecord.renderList.beginListing(mSelected.size());
    for (const SelectedObject& placed : mPlaced)
        mRecord.renderList.append(placed.object, placed.order);
    for (const SelectedObject& fading : mFading)
        mRecord.renderList.append(fading.object, fading.order);
    for (const SelectedObject& selected : mSelected)
        if (!mPlacedNow[selected.order] && !mFadingNow[selected.order])
            mRecord.renderList.append(selected.object, selected.order);
    ORV_ASSERT(mRecord.renderList.objects().size() == mSelected.size(),
               "every candidate is listed once");
}

} // namespace Orv
