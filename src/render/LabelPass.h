// What every stage of a label pass builds against: the renderer's modes, the pass's number and
// the views taken from the pass's view.
#pragma once
#include "render/OriginFactors.h"
#include "render/QuadGeometry.h"

#include "OrvLabel/OrvLabelManager.h"

namespace Orv {

class TextStore;

/// Owned by the renderer, which sets its modes between passes and takes the views as a pass
/// needs them; the selection, the placement and the build stage read it (each holds it by
/// reference for the renderer's life). `lastOrigin` is the one value the stages write.
struct LabelPass {
    /// Render buffer texels, for the screen view's half-texel inset.
    uint32 bufferWidth = 0, bufferHeight = 0;
    LabelSizeMode sizeMode = LSM_DISTANCE;
    float pixelRatio = 1.0f; ///< screen pixels per label pixel in LSM_SCREEN_PIXELS
    bool declutter = false;
    float depthScale = 0.001f; ///< camera distance to view depth
    uint32 maxRenderNum = 300; ///< objects drawn at most
    uint64_t count = 0;        ///< passes run before this one (after it, once it is done)
    /// Not owned: the text store of the cell mode, which measures text; set at the pass's start.
    const TextStore* text = nullptr;
    /// The last pass's views that took them; see QuadGeometry.
    QuadGeometry::ScreenView screen;
    QuadGeometry::DistanceView distance;
    /// See QuadGeometry::QuadView::lastOrigin; LUO_CENTER's before the first unit is built.
    OriginFactors lastOrigin{-0.5f, 0.5f, 0.5f, -0.5f};

    /// The screen view of `view`.
    void takeScreenView(const LabelView& view) {
        screen = QuadGeometry::screenViewOf(view, bufferWidth, bufferHeight);
    }
    /// The distance view of `view`.
    void takeDistanceView(const LabelView& view) { distance = QuadGeometry::distanceViewOf(view); }
    /// What this pass's quads through `view` are built against; valid while `view` is.
    QuadGeometry::QuadView quadView(const LabelView& view) {
        return {view, screen, distance, lastOrigin, sizeMode, pixelRatio, declutter};
    }
};

} // namespace Orv
