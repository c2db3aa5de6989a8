// What one labelled view keeps from its last pass: plain values its picking reads.
#pragma once
#include "render/LabelDrawList.h"
#include "render/LabelRenderList.h"
#include "render/LabelView.h"

namespace Orv {

/// One view's pass as it was: the view, the objects it selected and drew, and its draw list.
/// Owned by the renderer, one per labelled view; valid until that view's next pass.
struct LabelViewRecord {
    LabelView view;
    LabelRenderList renderList;
    LabelDrawList drawList;
    uint32 drawnObjects = 0; ///< objects of which at least one quad was drawn
    /// Whether picking reads drawList (every mode but the fixed cells without decluttering at
    /// distance size, where it reads the boxes of the drawn objects' units as last built).
    bool picksDrawn = false;
    bool screenPicks =
        false; ///< whether screen picks may use the view: a pass ran, its camera lives
};

} // namespace Orv
