#pragma once
// The placement's rectangles from an object's extent, in distance mode for camera-facing axes:
// the anchor projected once, then any box about it. Inline: the placement asks this of every
// candidate, and of each of its text anchors.
#include "render/ObjectRenderState.h"
#include "render/QuadGeometry.h"

#include <algorithm>
#include <limits>

namespace Orv {

namespace QuadGeometry {

/// `anchor` (world space) in camera space, and the pixels a world unit spans at it.
inline AnchorView viewOfAnchor(const DistanceView& dv, const Vector3& anchor) {
    const Vector3& p = anchor;
    const float eyeZ = dv.toEyeZ.x * p.x + dv.toEyeZ.y * p.y + dv.toEyeZ.z * p.z + dv.eyeZ0;
    const float eyeX = dv.toEyeX.x * p.x + dv.toEyeX.y * p.y + dv.toEyeX.z * p.z + dv.eyeX0;
    const float eyeY = dv.toEyeY.x * p.x + dv.toEyeY.y * p.y + dv.toEyeY.z * p.z + dv.eyeY0;
    // Not in front of the camera: NaN, which no rectangle test passes.
    const float w =
        eyeZ < 0 ? (dv.perspective ? -eyeZ : 1.0f) : std::numeric_limits<float>::quiet_NaN();
    const float perW = 1 / w;
    return {eyeX, eyeY, dv.pixelsX * perW, dv.pixelsY * perW};
}

/// extentRect from the anchor's view, for a box with those edges.
inline ScreenRect rectAbout(const DistanceView& dv, const AnchorView& at, float depth, float left,
                            float right, float top, float bottom) {
    // As unitRect: x and y change monotonically with the offsets along the axes, so the box's
    // edges give the union's edges. Without a branch: the answers follow no pattern.
    const float x0 = dv.centreX + (at.eyeX + left * depth) * at.perX;
    const float x1 = dv.centreX + (at.eyeX + right * depth) * at.perX;
    const float y0 = dv.centreY - (at.eyeY + top * depth) * at.perY;
    const float y1 = dv.centreY - (at.eyeY + bottom * depth) * at.perY;
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

/// The viewport rectangle of an object anchored at `anchor` (world space) whose placement extent
/// is a box: the union of the rectangles unitRect finds for the units the extent was taken from
/// (for a set unitRect finds without quads), the box multiplied by `depth` (the view depth, or
/// 1). Not finite where the anchor is not in front of the camera.
inline ScreenRect extentRect(const DistanceView& dv, const Vector3& anchor, float depth,
                             const PlacementExtent& extent) {
    return rectAbout(dv, viewOfAnchor(dv, anchor), depth, extent.left, extent.right, extent.top,
                     extent.bottom);
}

} // namespace QuadGeometry

} // namespace Orv
