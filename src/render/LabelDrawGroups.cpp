// LabelRenderer's draw grouping (decluttering on): the gathered draws of a pass reordered into runs
// of one material wherever no two reordered quads can share a pixel, so the picture stays the same.
#include "render/LabelRenderer.h"

#include <algorithm>

namespace Orv {

namespace {

/// Quads whose rectangles come this close may still share a pixel once rasterised.
constexpr float kRasterMargin = 1.0f; // viewport pixels

ScreenRect grown(const ScreenRect& r) {
    return {r.left - kRasterMargin, r.top - kRasterMargin, r.right + kRasterMargin,
            r.bottom + kRasterMargin};
}

} // namespace

void LabelRenderer::groupPendingDraws() {
    // A draw joins the latest run of its material unless a draw it overlaps went into a later
    // run: it then moves ahead of no draw it covers or that covers it, and the picture stays.
    mGrid.reset(mRecord.view.hasViewport ? mRecord.view.width : 0.0f,
                mRecord.view.hasViewport ? mRecord.view.height : 0.0f);
    mGroupMaterials.clear();
    int barrier = -1; // the latest run holding a draw whose rectangle is unknown
    for (PendingDraw& draw : mPendingDraws) {
        const int last = int(mGroupMaterials.size()) - 1;
        const ScreenRect rect = grown(draw.rect);
        const int blocker = draw.onScreen ? std::max(barrier, mGrid.latestMeeting(rect)) : last;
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
        if (draw.onScreen)
            mGrid.insert(rect, group);
        else
            barrier = group;
    }

    // The draws in slices by run, in their order within each.
    const int runs = int(mGroupMaterials.size());
    mGroupStarts.assign(std::size_t(runs) + 1, 0);
    for (const PendingDraw& draw : mPendingDraws)
        ++mGroupStarts[std::size_t(draw.group) + 1];
    for (std::size_t g = 1; g < mGroupStarts.size(); ++g)
        mGroupStarts[g] += mGroupStarts[g - 1];
    mDrawSequence.resize(mPendingDraws.size());
    for (std::size_t i = 0; i < mPendingDraws.size(); ++i)
        mDrawSequence[mGroupStarts[std::size_t(mPendingDraws[i].group)]++] = uint32(i);
    for (int g = runs; g > 0; --g)
        mGroupStarts[g] = mGroupStarts[g - 1];
    mGroupStarts[0] = 0;

    // Then the other way round: a run also moves later, into the next run of its material that
    // is still there, when no draw of the runs it passes meets one of its own. Runs are taken
    // last first, so a run moves once and into a run that moves no more; overlapping draws in
    // different runs keep their order, so the picture stays.
    auto meets = [this](uint32 a, uint32 b) {
        const PendingDraw& p = mPendingDraws[a];
        const PendingDraw& q = mPendingDraws[b];
        return !p.onScreen || !q.onScreen || overlaps(grown(p.rect), grown(q.rect));
    };
    mRunTarget.resize(std::size_t(runs));
    for (int run = 0; run < runs; ++run)
        mRunTarget[run] = run;
    for (int run = runs - 2; run >= 0; --run) {
        int next = run + 1;
        while (next < runs &&
               (mGroupMaterials[next] != mGroupMaterials[run] || mRunTarget[next] != next))
            ++next;
        if (next == runs)
            continue;
        bool blocked = false;
        for (int passed = run + 1; passed < next && !blocked; ++passed) {
            if (mRunTarget[passed] >= next)
                continue; // its draws went beyond the run this one joins
            for (uint32 i = mGroupStarts[run]; i < mGroupStarts[run + 1] && !blocked; ++i)
                for (uint32 j = mGroupStarts[passed]; j < mGroupStarts[passed + 1] && !blocked; ++j)
                    blocked = meets(mDrawSequence[i], mDrawSequence[j]);
        }
        if (!blocked)
            mRunTarget[run] = next;
    }

    // Runs in order, draws in their order within a run.
    mGroupStarts.assign(std::size_t(runs) + 1, 0);
    for (PendingDraw& draw : mPendingDraws) {
        draw.group = mRunTarget[std::size_t(draw.group)];
        ++mGroupStarts[std::size_t(draw.group) + 1];
    }
    for (std::size_t g = 1; g < mGroupStarts.size(); ++g)
        mGroupStarts[g] += mGroupStarts[g - 1];
    for (std::size_t i = 0; i < mPendingDraws.size(); ++i)
        mDrawSequence[mGroupStarts[std::size_t(mPendingDraws[i].group)]++] = uint32(i);
}

} // namespace Orv
