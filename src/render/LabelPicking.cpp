// LabelRenderer's picking: the unit under a ray or a viewport pixel, found among the quad boxes
// the last pass recorded (reads the tree, changes nothing).
#include "render/LabelRenderer.h"

#include "engine/core/Assert.h"

#include "Orv/AxisAlignedBox.h"
#include "Orv/Camera.h"
#include "Orv/Math.h"
#include "Orv/Viewport.h"
#include "OrvLabel/OrvLabelObject.h"
#include "render/ObjectRenderState.h"

namespace Orv {

LabelUnit* LabelRenderer::pickByRay(const Ray& ray) {
    // Nearest object first, its units in name order; the first box the ray meets wins, whatever
    // its distance along the ray. A quad with no area (a box flat in two directions, as that of a
    // label at the camera's own position) is never hit.
    closeHoles();
    ORV_ASSERT(mRenderCount <= mRenderList.size(), "the drawn objects lead the render list");
    AxisAlignedBox box;
    for (uint32 i = 0; i < mRenderCount; ++i) {
        const LabelObject* object = mRenderList[i];
        for (const auto& unitEntry : object->mLabelUnits) {
            const LabelUnit* unit = unitEntry.second;
            const UnitRenderState& state = renderState(*unit);
            const Vector3 size = state.quadMax - state.quadMin;
            if (int(size.x != 0) + int(size.y != 0) + int(size.z != 0) < 2)
                continue;
            const Vector3& anchor = renderState(*object).derivedPosition;
            box.setExtents(state.quadMin + anchor, state.quadMax + anchor);
            if (Math::intersects(ray, box).first)
                return unitEntry.second;
        }
    }
    return nullptr;
}

LabelUnit* LabelRenderer::pickAtScreen(int x, int y) {
    if (!mCamera)
        return nullptr;
    const Viewport* viewport = mCamera->getViewport();
    if (!viewport)
        return nullptr;
    const Real u = static_cast<Real>(x) / static_cast<Real>(viewport->getActualWidth());
    const Real v = static_cast<Real>(y) / static_cast<Real>(viewport->getActualHeight());
    return pickByRay(mCamera->getCameraToViewportRay(u, v));
}

} // namespace Orv
