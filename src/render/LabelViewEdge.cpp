// LabelRenderer's test for objects at the edge of the view: whether any part of an object's quads
// lies inside the viewport, for objects whose position has left it.
#include "render/LabelRenderer.h"

#include "Orv/Camera.h"
#include "Orv/Viewport.h"

namespace Orv {

bool LabelRenderer::partlyInView(LabelObject& object) {
    const Viewport* viewport = mCamera ? mCamera->getViewport() : nullptr;
    if (!viewport)
        return false;
    ScreenRect box;
    bool unsized = false;
    if (!objectRect(object, true, box, unsized) || !isFinite(box))
        return false;
    const ScreenRect view{0, 0, static_cast<float>(viewport->getActualWidth()),
                          static_cast<float>(viewport->getActualHeight())};
    return overlaps(box, view);
}

} // namespace Orv
