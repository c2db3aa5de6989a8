// Picking: the unit under a ray or a viewport pixel in what one view's last pass drew.
#pragma once
#include "Orv/Ray.h"

namespace Orv {

class LabelUnit;
struct LabelViewRecord;

/// With record.picksDrawn, the last drawn (topmost) quad the ray meets; a unit that drew nothing
/// is never found. Otherwise the boxes of the drawn objects' units as last built, nearest object
/// first, units in name order. Null when nothing is met.
LabelUnit* pickByRay(const LabelViewRecord& record, const Ray& ray);
/// (x, y) in pixels of the record's viewport; null without one or once its camera went. Quads
/// drawn on whole pixels are met by their rectangle, to the pixel.
LabelUnit* pickAtScreen(const LabelViewRecord& record, int x, int y);

} // namespace Orv
