// LabelRenderer's test for objects at the edge of the view: whether any part of an object's quads
// lies inside the viewport, for objects whose position has left it.
#include "render/LabelRenderer.h"

namespace Orv {

bool LabelRenderer::partlyInView(LabelObject& object) {
    const LabelView& view = mRecord.view;
    if (!view.hasViewport)
        return false;
    ScreenRect box;
    bool unsized = false;
    if (!objectRect(object, true, box, unsized) || !isFinite(box))
        return false;
    return overlaps(box, ScreenRect{0, 0, view.width, view.height});
}

} // namespace Orv
