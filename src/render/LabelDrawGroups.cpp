// LabelRenderer's draw grouping (decluttering on): the gathered draws of a pass reordered into runs
// of one material wherever no two reordered quads can share a pixel, so the picture stays the same.
#include "render/LabelRenderer.h"

#include "Orv/Camera.h"
#include "Orv/Viewport.h"

#include <algorithm>

namespace Orv {

namespace {

/// Quads whose rectangles come this close may still share a pixel once rasterised.
constexpr float kRasterMargin = 1.0f; // viewport pixels

ScreenRect grown(const ScreenRect& r) {
    return {r.left - kRasterMargin, r.top - kRasterMargin, r.right + kRasterMargin,
            r.bottom + kRasterMargin};
}

/// Whether two draws may share a pixel, as the grid tests them: both rectangles grown by the
/// margin, touching edges apart. A rectangle that is not known (null) meets every other.
bool mayMeet(const ScreenRect* a, const ScreenRect* b) {
    if (!a || !b)
        return true;
    const ScreenRect p = grown(*a), q = grown(*b);
    return p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
}

} // namespace

void LabelRenderer::groupPendingDraws() {
    auto knownRect = [](const PendingDraw& draw) {
        return draw.onScreen && isFinite(draw.rect) ? &draw.rect : nullptr;
    };
    // A draw joins the latest run of its material unless a draw it overlaps went into a later
    // run: it then moves ahead of no draw it covers or that covers it, and the picture stays.
    const Viewport* viewport = mCamera ? mCamera->getViewport() : nullptr;
    mGrid.reset(viewport ? float(viewport->getActualWidth()) : 0.0f,
                viewport ? float(viewport->getActualHeight()) : 0.0f);
    mGroupMaterials.clear();
    int barrier = -1; // the latest run holding a draw whose rectangle is unknown
    for (PendingDraw& draw : mPendingDraws) {
        const int last = int(mGroupMaterials.size()) - 1;
        const bool onScreen = draw.onScreen && isFinite(draw.rect);
        const ScreenRect rect = grown(draw.rect);
        const int blocker = onScreen ? std::max(barrier, mGrid.latestMeeting(rect)) : last;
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
        if (onScreen)
            mGrid.insert(rect, group);
        else
            barrier = group;
    }

    // Runs sizes, then the other way round: a run also moves later, into the next non-empty run
    // of its material, when no draw of the runs it passes meets one of its own. Overlapping draws
    // in different runs keep their order, so the picture stays. Runs are few (the draws of one
    // placed object rarely meet those of another), so the pairs are tested one by one.
    const int runs = int(mGroupMaterials.size());
    mGroupStarts.assign(std::size_t(runs) + 1, 0);
    for (const PendingDraw& draw : mPendingDraws)
        ++mGroupStarts[std::size_t(draw.group) + 1];
    for (int run = runs - 2; run >= 0; --run) {
        int next = run + 1;
        while (next < runs &&
               (mGroupMaterials[next] != mGroupMaterials[run] || mGroupStarts[next + 1] == 0))
            ++next;
        if (next == runs || mGroupStarts[run + 1] == 0)
            continue;
        bool blocked = false;
        for (const PendingDraw& mover : mPendingDraws) {
            if (mover.group != run)
                continue;
            for (const PendingDraw& passed : mPendingDraws)
                if (passed.group > run && passed.group < next &&
                    mayMeet(knownRect(mover), knownRect(passed))) {
                    blocked = true;
                    break;
                }
            if (blocked)
                break;
        }
        if (blocked)
            continue;
        for (PendingDraw& mover : mPendingDraws)
            if (mover.group == run)
                mover.group = next;
        mGroupStarts[next + 1] += mGroupStarts[run + 1];
        mGroupStarts[run + 1] = 0;
    }

    // Runs in order, draws in their order within a run.
    for (std::size_t g = 1; g < mGroupStarts.size(); ++g)
        mGroupStarts[g] += mGroupStarts[g - 1];
    mDrawSequence.resize(mPendingDraws.size());
    for (std::size_t i = 0; i < mPendingDraws.size(); ++i)
        mDrawSequence[mGroupStarts[std::size_t(mPendingDraws[i].group)]++] = uint32(i);
}

} // namespace Orv
