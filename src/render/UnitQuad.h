// The quad and screen rectangle of one unit as the pass builds them; plain values passed between
// the renderer's stages.
#pragma once
#include "Orv/Vector3.h"

namespace Orv {

/// A rectangle of the viewport in pixels from its top-left corner (x right, y down).
struct ScreenRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

/// One unit's quad as the pass builds it. Valid until the unit is built again.
struct UnitQuad {
    /// World-space offsets from the object's position, in the triangle strip's order:
    /// bottom-left, bottom-right, top-left, top-right.
    Vector3 corners[4];
    /// In screen-pixel mode: the viewport pixels the quad covers, whole numbers.
    ScreenRect screen;
    /// Texture rectangle to draw (u left, v top, u right, v bottom), within the unit's texture.
    float texLeft = 0, texTop = 0, texRight = 0, texBottom = 0;
};

} // namespace Orv
