#pragma once
// What the renderer keeps for each label set, object and unit from pass to pass. Each state lives
// in the same block as its owner, in the room right after it that the tree's allocation keeps
// (common/LabelStateRoom.h), so the walk of every frame reads both from one place and the public
// classes carry none of it.
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "OrvLabel/OrvLabelUnit.h"
#include "common/LabelStateRoom.h"
#include "render/LabelTreeAccess.h"

#include <cstddef>
#include <new>
#include <type_traits>

namespace Orv {

/// A set's billboard axes of the current frame, in world space; the up axis's length scales the
/// labels' height.
struct SetRenderState {
    Vector3 rightAxis = Vector3::ZERO;
    Vector3 upAxis = Vector3::ZERO;
    bool rules = false; ///< the set has a distance rule (DistanceRules)
    uint8 anchors = 0;  ///< text anchors the set lists, at most 255
};

/// What the placement knows of an object's visible units without reading them: the box their
/// quads cover about the anchor, along the set's right and up axes in world units before the
/// distance factor, as the units last were. It is stale when the object's unit change count has
/// moved on from `unitsChange` (the tree counts each change to a unit's size, shape, visibility
/// or to the object's units) or when the renderer marks it so (`markExtentStale`, for what it
/// measures itself); the placement takes it anew then (`extentStale`).
struct PlacementExtent {
    enum Kind : uint8 {
        STALE,    ///< to be taken from the units
        BOX,      ///< left to top hold the box
        EMPTY,    ///< no visible unit
        PER_UNIT, ///< the units are placed one by one: text without a size yet, a scale that
                  ///< differs per axis, units of both size rules, values that are not finite
    };
    float left = 0, right = 0, bottom = 0, top = 0;
    Kind kind = STALE;
    bool standOut = false;       ///< the object's stand-out flag the box was taken with
    bool growsWithDepth = false; ///< the units keep their screen size: times the view depth
    /// Text anchors are in force: the box holds the other units alone, and the text units (all
    /// hung at the same place) span at most textWidth x textHeight, scaled; see
    /// QuadGeometry::takeAnchoredText.
    bool anchored = false;
    bool hasText = false;
    float textWidth = 0, textHeight = 0;
    uint32 unitsChange = 0; ///< the object's unit change count the box was taken at
};

/// An object's state in the render pass.
struct ObjectRenderState {
    Vector3 derivedPosition = Vector3::ZERO; ///< world space, written whenever it is tested
    float viewDepth = 0; ///< camera distance * 0.001, for objects selected this frame
    /// Its order met in the last pass that selected it, the renderer's key to where the render
    /// list holds it; checked before use.
    uint32 renderSlot = 0;
    /// The place in the list of text anchors in force that its text units hang at in this pass
    /// (TextAnchors), and the one its last placement chose.
    uint8 anchor = 0, anchorUsed = 0;
    /// The object's own text anchors (at most 255) and whether it has a distance rule of its
    /// own: read instead of the object's lists, which lie beyond the lines the pass reads.
    uint8 ownAnchors = 0;
    bool ownRules = false;
    uint64_t placedPass = 0; ///< the last pass that placed it with decluttering on; 0 for none
    /// The filing number in the placement grid of the rectangle that last hid it: the first
    /// guess at what hides it in the next pass. Any value is safe.
    uint32 placementLead = 0;
    PlacementExtent extent;
    /// Filing numbers in the placement grid of what last hid the text at places 1 to 4 (the
    /// place tried first uses placementLead), by place modulo 4; any value is safe.
    uint32 anchorLeads[4] = {};
    /// This pass's scale and opacity factor by distance, written only where the object or its
    /// set has a rule (DistanceRules::scaleOf and opacityOf read them so).
    float distanceScale = 1, distanceOpacity = 1;
    float fade = 0;        ///< 0 to 1 with fading on: how far it has faded in (FadeTracker)
    uint64_t fadePass = 0; ///< the last pass that drew it with fading on; 0 for none
};

/// A unit's picture and quad as the renderer last saw them.
struct UnitRenderState {
    /// The quad's size in label pixels: the text's as drawn or measured, the picture cell's.
    /// Beside sizeKnown, which the placement reads with it.
    uint32 width = 32, height = 32;
    /// Text units: the unit's width and height are those of the current words, font and size
    /// (drawn or measured); cleared when the picture goes void.
    bool sizeKnown = false;
    /// Text units: the log has said that these words are cut at their fixed cell; cleared when
    /// the words change.
    bool cutReported = false;
    uint32 textPage = 0; ///< page of the render buffer the picture lies in
    float texLeft = 0;   ///< texture rectangle of the picture (0 to 1)
    float texTop = 0;
    float texRight = 1;
    float texBottom = 1;
    /// The last quad's corners relative to the object, the anchor included; world units.
    Vector3 quadMin = Vector3::ZERO;
    Vector3 quadMax = Vector3::ZERO;
    /// The number the pass that last drew a quad of it will have once done (the renderer's pass
    /// count after it); 0 for none.
    uint64_t drawnPass = 0;
};

/// The room the tree keeps for `State` fits it exactly, so that no block carries spare bytes.
template <class State> constexpr bool fillsRoom(std::size_t roomBytes) {
    return sizeof(State) == roomBytes && alignof(State) <= LabelStateRoom::kAlign &&
           std::is_trivially_destructible_v<State>;
}
static_assert(fillsRoom<SetRenderState>(LabelStateRoom::kSetBytes), "see LabelStateRoom");
static_assert(fillsRoom<ObjectRenderState>(LabelStateRoom::kObjectBytes), "see LabelStateRoom");
static_assert(fillsRoom<UnitRenderState>(LabelStateRoom::kUnitBytes), "see LabelStateRoom");

/// The state in the block `owner` starts; owner must have been made by LabelBlocks.
template <class State, class Owner> inline State& stateOf(const Owner& owner) {
    auto* bytes = reinterpret_cast<std::byte*>(const_cast<Owner*>(&owner));
    return *std::launder(
        reinterpret_cast<State*>(bytes + LabelStateRoom::offsetBehind(sizeof(Owner))));
}

inline SetRenderState& renderState(const LabelSet& set) {
    return stateOf<SetRenderState>(set);
}

inline ObjectRenderState& renderState(const LabelObject& object) {
    return stateOf<ObjectRenderState>(object);
}

inline UnitRenderState& renderState(const LabelUnit& unit) {
    return stateOf<UnitRenderState>(unit);
}

/// The extent must be taken anew from `object`'s units before use.
inline bool extentStale(const PlacementExtent& extent, const LabelObject& object) {
    return extent.kind == PlacementExtent::STALE || extent.standOut != object.isStandOut() ||
           extent.unitsChange != LabelTreeAccess::unitsChange(object);
}

/// The object's placement extent is to be taken anew: what the renderer measured of a unit of it
/// (its text's size) changed.
inline void markExtentStale(const LabelObject& object) {
    renderState(object).extent.kind = PlacementExtent::STALE;
}

} // namespace Orv
