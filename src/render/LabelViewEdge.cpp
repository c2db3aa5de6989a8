// The label pass's test for objects at the edge of the view: whether any part of an object's quads
// lies inside the viewport, for objects whose position has left it.
#include "render/LabelPlacement.h"

#include "render/LabelPass.h"
#include "render/LabelViewRecord.h"
#include "render/TextStore.h"

namespace Orv {

void LabelPlacement::measureTextUnit(LabelUnit* unit) {
    mPass.text->measureInto(*unit);
}

bool LabelPlacement::unitRect(const LabelObject& object, LabelUnit& unit, ScreenRect& rect) {
    return QuadGeometry::unitRect(mPass.quadView(mRecord.view), object, unit, rect);
}

bool LabelPlacement::partlyInView(LabelObject& object) {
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
