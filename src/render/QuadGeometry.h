// The quad geometry of the label pass: each unit's corners from its size, origin, scale and
// offset, in distance or screen-pixel mode, where a quad lands on the viewport, and the boxes the
// placement takes an object's extent from. Pure functions of the view, the object and the unit.
#pragma once
#include "render/LabelView.h"
#include "render/OriginFactors.h"
#include "render/TextAnchors.h"
#include "render/UnitQuad.h"

#include "Orv/Vector3.h"
#include "OrvLabel/OrvLabelManager.h"
#include "OrvLabel/OrvLabelUnit.h"

namespace Orv {

class LabelObject;
struct PlacementExtent;

namespace QuadGeometry {

/// Anchors farther off the viewport, in pixels, are not drawn in screen-pixel mode: beyond it
/// floats no longer hold whole pixels.
constexpr float kMaxAnchorPixels = 1e6f;

/// What screen-pixel quads are built against, taken once a pass; valid until the next.
struct ScreenView {
    /// World point to pixels times clip w (x, y) and to clip w: p.dot(to) + to0.
    Vector3 toX, toY, toW;
    float toX0 = 0, toY0 = 0, toW0 = 0;
    float centreX = 0, centreY = 0;       ///< viewport pixels
    float pixelX = 0, pixelY = 0;         ///< world units of a pixel at clip w 1
    Vector3 right, up;                    ///< the camera's axes in world space
    float halfTexelU = 0, halfTexelV = 0; ///< of the render buffer
    bool valid = false;                   ///< false before the first pass or without a viewport
};

/// What unitRect finds distance-mode rectangles against, taken once a pass with decluttering
/// on; valid until the next.
struct DistanceView {
    Vector3 toEyeX, toEyeY, toEyeZ; ///< world point to camera space: p.dot(toEye) + eye0
    float eyeX0 = 0, eyeY0 = 0, eyeZ0 = 0;
    float centreX = 0, centreY = 0; ///< viewport pixels
    /// Viewport pixels a world unit of the camera's plane spans, at depth 1 through a
    /// perspective camera, at any depth through an orthographic one.
    float pixelsX = 0, pixelsY = 0;
    bool perspective = true;
    bool valid = false; ///< false before the first such pass or without a viewport
};

/// An anchor in camera space and the viewport pixels a world unit spans at it.
struct AnchorView {
    float eyeX, eyeY, perX, perY; ///< perX and perY NaN behind the camera
};

/// Everything a quad is built against in one pass; the references are the renderer's and live
/// as long as it does.
struct QuadView {
    const LabelView& view;
    const ScreenView& screen;
    const DistanceView& distance;
    /// The last built unit's origin factors, which a unit whose origin lies outside the
    /// enumeration takes; written by buildQuad and unitRect.
    OriginFactors& lastOrigin;
    LabelSizeMode sizeMode;
    float pixelRatio; ///< screen pixels per label pixel in LSM_SCREEN_PIXELS
    bool declutter;   ///< whether units hang at their object's text anchor in use
};

/// The screen view of `view`, for a render buffer of `bufferWidth` x `bufferHeight` texels.
ScreenView screenViewOf(const LabelView& view, uint32 bufferWidth, uint32 bufferHeight);
/// The distance view of `view`.
DistanceView distanceViewOf(const LabelView& view);

/// Fractions of width (left, right) and height (top, bottom) of the quad's edges from the
/// anchor; values outside the enumeration leave them as they are.
void getOriginFactors(LabelUnit::LabelUnitOrigin origin, float& left, float& right, float& top,
                      float& bottom);
/// Where the unit hangs in this pass: at its object's text anchor in use with decluttering on,
/// at the first without.
UnitPlacement placementOf(const QuadView& view, const LabelObject& object, const LabelUnit& unit);

/// The one place a unit's quad is computed: its corners from the unit's size, origin, scale,
/// offset and the object's stand-out and depth; records the quad box for picking. In
/// LSM_SCREEN_PIXELS the snapped screen rectangle comes first and the corners from it, on the
/// plane through the anchor that faces the camera; false then when the anchor is not in front
/// of the camera or there is no viewport: the unit has no quad this pass.
bool buildQuad(const QuadView& view, const LabelObject& object, LabelUnit& unit, UnitQuad& quad);
/// Where a built quad lands on the viewport; false when a corner lies behind the camera or there
/// is no viewport. In LSM_SCREEN_PIXELS the rectangle buildQuad made.
bool projectQuad(const QuadView& view, const LabelObject& object, const UnitQuad& quad,
                 ScreenRect& rect);
/// Where a unit's quad lands on the viewport, as buildQuad then projectQuad find it: false where
/// projectQuad fails, infinite and empty where buildQuad does. With a valid distance view, in
/// LSM_DISTANCE, for a set without a common direction and a unit scaled alike on every axis,
/// found without the quad: the corners then lie on the plane through the anchor that faces the
/// camera. Leaves the quad box as it was.
bool unitRect(const QuadView& view, const LabelObject& object, LabelUnit& unit, ScreenRect& rect);

/// A unit's quad edges about its object's anchor along the set's axes, in world units before
/// the distance factor, for a unit scaled alike on every axis.
struct AxisBox {
    float left, right, top, bottom;
};
AxisBox axisBox(const LabelObject& object, const LabelUnit& unit, const UnitPlacement& place,
                float originLeft, float originRight, float originTop, float originBottom);
/// The box the object's visible units cover about its anchor, taken from the units as they are
/// now from their axisBox, so that extentRect finds what unitRect would.
void takeExtent(const LabelObject& object, PlacementExtent& extent);
/// Takes a text unit of an object under text anchors into its extent; false when the units must
/// be asked one by one.
bool takeAnchoredText(const LabelObject& object, const LabelUnit& unit, PlacementExtent& extent);

} // namespace QuadGeometry

} // namespace Orv
