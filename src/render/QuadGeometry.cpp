/*
 * Works out where a unit's quad lies about its object's anchor, as corners in world space and as a
 * rectangle in viewport pixels. buildQuad makes the corners, handing over to buildScreenQuad in
 * LSM_SCREEN_PIXELS, and projectQuad then gives their rectangle. unitRect reaches the same
 * rectangle without a quad where the set's axes are the camera's, and takeExtent folds an object's
 * visible units into one box that leaves depth and distance scale out. screenViewOf and
 * distanceViewOf prepare the camera terms these paths read. The paths must agree on the order of
 * scale, offset and distance scale, and buildQuad and unitRect share the origin factors kept in
 * the view's lastOrigin.
 */
#include "render/QuadGeometry.h"

#include "Orv/Matrix4.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "render/DistanceRules.h"
#include "render/LabelTreeAccess.h"
#include "render/ObjectRenderState.h"
#include "render/OriginFactors.h"
#include "render/TextAnchors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orv {

namespace QuadGeometry {

namespace {

using Tree = LabelTreeAccess;

// The three components must stay equal: axisBox and takeAnchoredText use x alone for both width
// and height.
const Vector3 kStandOutScale(1.2f, 1.2f, 1.2f);

/// buildQuad in LSM_SCREEN_PIXELS, after the origin factors and texture rectangle are set.
bool buildScreenQuad(const QuadView& view, const LabelObject& object, LabelUnit& unit,
                     const UnitPlacement& place, const OriginFactors& origin, UnitQuad& quad);

} // namespace

void getOriginFactors(LabelUnit::LabelUnitOrigin origin, float& left, float& right, float& top,
                      float& bottom) {
    // For an origin that has no factors the four outputs are left as they were, so the caller must
    // have set them or have ruled such an origin out.
    if (const OriginFactors* factors = originFactors(origin)) {
        left = factors->left;
        right = factors->right;
        top = factors->top;
        bottom = factors->bottom;
    }
}

UnitPlacement placementOf(const QuadView& view, const LabelObject& object, const LabelUnit& unit) {
    // Without declutter the anchor index is 0, whatever the object's state holds.
    return TextAnchors::placement(unit, TextAnchors::of(object),
                                  view.declutter ? renderState(object).anchor : 0);
}

bool buildQuad(const QuadView& view, const LabelObject& object, LabelUnit& unit, UnitQuad& quad) {
    const UnitPlacement place = placementOf(view, object, unit);
    // A reference, not a copy: for an origin without factors getOriginFactors writes nothing, and
    // the unit takes the factors of the last one built with this view.
    OriginFactors& origin = view.lastOrigin;
    getOriginFactors(place.origin, origin.left, origin.right, origin.top, origin.bottom);
    UnitRenderState& drawn = renderState(unit);
    quad.texLeft = drawn.texLeft;
    quad.texTop = drawn.texTop;
    quad.texRight = drawn.texRight;
    quad.texBottom = drawn.texBottom;
    // The bounds start at the anchor itself, so they contain it even when the quad lies to one
    // side: corners from x 10 to 50 give 0 to 50. When buildScreenQuad refuses the unit they stay
    // at zero.
    drawn.quadMin = Vector3::ZERO;
    drawn.quadMax = Vector3::ZERO;
    if (view.sizeMode == LSM_SCREEN_PIXELS)
        return buildScreenQuad(view, object, unit, place, origin, quad);

    const LabelSet* set = Tree::setOf(object);
    const SetRenderState& axes = renderState(*set);
    const float width = static_cast<float>(renderState(unit).width);
    const float height = static_cast<float>(renderState(unit).height);
    const Vector3 leftEdge = axes.rightAxis * (width * origin.left);
    const Vector3 rightEdge = axes.rightAxis * (width * origin.right);
    const Vector3 topEdge = axes.upAxis * (height * origin.top);
    const Vector3 bottomEdge = axes.upAxis * (height * origin.bottom);
    Vector3* corners = quad.corners;
    // Corner order is bottom left, bottom right, top left, top right; buildScreenQuad fills the
    // same order.
    corners[0] = leftEdge + bottomEdge;
    corners[1] = rightEdge + bottomEdge;
    corners[2] = leftEdge + topEdge;
    corners[3] = rightEdge + topEdge;

    const float viewDepth = renderState(object).viewDepth;
    const float grow = DistanceRules::scaleOf(object, renderState(object));
    // The order of the steps decides what scales what. The unit's scale and the stand-out scale
    // come before the offset and leave it alone; depth and distance scale come after and multiply
    // it too. A right edge at 50 that stands out goes to 60, an offset of 5 makes it 65, and at
    // depth 10 with a fixed screen size and a distance scale of 1 it ends at 650.
    for (int k = 0; k < 4; ++k) {
        Vector3& corner = corners[k];
        // The scale works on the world components of the corner, not along the set's axes, so an
        // uneven scale skews a turned quad. That is why unitRect and takeExtent take their short
        // way just for even scales.
        corner = corner * Tree::scaleOf(unit);
        if (Tree::standsOut(object))
            corner = corner * kStandOutScale;
        if (place.offsetOn)
            corner = corner + (axes.rightAxis * place.offset.x + axes.upAxis * place.offset.y);
        // A perspective camera divides by depth; multiplying by it here cancels that, so that the
        // unit keeps its size on screen.
        if (Tree::fixedScreenSize(unit))
            corner = corner * (viewDepth * grow);
        else if (grow != 1)
            corner = corner * grow;
        drawn.quadMin.makeFloor(corner);
        drawn.quadMax.makeCeil(corner);
    }
    return true;
}

namespace {

bool buildScreenQuad(const QuadView& view, const LabelObject& object, LabelUnit& unit,
                     const UnitPlacement& place, const OriginFactors& origin, UnitQuad& quad) {
    const float originLeft = origin.left, originRight = origin.right;
    const float originTop = origin.top, originBottom = origin.bottom;
    const float pixelRatio = view.pixelRatio;
    // Cleared ahead of the early returns, so that a unit refused for its view or anchor leaves a
    // quad without extent rather than the corners of an earlier one.
    for (Vector3& corner : quad.corners)
        corner = Vector3::ZERO;
    quad.screen = ScreenRect();
    const ScreenView& sv = view.screen;
    if (!sv.valid)
        return false;
    // The anchor in viewport pixels from the top-left, and the world length of one pixel on the
    // plane through it that faces the camera (w is the anchor's depth for a perspective camera
    // and 1 for an orthographic one).
    const Vector3& p = renderState(object).derivedPosition;
    const float w = sv.toW.dotProduct(p) + sv.toW0;
    // Refuses an anchor at or behind the camera plane before the division by w. Written as a
    // negation so that a value that is not a number is refused as well; the test of the anchor's
    // pixels below works the same way.
    if (!(w > 0))
        return false;
    const float anchorX = (sv.toX.dotProduct(p) + sv.toX0) / w + sv.centreX;
    const float anchorY = sv.centreY - (sv.toY.dotProduct(p) + sv.toY0) / w;
    if (!(std::fabs(anchorX) < kMaxAnchorPixels && std::fabs(anchorY) < kMaxAnchorPixels))
        return false;
    // Lengths in pixels times these are world lengths at the anchor's depth; the corners below are
    // made with them.
    const float pixelX = w * sv.pixelX, pixelY = w * sv.pixelY;

    // Text cells hold their texels at the ratio already; pictures are scaled to it here. Scale
    // stretches along the screen's axes; offsets are label pixels at any ratio.
    // The scale by distance multiplies the pixel size, offsets included.
    const float grow = DistanceRules::scaleOf(object, renderState(object));
    const float sizeScale = Tree::isText(unit) ? 1.0f : pixelRatio;
    float scaleX = Tree::scaleOf(unit).x * sizeScale * grow,
          scaleY = Tree::scaleOf(unit).y * sizeScale * grow;
    if (Tree::standsOut(object)) {
        scaleX *= kStandOutScale.x;
        scaleY *= kStandOutScale.y;
    }
    const float width = static_cast<float>(renderState(unit).width) * scaleX;
    const float height = static_cast<float>(renderState(unit).height) * scaleY;
    // Pixel y grows downwards while the origin factors and offsets grow upwards, hence the minus
    // signs for top here and in the offset.
    float left = anchorX + width * originLeft, top = anchorY - height * originTop;
    // The unit's scale and the stand-out scale are left out of the offset, as in buildQuad; the
    // pixel ratio applies to it for text as well as pictures.
    if (place.offsetOn) {
        left += place.offset.x * pixelRatio * grow;
        top -= place.offset.y * pixelRatio * grow;
    }
    ScreenRect& rect = quad.screen;
    const LabelSet* set = Tree::setOf(object);
    const SetRenderState& axes = renderState(*set);
    if (Tree::hasCommonDirection(*set)) {
        // Turned about the set's common direction the quad need not line up with the pixel grid:
        // it keeps its size in pixels at the anchor, unsnapped, and the rectangle bounds it.
        const float leftEdge = (left - anchorX) * pixelX;
        const float rightEdge = leftEdge + width * (originRight - originLeft) * pixelX;
        const float topEdge = (anchorY - top) * pixelY;
        const float bottomEdge = topEdge - height * (originTop - originBottom) * pixelY;
        quad.corners[0] = axes.rightAxis * leftEdge + axes.upAxis * bottomEdge;
        quad.corners[1] = axes.rightAxis * rightEdge + axes.upAxis * bottomEdge;
        quad.corners[2] = axes.rightAxis * leftEdge + axes.upAxis * topEdge;
        quad.corners[3] = axes.rightAxis * rightEdge + axes.upAxis * topEdge;
        // Starts from a rectangle that holds nothing, so that the four projected corners alone
        // decide the bounds.
        rect = ScreenRect::nowhere();
        for (const Vector3& corner : quad.corners) {
            const Vector3 q = p + corner;
            const float qw = sv.toW.dotProduct(q) + sv.toW0;
            // The turned quad can reach behind the camera although its anchor is in front. Such a
            // corner has no pixel, so the whole unit is refused, and its bounds are still zero
            // because they are taken further down.
            if (!(qw > 0))
                return false;
            rect.extend((sv.toX.dotProduct(q) + sv.toX0) / qw + sv.centreX,
                        sv.centreY - (sv.toY.dotProduct(q) + sv.toY0) / qw);
        }
    } else {
        rect.left = snapToPixel(left);
        rect.top = snapToPixel(top);
        // The size is snapped by itself and added to the snapped corner. Snapping the right and
        // bottom edges on their own could make the quad a pixel wider or narrower as the anchor
        // moves by fractions of a pixel.
        rect.right = rect.left + snapToPixel(width * (originRight - originLeft));
        rect.bottom = rect.top + snapToPixel(height * (originTop - originBottom));

        const Vector3& right = sv.right;
        const Vector3& up = sv.up;
        // The corners are made from the snapped rectangle, not from left and top, so that what is
        // drawn covers the pixels the rectangle names. With the anchor at 100.3, a snapped left
        // edge of 90 and 0.01 world units a pixel, the edge lies at -0.103 along the camera's
        // right axis.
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
    // Widens the bounds buildQuad set to zero, so they include the anchor here too.
    for (const Vector3& corner : quad.corners) {
        drawn.quadMin.makeFloor(corner);
        drawn.quadMax.makeCeil(corner);
    }

    // Text shows the whole drawn box of its cell, one texel a pixel at scale 1: the rectangle
    // about the cell's centre, widened to the unit's size in texels.
    if (Tree::isText(unit)) {
        // Replaces the rectangle buildQuad copied, in the quad alone; the unit's own state keeps
        // its cell. A unit 40 texels wide in a buffer of 1024 reaches 40 * 0.5 / 1024 = 0.0195 to
        // either side of the centre, 40 texels in all.
        const float centreU = (drawn.texLeft + drawn.texRight) * 0.5f;
        const float centreV = (drawn.texTop + drawn.texBottom) * 0.5f;
        const float halfU = static_cast<float>(renderState(unit).width) * sv.halfTexelU;
        const float halfV = static_cast<float>(renderState(unit).height) * sv.halfTexelV;
        quad.texLeft = centreU - halfU;
        quad.texRight = centreU + halfU;
        quad.texTop = centreV - halfV;
        quad.texBottom = centreV + halfV;
    }
    return true;
}

} // namespace

ScreenView screenViewOf(const LabelView& labelView, uint32 bufferWidth, uint32 bufferHeight) {
    ScreenView sv;
    // A viewport without area is refused, since the pixel sizes below divide by its width and
    // height.
    sv.valid = labelView.hasViewport && labelView.width > 0 && labelView.height > 0;
    if (!sv.valid)
        return sv;
    const Matrix4& view = labelView.view;
    const Matrix4& projection = labelView.projection;
    const Matrix4 toClip = projection * view;
    const float width = labelView.width;
    const float height = labelView.height;
    // Clip x and y already scaled to half the viewport, so that x / w + centre is the pixel.
    sv.toX = Vector3(toClip[0][0], toClip[0][1], toClip[0][2]) * (0.5f * width);
    sv.toX0 = toClip[0][3] * 0.5f * width;
    sv.toY = Vector3(toClip[1][0], toClip[1][1], toClip[1][2]) * (0.5f * height);
    sv.toY0 = toClip[1][3] * 0.5f * height;
    sv.toW = Vector3(toClip[3][0], toClip[3][1], toClip[3][2]);
    sv.toW0 = toClip[3][3];
    sv.centreX = 0.5f * width;
    sv.centreY = 0.5f * height;
    // World length of one pixel where w is 1; buildScreenQuad multiplies it by the anchor's w.
    // With projection[0][0] = 1.5 and a width of 800 it is 2 / 1200 = 0.00167, so at w = 6 a pixel
    // is 0.01 units.
    sv.pixelX = 2 / (projection[0][0] * width);
    sv.pixelY = 2 / (projection[1][1] * height);
    // The view matrix's rows are the camera's right and up axes in world space.
    sv.right = Vector3(view[0][0], view[0][1], view[0][2]);
    sv.up = Vector3(view[1][0], view[1][1], view[1][2]);
    // The unit's size in texels times this is half its extent in texture coordinates. The buffer's
    // sides must not be 0.
    sv.halfTexelU = 0.5f / static_cast<float>(bufferWidth);
    sv.halfTexelV = 0.5f / static_cast<float>(bufferHeight);
    return sv;
}

bool projectQuad(const QuadView& view, const LabelObject& object, const UnitQuad& quad,
                 ScreenRect& rect) {
    // Without a viewport the caller's rect is left untouched; when the projection fails further
    // down it is left as one that holds nothing.
    if (!view.view.hasViewport)
        return false;
    if (view.sizeMode == LSM_SCREEN_PIXELS) {
        // buildScreenQuad has already found the rectangle, so the quad must have been built with
        // this same view, and successfully.
        rect = quad.screen;
        return true;
    }
    const float width = view.view.width;
    const float height = view.view.height;
    rect = ScreenRect::nowhere();
    Vector3 points[4];
    for (int k = 0; k < 4; ++k)
        points[k] = renderState(object).derivedPosition + quad.corners[k];
    Real u[4], v[4];
    if (!view.view.project(points, 4, u, v))
        return false;
    // project gives fractions of the viewport, which its size turns into pixels.
    for (int k = 0; k < 4; ++k)
        rect.extend(u[k] * width, v[k] * height);
    return true;
}

DistanceView distanceViewOf(const LabelView& labelView) {
    DistanceView dv;
    dv.valid = labelView.hasViewport;
    if (!dv.valid)
        return dv;
    const Matrix4& view = labelView.view;
    const Matrix4& projection = labelView.projection;
    dv.toEyeX = Vector3(view[0][0], view[0][1], view[0][2]);
    dv.toEyeY = Vector3(view[1][0], view[1][1], view[1][2]);
    dv.toEyeZ = Vector3(view[2][0], view[2][1], view[2][2]);
    dv.eyeX0 = view[0][3];
    dv.eyeY0 = view[1][3];
    dv.eyeZ0 = view[2][3];
    dv.centreX = 0.5f * labelView.width;
    dv.centreY = 0.5f * labelView.height;
    // Pixels for each unit of sideways distance over depth. A viewport 800 wide with
    // projection[0][0] = 1.5 gives 400 * 1.5 = 600, so a point 2 to the right at depth 10 lies 120
    // pixels right of the centre.
    dv.pixelsX = dv.centreX * projection[0][0];
    dv.pixelsY = dv.centreY * projection[1][1];
    dv.perspective = !labelView.orthographic;
    return dv;
}

// Gives the box along the right and up axes from the anchor, top being the larger y for a positive
// scale. Depth and distance scale are left to the caller, which can multiply the whole box by them
// as buildQuad does its corners. A width of 80 with factors -0.5 and 0.5, standing out, gives -48
// to 48, and an offset of 10 moves that to -38 to 58.
AxisBox axisBox(const LabelObject& object, const LabelUnit& unit, const UnitPlacement& place,
                float originLeft, float originRight, float originTop, float originBottom) {
    // The corners as buildQuad makes them, for a unit scaled alike on every axis.
    const float grow = Tree::scaleOf(unit).x * (Tree::standsOut(object) ? kStandOutScale.x : 1.0f);
    const float width = static_cast<float>(renderState(unit).width) * grow;
    const float height = static_cast<float>(renderState(unit).height) * grow;
    AxisBox box{width * originLeft, width * originRight, height * originTop, height * originBottom};
    if (place.offsetOn) {
        box.left += place.offset.x;
        box.right += place.offset.x;
        box.top += place.offset.y;
        box.bottom += place.offset.y;
    }
    return box;
}

bool unitRect(const QuadView& view, const LabelObject& object, LabelUnit& unit, ScreenRect& rect) {
    const DistanceView& dv = view.distance;
    const Vector3& scale = Tree::scaleOf(unit);
    // The short way needs axes that are the camera's and one scale for all components. A common
    // direction turns the axes, and an uneven scale acts on world components, so these units are
    // built and projected in full.
    if (!dv.valid || view.sizeMode != LSM_DISTANCE ||
        Tree::hasCommonDirection(*Tree::setOf(object)) || scale.x != scale.y ||
        scale.x != scale.z) {
        UnitQuad quad;
        if (!buildQuad(view, object, unit, quad)) {
            // A unit that cannot be built gets a rectangle that overlaps nothing and still counts
            // as answered; false is left for a failed projection.
            rect = ScreenRect::nowhere();
            return true;
        }
        return projectQuad(view, object, quad, rect);
    }

    // The set's axes are the camera's, so a corner a along the right axis and b along the up
    // axis from the anchor lies a and b from it in camera space, at the anchor's depth.
    const Vector3& p = renderState(object).derivedPosition;
    const float eyeZ = dv.toEyeZ.dotProduct(p) + dv.eyeZ0;
    // The camera looks along negative z, so an anchor in front has a negative eyeZ. One that is
    // not, or is not a number, returns false with rect untouched.
    if (!(eyeZ < 0))
        return false;
    const float eyeX = dv.toEyeX.dotProduct(p) + dv.eyeX0;
    const float eyeY = dv.toEyeY.dotProduct(p) + dv.eyeY0;
    // An orthographic camera does not shrink with depth, so its divisor is 1.
    const float w = dv.perspective ? -eyeZ : 1.0f;
    const float perW = 1 / w;
    const float perX = dv.pixelsX * perW, perY = dv.pixelsY * perW;

    const UnitPlacement place = placementOf(view, object, unit);
    // Shares the factors buildQuad keeps in the view, so that an origin without factors gets the
    // same values on either way.
    OriginFactors& origin = view.lastOrigin;
    getOriginFactors(place.origin, origin.left, origin.right, origin.top, origin.bottom);
    const AxisBox box =
        axisBox(object, unit, place, origin.left, origin.right, origin.top, origin.bottom);
    const ObjectRenderState& state = renderState(object);
    // Multiplies the finished box, offset included, as the last step of buildQuad's corner loop
    // does.
    const float depth = (Tree::fixedScreenSize(unit) ? state.viewDepth : 1.0f) *
                        DistanceRules::scaleOf(object, state);
    const float x0 = dv.centreX + (eyeX + box.left * depth) * perX;
    const float x1 = dv.centreX + (eyeX + box.right * depth) * perX;
    const float y0 = dv.centreY - (eyeY + box.top * depth) * perY;
    const float y1 = dv.centreY - (eyeY + box.bottom * depth) * perY;
    // A negative scale swaps the box's sides; sorting them keeps left below right and top above
    // bottom in pixels.
    rect = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    return true;
}

// Text under anchors has no fixed box, as its place depends on the anchor in use, so the largest
// width and the largest height are kept instead, perhaps from different units. On false the extent
// is unchanged and takeExtent falls back to PER_UNIT.
bool takeAnchoredText(const LabelObject& object, const LabelUnit& unit, PlacementExtent& extent) {
    const Vector3& scale = Tree::scaleOf(unit);
    const float grow = scale.x * (Tree::standsOut(object) ? kStandOutScale.x : 1.0f);
    const float width = static_cast<float>(renderState(unit).width) * grow;
    const float height = static_cast<float>(renderState(unit).height) * grow;
    // One depth rule must hold for the whole extent, since it is scaled as one: the first unit
    // taken sets the rule and a later one with the other rule is refused.
    const bool sameRule = extent.kind == PlacementExtent::EMPTY ||
                          Tree::fixedScreenSize(unit) == extent.growsWithDepth;
    // A negative scale turns the box over: the units are asked one by one then.
    if (!renderState(unit).sizeKnown || scale.x != scale.y || scale.x != scale.z || !sameRule ||
        !(grow >= 0 && std::isfinite(width) && std::isfinite(height)))
        return false;
    extent.textWidth = std::max(extent.textWidth, width);
    extent.textHeight = std::max(extent.textHeight, height);
    extent.hasText = true;
    extent.kind = PlacementExtent::BOX;
    extent.growsWithDepth = Tree::fixedScreenSize(unit);
    return true;
}

// Ends in one of three kinds: EMPTY when no unit is visible, BOX when one box scaled as a whole
// stands for the units, and PER_UNIT as soon as one unit breaks that, after which the rest are not
// looked at.
void takeExtent(const LabelObject& object, PlacementExtent& extent) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    extent = PlacementExtent();
    extent.standOut = Tree::standsOut(object);
    extent.unitsChange = Tree::unitsChange(object);
    extent.kind = PlacementExtent::EMPTY;
    // Under text anchors the text is kept apart: see PlacementExtent::anchored.
    extent.anchored = !TextAnchors::of(object).empty();
    // Inside out, so that the first box replaces all four. They stay so when the object shows
    // nothing but anchored text: the kind is then BOX, yet left is above right and the size is in
    // textWidth and textHeight.
    float left = inf, right = -inf, bottom = inf, top = -inf;
    for (const auto& unitEntry : Tree::units(object)) {
        const LabelUnit& unit = *unitEntry.second;
        if (!Tree::visible(unit))
            continue;
        if (extent.anchored && Tree::isText(unit) && !takeAnchoredText(object, unit, extent)) {
            extent.kind = PlacementExtent::PER_UNIT;
            return;
        }
        // Already taken by the call in the condition above, so it must not enter the box as well.
        if (extent.anchored && Tree::isText(unit))
            continue;
        const Vector3& scale = Tree::scaleOf(unit);
        const bool sameRule = extent.kind == PlacementExtent::EMPTY ||
                              Tree::fixedScreenSize(unit) == extent.growsWithDepth;
        // Unsigned, so that a negative origin becomes a large number and fails the range test
        // below. That test has to come before getOriginFactors, which would leave the four local
        // factors unset for an origin it does not know.
        const auto origin = static_cast<unsigned int>(unit.getOriginType());
        if ((Tree::isText(unit) && !renderState(unit).sizeKnown) || scale.x != scale.y ||
            scale.x != scale.z || !sameRule || origin > LabelUnit::LUO_BOTTOM_RIGHT) {
            extent.kind = PlacementExtent::PER_UNIT;
            return;
        }
        float originLeft, originRight, originTop, originBottom;
        getOriginFactors(unit.getOriginType(), originLeft, originRight, originTop, originBottom);
        const AxisBox box = axisBox(object, unit, TextAnchors::own(unit), originLeft, originRight,
                                    originTop, originBottom);
        const float l = box.left, r = box.right, t = box.top, b = box.bottom;
        // Checked before the merge, because a comparison with a value that is not a number is
        // false and min or max could silently drop it.
        if (!(std::isfinite(l) && std::isfinite(r) && std::isfinite(t) && std::isfinite(b))) {
            extent.kind = PlacementExtent::PER_UNIT;
            return;
        }
        // The inner min and max put the sides in order when a negative scale has turned the box
        // over; the outer ones merge it with the units before.
        left = std::min(left, std::min(l, r));
        right = std::max(right, std::max(l, r));
        bottom = std::min(bottom, std::min(t, b));
        top = std::max(top, std::max(t, b));
        extent.kind = PlacementExtent::BOX;
        extent.growsWithDepth = Tree::fixedScreenSize(unit);
    }
    extent.left = left;
    extent.right = right;
    extent.bottom = bottom;
    extent.top = top;
}

} // namespace QuadGeometry

} // namespace Orv
