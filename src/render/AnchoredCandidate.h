#pragma once
// What the placement keeps of a candidate under more than one text anchor, so that trying its
// other places reads nothing of its object: the placement meets candidates far from where their
// objects lie in memory. One cache line a candidate.
#include "OrvLabel/OrvLabelAnchor.h"
#include "render/ObjectRenderState.h"
#include "render/OriginFactors.h"
#include "render/QuadGeometry.h"
#include "render/TextAnchorTable.h"
#include "render/UnitQuad.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace Orv {

/// Filled at intake from the values the rectangle at the place tried first is made of; read only
/// when that place is taken. Valid for one pass.
struct alignas(64) AnchoredCandidate {
    /// In distance mode, the viewport pixel of the anchor (x, y) and the viewport pixels a label
    /// pixel spans along x and y (perX, perY), the extent's depth factor in them. In screen
    /// pixels, the anchor's pixel (x, y) and the offsets' factor in viewport pixels (perX).
    float x, y, perX, perY;
    /// The text's size, scaled: label pixels in distance mode, pixels in screen pixels.
    float textWidth, textHeight;
    /// The other units: in distance mode their box about the anchor in label pixels before the
    /// depth factor; in screen pixels the edges of their viewport rectangle.
    QuadGeometry::AxisBox others;
    /// Its padding (paddingAt) and entry margin (entryMarginAt), viewport pixels.
    float padding, margin;
    uint32 places; ///< the first group of its list of places in the pass's TextAnchorTable
    /// ObjectRenderState::anchorLeads as the pass began, by place modulo 4, cut to 16 bits: a
    /// guess like any filing number.
    uint16_t leads[4];
    uint8_t tried; ///< the place the candidate was settled at
    bool hasText;  ///< without text every place is the same box
    bool apart;    ///< pictures apart (LabelPlacement's Candidate::apart): the text alone
    bool screen;   ///< placed in screen pixels

    /// What both settle routes take alike: the place tried first (the state's anchor) and the
    /// leads.
    void takePlaces(const ObjectRenderState& state) {
        tried = state.anchor;
        for (std::size_t place = 0; place < 4; ++place)
            leads[place] = static_cast<uint16_t>(state.anchorLeads[place]);
    }
    /// The place tried first in `list` (the list in force): the last for one beyond it.
    const LabelAnchor& triedAnchor(const std::vector<LabelAnchor>& list) const {
        return list[std::min<std::size_t>(tried, list.size() - 1)];
    }

    /// The box the object covers about its anchor with its text at `anchor`, in label pixels
    /// before the depth factor; false for an origin outside the enumeration. Distance mode.
    bool boxAt(const LabelAnchor& anchor, QuadGeometry::AxisBox& box) const {
        // Pictures apart: the text alone, from a box that covers nothing.
        box = apart ? QuadGeometry::AxisBox{kInf, -kInf, -kInf, kInf} : others;
        if (!hasText)
            return true;
        const OriginFactors* factors = originFactors(anchor.origin);
        if (!factors)
            return false;
        // As axisBox: the widest and the tallest text give the joined box's edges.
        box.left = std::min(box.left, textWidth * factors->left + anchor.offset.x);
        box.right = std::max(box.right, textWidth * factors->right + anchor.offset.x);
        box.top = std::max(box.top, textHeight * factors->top + anchor.offset.y);
        box.bottom = std::min(box.bottom, textHeight * factors->bottom + anchor.offset.y);
        return true;
    }

    /// Places 4g to 4g + 3 (`group`) in distance mode: the edges of their viewport rectangles
    /// grown by the padding, and which of them are places with a finite rectangle. Each lane as
    /// boxAt, then the rectangle as QuadGeometry::rectAbout to within rounding in fewer steps:
    /// the axes are the camera's, right grows x, up shrinks y.
    Int4 paddedRects(const TextAnchorTable::Group& group, Float4& left, Float4& top, Float4& right,
                     Float4& bottom) const {
        Float4 boxLeft = splat(apart ? kInf : others.left);
        Float4 boxRight = splat(apart ? -kInf : others.right);
        Float4 boxTop = splat(apart ? -kInf : others.top);
        Float4 boxBottom = splat(apart ? kInf : others.bottom);
        if (hasText) {
            // std::min(a, b) is b < a ? b : a, std::max(a, b) is a < b ? b : a.
            const Float4 width = splat(textWidth), height = splat(textHeight);
            const Float4 l = width * group.left + group.offsetX;
            const Float4 r = width * group.right + group.offsetX;
            const Float4 t = height * group.top + group.offsetY;
            const Float4 b = height * group.bottom + group.offsetY;
            boxLeft = l < boxLeft ? l : boxLeft;
            boxRight = boxRight < r ? r : boxRight;
            boxTop = boxTop < t ? t : boxTop;
            boxBottom = b < boxBottom ? b : boxBottom;
        }
        const Float4 atX = splat(x), atY = splat(y), alongX = splat(perX), alongY = splat(perY);
        const Float4 pad = splat(padding);
        left = atX + boxLeft * alongX - pad;
        top = atY - boxTop * alongY - pad;
        right = atX + boxRight * alongX + pad;
        bottom = atY - boxBottom * alongY + pad;
        // As isFinite.
        const Float4 zero = splat(0);
        const Int4 finite =
            (left - left) + (top - top) + (right - right) + (bottom - bottom) == zero;
        // Without text no origin is asked: every place is the other units' box.
        return hasText ? group.valid & finite : finite;
    }

    /// The unpadded viewport rectangle of `group`'s place `lane` in screen pixels, as
    /// buildScreenQuad snaps the text; false for an origin outside the enumeration or a
    /// rectangle that is not finite.
    bool screenRectAt(const TextAnchorTable::Group& group, uint32 lane, ScreenRect& rect) const {
        if (!group.valid[lane])
            return false;
        const float factorLeft = group.left[lane], factorRight = group.right[lane];
        const float factorTop = group.top[lane], factorBottom = group.bottom[lane];
        // As buildScreenQuad: the text's corner, its offset, then whole pixels.
        float left = x + textWidth * factorLeft;
        float top = y - textHeight * factorTop;
        left += group.offsetX[lane] * perX;
        top -= group.offsetY[lane] * perX;
        rect.left = snapToPixel(left);
        rect.top = snapToPixel(top);
        rect.right = rect.left + snapToPixel(textWidth * (factorRight - factorLeft));
        rect.bottom = rect.top + snapToPixel(textHeight * (factorTop - factorBottom));
        if (!apart)
            rect.extend(ScreenRect{others.left, others.top, others.right, others.bottom});
        return isFinite(rect);
    }

private:
    static constexpr float kInf = std::numeric_limits<float>::infinity();
};
static_assert(sizeof(AnchoredCandidate) == 64, "one cache line a candidate");

} // namespace Orv
