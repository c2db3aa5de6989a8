// LabelRenderer's quad building: each unit's corners from its size, origin, scale and offset,
// in distance or screen-pixel mode, and where a quad lands on the viewport.
#include "render/LabelRenderer.h"
#include "render/TextPageSet.h"

#include "Orv/Material.h"
#include "Orv/Matrix4.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "render/DistanceRules.h"
#include "render/ObjectRenderState.h"
#include "render/OriginFactors.h"
#include "render/TextAnchors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orv {

namespace {

// Enlargement of a standing-out object's quads. axisBox and takeAnchoredText read x alone for both
// directions, so the components must stay equal or their boxes part from the quads buildQuad
// makes.
const Vector3 kStandOutScale(1.2f, 1.2f, 1.2f);

} // namespace

// Gives the quad's edges as fractions of its width and height, measured from the anchor. For an
// origin without factors the outputs keep what they held, so a caller passing fresh locals has to
// check the origin first, as takeExtent does.
void LabelRenderer::getOriginFactors(LabelUnit::LabelUnitOrigin origin, float& left, float& right,
                                     float& top, float& bottom) {
    if (const OriginFactors* factors = originFactors(origin)) {
        left = factors->left;
        right = factors->right;
        top = factors->top;
        bottom = factors->bottom;
    }
}

// The anchor index in the render state counts while decluttering is on; without it the first
// place, index 0, is used, whatever an earlier pass settled.
UnitPlacement LabelRenderer::placementOf(const LabelObject& object, const LabelUnit& unit) const {
    return TextAnchors::placement(unit, TextAnchors::of(object),
                                  mDeclutter ? renderState(object).anchor : 0);
}

// Makes the corners relative to the object's derived position, in the order bottom left, bottom
// right, top left, top right. In distance mode it succeeds for any unit; in screen-pixel mode
// false means that the unit has no quad this pass. The origin factors go into shared members,
// which buildScreenQuad reads, so they must be taken before it is called.
bool LabelRenderer::buildQuad(const LabelObject& object, LabelUnit& unit, UnitQuad& quad) {
    const UnitPlacement place = placementOf(object, unit);
    getOriginFactors(place.origin, mOriginLeft, mOriginRight, mOriginTop, mOriginBottom);
    UnitRenderState& drawn = renderState(unit);
    quad.texLeft = drawn.texLeft;
    quad.texTop = drawn.texTop;
    quad.texRight = drawn.texRight;
    quad.texBottom = drawn.texBottom;
    // The bounds start at the anchor itself, so they cover it as well as the corners. They are
    // reset before the modes part because buildScreenQuad extends them without resetting, and
    // returns early where there is no quad.
    drawn.quadMin = Vector3::ZERO;
    drawn.quadMax = Vector3::ZERO;
    if (mSizeMode == LSM_SCREEN_PIXELS)
        return buildScreenQuad(object, unit, place, quad);

    const LabelSet* set = object.mParentSet;
    const SetRenderState& axes = renderState(*set);
    const float width = static_cast<float>(unit.mWidth);
    const float height = static_cast<float>(unit.mHeight);
    // With factors -0.5 and 0.5, a width of 40 gives edges 20 to either side of the anchor along
    // the right axis.
    mLeftEdge = axes.rightAxis * (width * mOriginLeft);
    mRightEdge = axes.rightAxis * (width * mOriginRight);
    mTopEdge = axes.upAxis * (height * mOriginTop);
    mBottomEdge = axes.upAxis * (height * mOriginBottom);
    Vector3* corners = quad.corners;
    corners[0] = mLeftEdge + mBottomEdge;
    corners[1] = mRightEdge + mBottomEdge;
    corners[2] = mLeftEdge + mTopEdge;
    corners[3] = mRightEdge + mTopEdge;

    const float viewDepth = renderState(object).viewDepth;
    const float grow = DistanceRules::scaleOf(object, renderState(object));
    for (int k = 0; k < 4; ++k) {
        Vector3& corner = corners[k];
        // The order matters: unit scale and stand-out act on the size alone, the offset is added
        // unscaled, then depth and distance scale multiply both. A half width of 10 at scale 2,
        // standing out, is 24; an offset of 5 makes 29; a distance scale of 0.5 makes 14.5.
        // axisBox and unitRect repeat this order.
        corner = corner * unit.mScale;
        if (object.mStandOut)
            corner = corner * kStandOutScale;
        if (place.offsetOn)
            corner = corner + (axes.rightAxis * place.offset.x + axes.upAxis * place.offset.y);
        // Growing with the view depth cancels the perspective division: at depth 50 the corner is
        // 50 times as far from the anchor, and projects to about the same distance in pixels as at
        // depth 1.
        if (unit.mFixedScreenSize)
            corner = corner * (viewDepth * grow);
        else if (grow != 1)
            corner = corner * grow;
        drawn.quadMin.makeFloor(corner);
        drawn.quadMax.makeCeil(corner);
    }
    return true;
}

// Works out the rectangle in viewport pixels first, then turns it back into world offsets from the
// anchor. Relies on buildQuad having set the origin factors, the texture coordinates and the
// zeroed bounds.
bool LabelRenderer::buildScreenQuad(const LabelObject& object, LabelUnit& unit,
                                    const UnitPlacement& place, UnitQuad& quad) {
    // An early return thus leaves a quad without area, not the corners of the unit built before
    // it.
    for (Vector3& corner : quad.corners)
        corner = Vector3::ZERO;
    quad.screen = ScreenRect();
    const ScreenView& sv = mScreenView;
    if (!sv.valid)
        return false;
    // The anchor in viewport pixels from the top-left, and the world length of one pixel on the
    // plane through it that faces the camera (w is the anchor's depth for a perspective camera
    // and 1 for an orthographic one).
    const Vector3& p = renderState(object).derivedPosition;
    const float w = sv.toW.dotProduct(p) + sv.toW0;
    // Written as a negation so that NaN fails too; the same holds for the anchor test below.
    if (!(w > 0))
        return false;
    // toX and toY carry half the viewport already: in a viewport 800 wide, a clip x / w of 0.25
    // gives 0.25 * 400 + 400 = 500. Pixel rows run downwards while clip y runs upwards, hence the
    // subtraction for y.
    const float anchorX = (sv.toX.dotProduct(p) + sv.toX0) / w + sv.centreX;
    const float anchorY = sv.centreY - (sv.toY.dotProduct(p) + sv.toY0) / w;
    if (!(std::fabs(anchorX) < kMaxAnchorPixels && std::fabs(anchorY) < kMaxAnchorPixels))
        return false;
    // With a pixelX of 0.0025 and an anchor at w = 10, one pixel is 0.025 world units wide there.
    const float pixelX = w * sv.pixelX, pixelY = w * sv.pixelY;

    // Text cells hold their texels at the ratio already; pictures are scaled to it here. Scale
    // stretches along the screen's axes; offsets are label pixels at any ratio.
    // The scale by distance multiplies the pixel size, offsets included.
    const float grow = DistanceRules::scaleOf(object, renderState(object));
    const float sizeScale = unit.mUnitType == LabelUnit::UT_TEXT ? 1.0f : mPixelRatio;
    float scaleX = unit.mScale.x * sizeScale * grow, scaleY = unit.mScale.y * sizeScale * grow;
    if (object.mStandOut) {
        scaleX *= kStandOutScale.x;
        scaleY *= kStandOutScale.y;
    }
    const float width = static_cast<float>(unit.mWidth) * scaleX;
    const float height = static_cast<float>(unit.mHeight) * scaleY;
    // The height is subtracted because top factors count upwards from the anchor and pixel rows
    // downwards; the offset's y below is subtracted for the same reason.
    float left = anchorX + width * mOriginLeft, top = anchorY - height * mOriginTop;
    if (place.offsetOn) {
        // Offsets take the pixel ratio for text as well as pictures, but neither the unit's scale
        // nor the stand-out enlargement, as in distance mode.
        left += place.offset.x * mPixelRatio * grow;
        top -= place.offset.y * mPixelRatio * grow;
    }
    ScreenRect& rect = quad.screen;
    const LabelSet* set = object.mParentSet;
    const SetRenderState& axes = renderState(*set);
    if (set->mEnableComDir) {
        // Turned about the set's common direction the quad need not line up with the pixel grid:
        // it keeps its size in pixels at the anchor, unsnapped, and the rectangle bounds it.
        const float leftEdge = (left - anchorX) * pixelX;
        const float rightEdge = leftEdge + width * (mOriginRight - mOriginLeft) * pixelX;
        const float topEdge = (anchorY - top) * pixelY;
        const float bottomEdge = topEdge - height * (mOriginTop - mOriginBottom) * pixelY;
        quad.corners[0] = axes.rightAxis * leftEdge + axes.upAxis * bottomEdge;
        quad.corners[1] = axes.rightAxis * rightEdge + axes.upAxis * bottomEdge;
        quad.corners[2] = axes.rightAxis * leftEdge + axes.upAxis * topEdge;
        quad.corners[3] = axes.rightAxis * rightEdge + axes.upAxis * topEdge;
        // Starts as an empty rectangle that the first corner replaces; the projected corners then
        // bound the turned quad.
        rect = ScreenRect::nowhere();
        for (const Vector3& corner : quad.corners) {
            const Vector3 q = p + corner;
            const float qw = sv.toW.dotProduct(q) + sv.toW0;
            // A turned quad can reach behind the camera although its anchor lies in front, so the
            // test is made again for the corners.
            if (!(qw > 0))
                return false;
            rect.extend((sv.toX.dotProduct(q) + sv.toX0) / qw + sv.centreX,
                        sv.centreY - (sv.toY.dotProduct(q) + sv.toY0) / qw);
        }
    } else {
        rect.left = snapToPixel(left);
        rect.top = snapToPixel(top);
        // The size is snapped by itself, not the right edge, so that a label keeps its pixel width
        // while it moves. With snapping to the nearest pixel, width 30.4 at left 10.3 or 10.6 is
        // 30 both times; snapping the right edge, 40.7 or 41.0, would give 31 and then 30.
        rect.right = rect.left + snapToPixel(width * (mOriginRight - mOriginLeft));
        rect.bottom = rect.top + snapToPixel(height * (mOriginTop - mOriginBottom));

        const Vector3& right = sv.right;
        const Vector3& up = sv.up;
        // Measured from the unsnapped anchor: adding the derived position again brings the corners
        // onto the snapped pixel edges.
        const Vector3 leftEdge = right * ((rect.left - anchorX) * pixelX);
        const Vector3 rightEdge = right * ((rect.right - anchorX) * pixelX);
        const Vector3 topEdge = up * ((anchorY - rect.top) * pixelY);
        const Vector3 bottomEdge = up * ((anchorY - rect.bottom) * pixelY);
        quad.corners[0] = leftEdge + bottomEdge;
        quad.corners[1] = rightEdge + bottomEdge;
        quad.corners[2] = leftEdge + topEdge;
        quad.corners[3] = rightEdge + topEdge;
    }
    UnitRenderState& drawn = renderState(unit);
    for (const Vector3& corner : quad.corners) {
        drawn.quadMin.makeFloor(corner);
        drawn.quadMax.makeCeil(corner);
    }

    // Text shows the whole drawn box of its cell, one texel a pixel at scale 1: the rectangle
    // about the cell's centre, widened to the unit's size in texels.
    if (unit.mUnitType == LabelUnit::UT_TEXT) {
        const float centreU = (drawn.texLeft + drawn.texRight) * 0.5f;
        const float centreV = (drawn.texTop + drawn.texBottom) * 0.5f;
        // A unit 40 texels wide reaches 20 texels to either side of the cell's centre. The quad's
        // own coordinates are replaced; those in the unit's render state stay as stored.
        const float halfU = static_cast<float>(unit.mWidth) * sv.halfTexelU;
        const float halfV = static_cast<float>(unit.mHeight) * sv.halfTexelV;
        quad.texLeft = centreU - halfU;
        quad.texRight = centreU + halfU;
        quad.texTop = centreV - halfV;
        quad.texBottom = centreV + halfV;
    }
    return true;
}

// Prepares what buildScreenQuad needs from the record's view, so it must run after the view is set
// and before screen quads are built. Without a usable viewport just the flag changes and the other
// fields keep earlier values: check valid before reading them.
void LabelRenderer::takeScreenView() {
    ScreenView& sv = mScreenView;
    sv.valid = mRecord.view.hasViewport && mRecord.view.width > 0 && mRecord.view.height > 0;
    if (!sv.valid)
        return;
    const Matrix4& view = mRecord.view.view;
    const Matrix4& projection = mRecord.view.projection;
    // Points are column vectors: the view applies first, then the projection.
    const Matrix4 toClip = projection * view;
    const float width = mRecord.view.width;
    const float height = mRecord.view.height;
    // Clip x and y already scaled to half the viewport, so that x / w + centre is the pixel.
    sv.toX = Vector3(toClip[0][0], toClip[0][1], toClip[0][2]) * (0.5f * width);
    sv.toX0 = toClip[0][3] * 0.5f * width;
    sv.toY = Vector3(toClip[1][0], toClip[1][1], toClip[1][2]) * (0.5f * height);
    sv.toY0 = toClip[1][3] * 0.5f * height;
    sv.toW = Vector3(toClip[3][0], toClip[3][1], toClip[3][2]);
    sv.toW0 = toClip[3][3];
    sv.centreX = 0.5f * width;
    sv.centreY = 0.5f * height;
    // A pixel spans 2 / width in clip x / w, and the projection multiplies camera x by its first
    // diagonal term; dividing by both gives the world width of a pixel at w = 1, which
    // buildScreenQuad multiplies by the anchor's w.
    sv.pixelX = 2 / (projection[0][0] * width);
    sv.pixelY = 2 / (projection[1][1] * height);
    // The view matrix's rows are the camera's right and up axes in world space.
    sv.right = Vector3(view[0][0], view[0][1], view[0][2]);
    sv.up = Vector3(view[1][0], view[1][1], view[1][2]);
    sv.halfTexelU = 0.5f / static_cast<float>(kBufferWidth);
    sv.halfTexelV = 0.5f / static_cast<float>(kBufferHeight);
}

// Expects a quad that buildQuad made successfully in the same mode. False means there is no
// viewport or the view could not project the corners; rect is then no result to use.
bool LabelRenderer::projectQuad(const LabelObject& object, const UnitQuad& quad,
                                ScreenRect& rect) const {
    if (!mRecord.view.hasViewport)
        return false;
    if (mSizeMode == LSM_SCREEN_PIXELS) {
        // buildScreenQuad has the rectangle already, snapped where the quad lines up with the
        // screen, so projecting again would only add rounding.
        rect = quad.screen;
        return true;
    }
    const float width = mRecord.view.width;
    const float height = mRecord.view.height;
    rect = ScreenRect::nowhere();
    Vector3 points[4];
    for (int k = 0; k < 4; ++k)
        points[k] = renderState(object).derivedPosition + quad.corners[k];
    Real u[4], v[4];
    if (!mRecord.view.project(points, 4, u, v))
        return false;
    // The view projects to fractions of the viewport, scaled here to pixels.
    for (int k = 0; k < 4; ++k)
        rect.extend(u[k] * width, v[k] * height);
    return true;
}

// Prepares unitRect's short route: the rows that take a world point to camera space and the pixels
// per camera unit. As with the screen view, it must follow the setting of the record's view, and
// the other fields mean nothing while valid is false.
void LabelRenderer::takeDistanceView() {
    DistanceView& dv = mDistanceView;
    dv.valid = mRecord.view.hasViewport;
    if (!dv.valid)
        return;
    const Matrix4& view = mRecord.view.view;
    const Matrix4& projection = mRecord.view.projection;
    dv.toEyeX = Vector3(view[0][0], view[0][1], view[0][2]);
    dv.toEyeY = Vector3(view[1][0], view[1][1], view[1][2]);
    dv.toEyeZ = Vector3(view[2][0], view[2][1], view[2][2]);
    dv.eyeX0 = view[0][3];
    dv.eyeY0 = view[1][3];
    dv.eyeZ0 = view[2][3];
    dv.centreX = 0.5f * mRecord.view.width;
    dv.centreY = 0.5f * mRecord.view.height;
    // Pixels covered by one camera unit at depth 1: for a viewport 1000 wide and a projection term
    // of 1.5 that is 750, and unitRect's division by w makes it 75 at depth 10.
    dv.pixelsX = dv.centreX * projection[0][0];
    dv.pixelsY = dv.centreY * projection[1][1];
    dv.perspective = !mRecord.view.orthographic;
}

// Gives the edges as distances along the right and up axes from the anchor, before view depth and
// distance scale, which the caller applies. Callers check first that the unit's scale is equal on
// all axes, since x stands for all three here. A negative scale swaps opposite edges, so callers
// sort them.
LabelRenderer::AxisBox LabelRenderer::axisBox(const LabelObject& object, const LabelUnit& unit,
                                              const UnitPlacement& place, float originLeft,
                                              float originRight, float originTop,
                                              float originBottom) {
    // The corners as buildQuad makes them, for a unit scaled alike on every axis.
    const float grow = unit.mScale.x * (object.mStandOut ? kStandOutScale.x : 1.0f);
    const float width = static_cast<float>(unit.mWidth) * grow;
    const float height = static_cast<float>(unit.mHeight) * grow;
    AxisBox box{width * originLeft, width * originRight, height * originTop, height * originBottom};
    if (place.offsetOn) {
        box.left += place.offset.x;
        box.right += place.offset.x;
        box.top += place.offset.y;
        box.bottom += place.offset.y;
    }
    return box;
}

// Finds the unit's unpadded rectangle in viewport pixels. True with an infinite rectangle means
// the unit has no quad and takes no room; false means its place on screen is unknown. The short
// route projects the anchor once and leaves the unit's quad bounds alone, whereas the route
// through buildQuad rewrites them.
bool LabelRenderer::unitRect(const LabelObject& object, LabelUnit& unit, ScreenRect& rect) {
    const DistanceView& dv = mDistanceView;
    const Vector3& scale = unit.mScale;
    // The short route needs the quad's axes to be the camera's, which a common direction breaks,
    // and an equal scale, because buildQuad multiplies the corners' world components by it. Its
    // results must match buildQuad followed by projectQuad.
    if (!dv.valid || mSizeMode != LSM_DISTANCE || object.mParentSet->mEnableComDir ||
        scale.x != scale.y || scale.x != scale.z) {
        UnitQuad quad;
        if (!buildQuad(object, unit, quad)) {
            rect = ScreenRect::nowhere();
            return true;
        }
        return projectQuad(object, quad, rect);
    }

    // The set's axes are the camera's, so a corner a along the right axis and b along the up
    // axis from the anchor lies a and b from it in camera space, at the anchor's depth.
    const Vector3& p = renderState(object).derivedPosition;
    const float eyeZ = dv.toEyeZ.dotProduct(p) + dv.eyeZ0;
    // The camera looks along negative z, so a point in front has a negative eyeZ; zero and NaN are
    // refused as well, which keeps the division below sound.
    if (!(eyeZ < 0))
        return false;
    const float eyeX = dv.toEyeX.dotProduct(p) + dv.eyeX0;
    const float eyeY = dv.toEyeY.dotProduct(p) + dv.eyeY0;
    const float w = dv.perspective ? -eyeZ : 1.0f;
    const float perW = 1 / w;
    const float perX = dv.pixelsX * perW, perY = dv.pixelsY * perW;

    const UnitPlacement place = placementOf(object, unit);
    getOriginFactors(place.origin, mOriginLeft, mOriginRight, mOriginTop, mOriginBottom);
    const AxisBox box =
        axisBox(object, unit, place, mOriginLeft, mOriginRight, mOriginTop, mOriginBottom);
    const ObjectRenderState& state = renderState(object);
    // Multiplies the offset along with the size, as buildQuad does in its last step.
    const float depth =
        (unit.mFixedScreenSize ? state.viewDepth : 1.0f) * DistanceRules::scaleOf(object, state);
    // With the centre at 400, eyeX 1, box.left -2, depth 1 and 50 pixels per unit, the edge lands
    // at 400 + (1 - 2) * 50 = 350.
    const float x0 = dv.centreX + (eyeX + box.left * depth) * perX;
    const float x1 = dv.centreX + (eyeX + box.right * depth) * perX;
    const float y0 = dv.centreY - (eyeY + box.top * depth) * perY;
    const float y1 = dv.centreY - (eyeY + box.bottom * depth) * perY;
    // A negative scale exchanges the edges; sorting them keeps left <= right and top <= bottom.
    rect = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    return true;
}

// Keeps the text's size without its place, since the place depends on the anchor in use. On false
// the extent is unchanged, and takeExtent falls back to asking the units one by one.
bool LabelRenderer::takeAnchoredText(const LabelObject& object, const LabelUnit& unit,
                                     PlacementExtent& extent) {
    const Vector3& scale = unit.mScale;
    const float grow = scale.x * (object.mStandOut ? kStandOutScale.x : 1.0f);
    const float width = static_cast<float>(unit.mWidth) * grow;
    const float height = static_cast<float>(unit.mHeight) * grow;
    // One flag tells for the whole extent whether it grows with depth, so the first unit counted
    // sets it and later ones must agree.
    const bool sameRule =
        extent.kind == PlacementExtent::EMPTY || unit.mFixedScreenSize == extent.growsWithDepth;
    // A negative scale turns the box over: the units are asked one by one then.
    if (!renderState(unit).sizeKnown || scale.x != scale.y || scale.x != scale.z || !sameRule ||
        !(grow >= 0 && std::isfinite(width) && std::isfinite(height)))
        return false;
    // Several texts share one box, the maximum taken by side: 80 x 12 and 50 x 20 give 80 x 20.
    extent.textWidth = std::max(extent.textWidth, width);
    extent.textHeight = std::max(extent.textHeight, height);
    extent.hasText = true;
    extent.kind = PlacementExtent::BOX;
    extent.growsWithDepth = unit.mFixedScreenSize;
    return true;
}

// Sums up the visible units in one box about the anchor, before view depth and distance scale, so
// that a moving camera alone does not alter it. What a single box cannot express, such as units of
// both size rules or unequal scales, becomes PER_UNIT, and the edges are then left unset.
void LabelRenderer::takeExtent(const LabelObject& object, PlacementExtent& extent) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    extent = PlacementExtent();
    // Stand-out and the units' change count are kept beside the box they went into, so that a
    // later difference shows the extent to be stale.
    extent.standOut = object.mStandOut;
    extent.unitsChange = object.mUnitsChange;
    extent.kind = PlacementExtent::EMPTY;
    // Under text anchors the text is kept apart: see PlacementExtent::anchored.
    extent.anchored = !TextAnchors::of(object).empty();
    // An inverted box, so that the first unit's edges replace all four.
    float left = inf, right = -inf, bottom = inf, top = -inf;
    for (const auto& unitEntry : object.mLabelUnits) {
        const LabelUnit& unit = *unitEntry.second;
        if (!unit.mVisible)
            continue;
        if (extent.anchored && unit.mUnitType == LabelUnit::UT_TEXT &&
            !takeAnchoredText(object, unit, extent)) {
            extent.kind = PlacementExtent::PER_UNIT;
            return;
        }
        // Already counted by takeAnchoredText; its own origin and offset must not widen the box of
        // the other units.
        if (extent.anchored && unit.mUnitType == LabelUnit::UT_TEXT)
            continue;
        const Vector3& scale = unit.mScale;
        const bool sameRule =
            extent.kind == PlacementExtent::EMPTY || unit.mFixedScreenSize == extent.growsWithDepth;
        const auto origin = static_cast<unsigned int>(unit.mOriginType);
        // Text without a size has no box yet, and an origin out of range would leave the four
        // factors below uninitialised.
        if ((unit.mUnitType == LabelUnit::UT_TEXT && !renderState(unit).sizeKnown) ||
            scale.x != scale.y || scale.x != scale.z || !sameRule ||
            origin > LabelUnit::LUO_BOTTOM_RIGHT) {
            extent.kind = PlacementExtent::PER_UNIT;
            return;
        }
        float originLeft, originRight, originTop, originBottom;
        getOriginFactors(unit.mOriginType, originLeft, originRight, originTop, originBottom);
        const AxisBox box = axisBox(object, unit, TextAnchors::own(unit), originLeft, originRight,
                                    originTop, originBottom);
        const float l = box.left, r = box.right, t = box.top, b = box.bottom;
        // Huge sizes or offsets can overflow, and min and max would pass over a NaN unnoticed, so
        // both are caught before they reach the box.
        if (!(std::isfinite(l) && std::isfinite(r) && std::isfinite(t) && std::isfinite(b))) {
            extent.kind = PlacementExtent::PER_UNIT;
            return;
        }
        left = std::min(left, std::min(l, r));
        right = std::max(right, std::max(l, r));
        bottom = std::min(bottom, std::min(t, b));
        top = std::max(top, std::max(t, b));
        extent.kind = PlacementExtent::BOX;
        extent.growsWithDepth = unit.mFixedScreenSize;
    }
    // With no visible unit, or anchored text alone, the edges stay inverted and infinite. In the
    // second case the kind is BOX all the same, so hasText and the text size carry the extent.
    extent.left = left;
    extent.right = right;
    extent.bottom = bottom;
    extent.top = top;
}

} // namespace Orv
