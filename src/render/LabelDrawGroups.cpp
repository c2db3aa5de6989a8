#include "render/LabelRenderer.h"

#include "Orv/Camera.h"
#include "Orv/Viewport.h"

#include <algorithm>

namespace Orv {

namespace {

/// Quads whose rectangles come this close may still share a pixel once rasterised.
constexpr float RASTER_MARGIN = 1.0f; // viewport pixels

} // namespace

void LabelRenderer::groupPendingDraws() {
    // A draw joins the latest run of its material unless a draw it overlaps went into a later
    // run: it then moves ahead of no draw it covers or that covers it, and the picture stays.
    const Viewport* viewport = mCamera ? mCamera->getViewport() : nullptr;
    mGrid.reset(viewport ? float(viewport->getActualWidth()) : 0.0f,
                viewport ? float(viewport->getActualHeight()) : 0.0f);
    mGroupMaterials.clear();
    int barrier = -1; // the latest run holding a draw whose rectangle is unknown
    for (PendingDraw& draw : mPendingDraws) {
        const int last = int(mGroupMaterials.size()) - 1;
        const bool known = draw.onScreen && isFinite(draw.rect);
        const ScreenRect rect{draw.rect.left - RASTER_MARGIN, draw.rect.top - RASTER_MARGIN,
                              draw.rect.right + RASTER_MARGIN, draw.rect.bottom + RASTER_MARGIN};
        const int blocker = known ? std::max(barrier, mGrid.latestMeeting(rect)) : last;
        int group = -1;
        for (int g = last; g >= 0 && g >= blocker; --g) {
            if (mGroupMaterials[g] == draw.material) {
                group = g;
                break;
            }
        }
        if (group < 0) {
            group = int(mGroupMaterials.size());
            mGroupMaterials.push_back(draw.material);
        }
        draw.group = group;
        if (known)
            mGrid.insert(rect, group);
        else
            barrier = group;
    }

    // Runs in order, draws in their order within a run.
    mGroupStarts.assign(mGroupMaterials.size() + 1, 0);
    for (const PendingDraw& draw : mPendingDraws)
        ++mGroupStarts[std::size_t(draw.group) + 1];
    for (std::size_t g = 1; g < mGroupStarts.size(); ++g)
        mGroupStarts[g] += mGroupStarts[g - 1];
    mDrawSequence.resize(mPendingDraws.size());
    for (std::size_t i = 0; i < mPendingDraws.size(); ++i)
        mDrawSequence[mGroupStarts[std::size_t(mPendingDraws[i].group)]++] = uint32(i);
}

} // namespace Orv
