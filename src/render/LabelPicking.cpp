// Picking in a view's record: among the quad boxes the last pass built or the quads it drew.
#include "render/LabelPicking.h"
#include "render/LabelViewRecord.h"

#include "engine/core/Assert.h"

#include "Orv/AxisAlignedBox.h"
#include "Orv/Math.h"
#include "OrvLabel/OrvLabelObject.h"
#include "render/ObjectRenderState.h"

namespace Orv {

namespace {

/// Whether the ray meets the parallelogram of strip corners c0 (bottom-left), c1 (bottom-right)
/// and c2 (top-left), edges included. One with no area is never met.
bool meetsQuad(const Ray& ray, const Vector3& c0, const Vector3& c1, const Vector3& c2) {
    const Vector3 across = c1 - c0, upward = c2 - c0;
    const Vector3 normal = across.crossProduct(upward);
    const Real facing = normal.dotProduct(ray.getDirection());
    if (!(facing != 0))
        return false;
    const Real t = normal.dotProduct(c0 - ray.getOrigin()) / facing;
    if (!(t >= 0))
        return false;
    const Vector3 hit = ray.getPoint(t) - c0;
    // Coordinates along the two edges, through the reciprocal edges in the plane.
    const Vector3 toAcross = upward.crossProduct(normal), toUp = normal.crossProduct(across);
    const Real s = hit.dotProduct(toAcross) / across.dotProduct(toAcross);
    const Real r = hit.dotProduct(toUp) / upward.dotProduct(toUp);
    return s >= 0 && s <= 1 && r >= 0 && r <= 1;
}

/// The last drawn quad the ray meets, or the one covering pixel (x, y) where it lies on whole
/// pixels; null when none.
LabelUnit* pickDrawn(const LabelDrawList& list, const Ray& ray, const float* pixel) {
    // The last drawn lies on top: the list is read backwards.
    for (uint32 i = list.quadCount(); i-- > 0;) {
        const LabelDrawnQuad& quad = list.quads[i];
        if (!quad.unit)
            continue;
        bool hit;
        const bool boxed = quad.pickBox != LabelDrawnQuad::kNoBox;
        if (pixel && quad.onPixels) {
            // Whole pixels: the pixel whose top-left corner is (x, y) is covered, to the pixel.
            const ScreenRect& r = quad.pixels;
            hit = r.left <= pixel[0] && pixel[0] < r.right && r.top <= pixel[1] &&
                  pixel[1] < r.bottom;
        } else if (boxed) {
            const Vector3* c = list.pickBoxes[quad.pickBox].corners;
            hit = meetsQuad(ray, c[0], c[1], c[2]);
        } else {
            const LabelVertex* v = &list.vertices[std::size_t(i) * LabelDrawList::kQuadVertices];
            hit = meetsQuad(ray, v[0].anchor + v[0].offset, v[1].anchor + v[1].offset,
                            v[2].anchor + v[2].offset);
        }
        if (hit)
            return const_cast<LabelUnit*>(quad.unit);
    }
    return nullptr;
}

} // namespace

LabelUnit* pickByRay(const LabelViewRecord& record, const Ray& ray) {
    if (record.picksDrawn)
        return pickDrawn(record.drawList, ray, nullptr);
    // Nearest object first, its units in name order; the first box the ray meets wins, whatever
    // its distance along the ray. A quad with no area (a box flat in two directions, as that of a
    // label at the camera's own position) is never hit.
    const std::vector<LabelObject*>& listed = record.renderList.objects();
    const uint32 drawn = record.renderList.drawnCount();
    ORV_ASSERT(drawn <= listed.size(), "the drawn objects lead the render list");
    AxisAlignedBox box;
    for (uint32 i = 0; i < drawn; ++i) {
        LabelObject* object = listed[i];
        for (auto units = object->getLabelUnitIterator(); units.hasMoreElements();
             units.moveNext()) {
            LabelUnit* unit = units.peekNextValue();
            const UnitRenderState& state = renderState(*unit);
            const Vector3 size = state.quadMax - state.quadMin;
            if (int(size.x != 0) + int(size.y != 0) + int(size.z != 0) < 2)
                continue;
            const Vector3& anchor = renderState(*object).derivedPosition;
            box.setExtents(state.quadMin + anchor, state.quadMax + anchor);
            if (Math::intersects(ray, box).first)
                return unit;
        }
    }
    return nullptr;
}

LabelUnit* pickAtScreen(const LabelViewRecord& record, int x, int y) {
    const LabelView& view = record.view;
    if (!record.screenPicks || !view.hasViewport)
        return nullptr;
    const Real u = static_cast<Real>(x) / static_cast<Real>(view.width);
    const Real v = static_cast<Real>(y) / static_cast<Real>(view.height);
    const Ray ray = view.rayAt(u, v);
    if (!record.picksDrawn)
        return pickByRay(record, ray);
    const float pixel[2] = {static_cast<float>(x), static_cast<float>(y)};
    return pickDrawn(record.drawList, ray, pixel);
}

} // namespace Orv
