// The label pass's placement stage (decluttering on): the selected objects by priority, each
// hidden where its padded screen rectangle meets one placed before it; their text at other text
// anchors where the first place is taken; fades. Its methods lie in LabelPlacement.cpp,
// LabelAnchorPlacement.cpp, LabelFading.cpp and LabelViewEdge.cpp.
#pragma once
#include "render/AnchoredCandidate.h"
#include "render/FadeTracker.h"
#include "render/PlacementGrid.h"
#include "render/QuadGeometry.h"
#include "render/SelectedObject.h"
#include "render/TextAnchorTable.h"
#include "render/UnitQuad.h"

#include <algorithm>
#include <vector>

namespace Orv {

class LabelObject;
class LabelUnit;
struct LabelAnchor;
struct LabelPass;
struct LabelViewRecord;
struct ObjectRenderState;

/// Owns its grids, candidates, turns, anchored entries and their table of text anchor lists,
/// padding, entry margins and fade tracker; each object's placement extent lies in its render
/// state. Owned by the renderer; its storage is reused from pass to pass, so that a steady pass
/// allocates nothing.
class LabelPlacement {
public:
    /// Every reference is the renderer's and outlives the placement; `selected` is the
    /// selection's list, which the placement reads from beginPlacement to placeVisible.
    LabelPlacement(LabelPass& pass, LabelViewRecord& record,
                   const std::vector<SelectedObject>& selected)
        : mPass(pass), mRecord(record), mSelected(selected) {}
    LabelPlacement(const LabelPlacement&) = delete;
    LabelPlacement& operator=(const LabelPlacement&) = delete;

    /// Starts a placement for the record's view: its grid, padding and entry margin.
    void beginPlacement();
    /// Makes the objects selected since the last call candidates: their placement turns and
    /// rectangles. The selection calls it every few hundred objects, while they are in the cache,
    /// and once at its end.
    void takeCandidates();
    /// Candidates taken so far this pass.
    std::size_t takenCount() const { return mCandidates.size(); }
    /// After the selection: places the candidates by priority, then the ones placed in the last
    /// pass or standing out, then nearest first, then order met, and hides each whose padded
    /// screen rectangle meets one placed before it, until the pass's maxRenderNum are placed;
    /// the placed ones, nearest first, become the drawn ones of the record's render list, those
    /// fading out follow them. Without a viewport no rectangle is known and nothing is placed.
    void placeVisible();
    /// Whether any part of the object's visible units' quads lies inside the pass's viewport.
    bool partlyInView(LabelObject& object);
    /// Objects fading out this pass, drawn but not picked: in the render list right after the
    /// drawn ones. Read by the recycling and the build stage of the same pass; valid for a pass
    /// that placed.
    uint32 fadingCount() const { return mFadingCount; }

    /// Label pixels, and viewport pixels once scaled: a larger padding already keeps any two
    /// objects of the largest viewport apart.
    static constexpr float kMaxDeclutterPadding = 16384;
    /// Stored within [0, kMaxDeclutterPadding]; NaN as 0.
    void setDeclutterPadding(float px) {
        mDeclutterPadding = px > 0 ? std::min(px, kMaxDeclutterPadding) : 0;
    }
    float getDeclutterPadding() const { return mDeclutterPadding; }
    /// Whether the objects placed in the last pass are placed before the newcomers of their
    /// priority, so that they keep their places (on at first; off only to measure what it saves).
    void setKeepPlaced(bool keep) { mKeepPlaced = keep; }
    /// See LabelManager::setPicturesApart.
    void setPicturesApart(bool apart) { mPicturesApart = apart; }
    bool getPicturesApart() const { return mPicturesApart; }
    /// See LabelManager::setHoldPlaces.
    void setHoldPlaces(bool hold) { mHoldPlaces = hold; }
    bool getHoldPlaces() const { return mHoldPlaces; }
    /// See LabelManager::setKeptPriorityMargin.
    void setKeptPriorityMargin(int margin);
    int getKeptPriorityMargin() const { return mKeptPriorityMargin; }
    /// See LabelManager::setEntryMargin.
    void setEntryMargin(float px);
    float getEntryMargin() const { return mEntryMargin; }
    /// See LabelManager::setSteadyPlaces.
    void setSteadyPlaces(bool steady) { mSteadyPlaces = steady; }
    bool getSteadyPlaces() const { return mSteadyPlaces; }
    /// The fade time and the frame's step.
    FadeTracker& fades() { return mFades; }
    const FadeTracker& fades() const { return mFades; }
    /// The pass (count after it) whose labels the next pass fades from: after a pass of another
    /// view, the one numbered for this view's own.
    void setFadedPass(uint64_t pass) { mFadedPass = pass; }

private:
    LabelPass& mPass;
    LabelViewRecord& mRecord;
    const std::vector<SelectedObject>& mSelected;
    float mDeclutterPadding = 2; ///< label pixels
    bool mKeepPlaced = true;
    bool mPicturesApart = false;
    bool mHoldPlaces = false;
    int mKeptPriorityMargin = 0;
    bool mSteadyPlaces = false;
    float mEntryMargin = 3; ///< label pixels
    /// The priority an object places with: raised by mKeptPriorityMargin when it was placed in
    /// the last pass.
    int placingPriority(int priority, bool wasPlaced) const;
    /// With steady places, at intake: candidate `index`'s marker (its pictures placed apart),
    /// placed in the last pass, tagged with the candidate.
    void fileKeptMarker(uint32 index);
    /// With steady places: whether `rect`, a place of candidate `index`'s text, covers the
    /// marker of another candidate placed in the last pass.
    bool coversKeptMarker(const ScreenRect& rect, uint32 index) const {
        return mKeptMarkers && mKeptGrid.meetsOther(rect, static_cast<int>(index));
    }
    PlacementGrid mKeptGrid;   ///< see fileKeptMarker
    bool mKeptMarkers = false; ///< whether mKeptGrid holds any this pass
    /// With steady places: whether candidate `index`, placed in the last pass, meets
    /// a rectangle of a newcomer at the place it kept (the test meetsPlaced made).
    bool metByNewcomer(uint32 index) const;
    /// The rectangle meetsPlaced tests of candidate `index` at the place it is settled at: a
    /// newcomer's under text anchors grown by the entry margin, one kept under held places
    /// without its padding, else its rect.
    ScreenRect testedRect(uint32 index) const;
    /// Debug builds: asserts that `rect` is the rectangle `object`'s units give (`what` says
    /// which settle route made it).
    void assertUnitsRect(LabelObject& object, const ScreenRect& rect, const char* what);
    FadeTracker mFades;
    uint32 mFadingCount = 0;
    uint64_t mFadedPass = 0; ///< the last pass (count after it) that ran with fading on

    /// The text store measures the unit's text (TextStore::measureInto).
    void measureTextUnit(LabelUnit* unit);
    /// QuadGeometry::unitRect against this pass.
    bool unitRect(const LabelObject& object, LabelUnit& unit, ScreenRect& rect);

    /// What is known of a candidate's room on screen.
    enum PlaceKind : uint8 {
        PLACE_RECT,    ///< rect holds the rectangle
        PLACE_EMPTY,   ///< no unit has a quad: placed, taking no room
        PLACE_UNKNOWN, ///< a corner behind the camera, or not finite: hidden
        PLACE_UNSIZED, ///< text without a size yet; rect covers the other units, if any
    };
    /// Working storage of the placement, reused from pass to pass. Per selected object, in the
    /// order met: its visible units' screen rectangle, padded, and its set's placement flags.
    struct Candidate {
        ScreenRect rect;
        PlaceKind kind;
        bool allowOverlap, ignorePlacement;
        uint8 anchors;  ///< text anchors in force: the places its text may take
        bool wasPlaced; ///< placed by the last pass
        bool fadingOut; ///< fading out since an earlier pass: holds its room, is not placed
        /// With pictures apart: rect holds its text alone, and mApartPictures the pictures'
        /// rectangle, tested and filed beside it.
        bool apart;
        uint32 lead;     ///< the filing number the grid tests first: see placementLead
        uint32 anchored; ///< its entry in mAnchored, or kNotAnchored
    };
    static constexpr uint32 kNotAnchored = ~0u;
    /// Bits of the grid's tags: filed by a candidate the last pass did not place; pictures placed
    /// apart from their text.
    static constexpr int kNewcomerBit = 1, kApartPicturesBit = 2;
    std::vector<Candidate> mCandidates;
    /// A candidate's place in the placement order.
    struct PlacementTurn {
        uint64_t key; ///< priority (higher first), then kept or standing out, then depth
        uint32 index; ///< into mSelected and mCandidates: the order met
    };
    std::vector<PlacementTurn> mPlacementOrder;        ///< in runs of one priority before placing
    std::vector<PlacementTurn> mKeptTurns, mOpenTurns; ///< of one priority: kept; may find room
    std::vector<PlacementTurn> mSortScratch;
    std::vector<uint32> mSortCounts;
    uint64_t mDifferingKeyBits = 0; ///< this pass's keys: the bits in which any two differ
    std::vector<SelectedObject> mPlaced;
    std::vector<bool> mPlacedNow;        ///< per selected object: whether this pass placed it
    std::vector<bool> mFadingNow;        ///< per selected object: whether it fades out this pass
    std::vector<SelectedObject> mFading; ///< fading out this pass
    std::vector<uint32> mShownBefore;    ///< candidates the last pass drew, with fading on
    /// Tries the candidate's other text anchors after the one it was settled at met a placed
    /// rectangle, in TextAnchors::firstFitting's order; true with the candidate settled at the
    /// first that finds room, else false with it as it was.
    bool placeAtOtherAnchor(uint32 index, bool triedFits = false);
    /// placeAtOtherAnchor from the candidate's entry in mAnchored, reading nothing of its
    /// object unless a place is found.
    bool placeAnchored(uint32 index, bool triedFits);
    /// A candidate under text anchors that the last pass did not place enters only where its
    /// rectangle clears the placed ones by the entry margin more than the padding: at the edge of
    /// fitting, a label would otherwise come and go from frame to frame as the view moves (and
    /// push others to other places). `rect` grown by that margin, for an object at `viewDepth`.
    ScreenRect enteringRect(const ScreenRect& rect, float viewDepth) const;
    /// enteringRect of candidate `index`'s rect.
    ScreenRect enteringRect(uint32 index) const;
    /// With places held: candidate `index`'s rect without its padding, which a candidate under
    /// text anchors placed in the last pass tests at the place it kept.
    ScreenRect heldRect(uint32 index) const;
    /// The entry margin of this pass, from the viewport's height in pixels.
    void takeEntryMargin(float height);
    float mEntryFixed = 0, mEntryPerDepth = 0; ///< viewport pixels, as mPaddingFixed
    /// Before the placement: every candidate fading out since an earlier pass holds its room.
    void beginFades();
    /// Whether `rect` meets the room of a label fading out, which keeps newcomers away (those
    /// placed in the last pass were placed beside it).
    bool meetsFadingRoom(const ScreenRect& rect) const;
    PlacementGrid mFadingGrid; ///< the rooms held by labels fading out this pass
    bool mFadingRooms = false; ///< whether mFadingGrid holds any this pass
    /// A candidate `index` starts fading out this pass, holding its room from now on.
    void startFadingOut(uint32 index, bool holdRoom);
    /// After the placement: the placed fade in, the ones the last pass drew and this one did not
    /// place fade out; their opacity this pass takes the fade.
    void endFades();
    /// The screen rectangle covering the object's visible units, left infinite when no unit has
    /// a quad; false where a corner lies behind the camera. Text that has no size yet is
    /// measured when `measure`, else left out and reported in `unsized`. Given `pictures`, the
    /// picture units go there instead (left infinite for none).
    bool objectRect(LabelObject& object, bool measure, ScreenRect& rect, bool& unsized,
                    ScreenRect* pictures = nullptr);
    /// The padded rectangle and kind of a candidate from an object's rectangle.
    static void settleRect(bool seen, const ScreenRect& box, float padding, Candidate& placing);
    /// The padding in viewport pixels of an object at `viewDepth`.
    float paddingAt(float viewDepth) const;
    /// Whether candidate `index`'s rectangle meets one placed this pass; keeps the one met as
    /// its object's placementLead.
    bool meetsPlaced(uint32 index);
    /// Places the candidate `index` if it finds room.
    void placeTurn(uint32 index);
    /// Sorts `turns` by key and places them in that order; false once the cap is reached.
    bool placeTurns(std::vector<PlacementTurn>& turns);
    /// Asks the memory for the candidates of the turns a few ahead of `turn` (up to `last`).
    void prefetchTurns(const PlacementTurn* turn, const PlacementTurn* last) const;
    /// Places the turns of one priority; false once the cap is reached.
    bool placeLevel(const PlacementTurn* first, const PlacementTurn* last);
    /// Per candidate with pictures apart (Candidate::apart): its pictures' rectangle, unpadded,
    /// viewport pixels; sized to the candidates only while pictures are apart.
    std::vector<ScreenRect> mApartPictures;
    /// Whether the pictures of candidate `index`, placed apart from its text, meet a placed
    /// rectangle or (a newcomer) a fading one's room.
    bool picturesMeet(uint32 index) const;
    /// Files candidate `index`'s rectangles in `grid`: its rect, and its pictures' when apart,
    /// the pictures tagged kApartPicturesBit, both kNewcomerBit for a candidate the last pass did
    /// not place.
    void fileRects(uint32 index, PlacementGrid& grid) const;
    /// The entry margin in viewport pixels of an object at `viewDepth` (enteringRect).
    float entryMarginAt(float viewDepth) const { return mEntryFixed + mEntryPerDepth * viewDepth; }
    /// settleAnchored in LSM_SCREEN_PIXELS for an object whose one visible text unit has its
    /// size, in a set without a common direction; false when the units must be asked.
    bool settleAnchoredOnScreen(uint32 index);
    /// Settles candidate `index`, whose object lists text anchors, from its extent at the place
    /// in use, as settleByExtent does for others; with more than one place, its entry in
    /// mAnchored too. False when the units must be asked.
    bool settleAnchored(LabelObject& object, ObjectRenderState& state, float viewDepth,
                        uint32 index);
    std::vector<AnchoredCandidate> mAnchored;
    TextAnchorTable mAnchorTable; ///< the lists of mAnchored's entries
    /// Settles `placing` from the object's placement extent (taken anew when stale) where that
    /// is a box or empty; false when the units must be asked one by one.
    bool settleByExtent(const QuadGeometry::DistanceView& view, LabelObject& object,
                        ObjectRenderState& state, float viewDepth, Candidate& placing);
    /// Settles candidate `index` from its object's units; text without a size is measured when
    /// `measure`, else left out and the candidate marked unsized.
    void settleByUnits(uint32 index, bool measure);
    /// Asks the memory for what settleByUnits reads beyond the object, a few candidates ahead
    /// of candidate i: the unit map's first node of candidate i + 8, the first unit of i + 4, so
    /// that each is at hand when its candidate is reached.
    void prefetchUnits(std::size_t i) const;
    /// The padding this pass in viewport pixels: fixed, plus per unit of an object's view depth.
    float mPaddingFixed = 0, mPaddingPerDepth = 0;
    bool mPlacementViewport = false; ///< whether this pass's view has a viewport
    PlacementGrid mGrid;
};

#ifdef NDEBUG
inline void LabelPlacement::assertUnitsRect(LabelObject&, const ScreenRect&, const char*) {}
#endif

} // namespace Orv
