// LabelDrawListBuilder: quads appended in runs of one pass and page; with grouping, regrouped first
// into runs of one material wherever no two reordered quads can share a pixel.
#include "render/LabelDrawListBuilder.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Orv {

namespace {

/// Quads whose rectangles come this close may still share a pixel once rasterised.
constexpr float kRasterMargin = 1.0f; // viewport pixels

ScreenRect grown(const ScreenRect& r) {
    return {r.left - kRasterMargin, r.top - kRasterMargin, r.right + kRasterMargin,
            r.bottom + kRasterMargin};
}

} // namespace

void LabelDrawListBuilder::begin(LabelDrawList& list, bool group, float width, float height) {
    mList = &list;
    mGroup = group;
    mWidth = width;
    mHeight = height;
    mPending.clear();
}

void LabelDrawListBuilder::add(const LabelQuadDraw& draw) {
    if (!draw.whole) {
        if (mGroup)
            mPending.push_back(draw);
        else
            append(draw);
        return;
    }
    LabelQuadDraw piece = draw;
    piece.pickBox = static_cast<uint32>(mList->pickBoxes.size());
    LabelPickBox box;
    for (int k = 0; k < 3; ++k)
        box.corners[k] = draw.anchor + draw.whole->corners[k];
    box.pixels = draw.whole->screen;
    mList->pickBoxes.push_back(box);
    piece.whole = nullptr;
    if (mGroup)
        mPending.push_back(piece);
    else
        append(piece);
}

void LabelDrawListBuilder::finish() {
    if (!mGroup)
        return;
    group();
    for (uint32 index : mSequence)
        append(mPending[index]);
}

void LabelDrawListBuilder::append(const LabelQuadDraw& draw) {
    LabelDrawList& list = *mList;
    std::vector<LabelDrawCommand>& commands = list.commands;
    const uint32 index = list.quadCount();
    if (!commands.empty() && commands.back().pass == draw.pass &&
        commands.back().layered == draw.layered &&
        (draw.layered || commands.back().page == draw.page))
        ++commands.back().count;
    else
        commands.push_back(
            {draw.pass, draw.page, draw.depthCheck, index, 1, draw.layered, draw.vertexUnits});

    const UnitQuad& quad = draw.quad;
    LabelVertex vertex;
    vertex.anchor = draw.anchor;
    if (draw.coverage) {
        std::copy(std::begin(draw.fill), std::end(draw.fill), vertex.colour);
        std::copy(std::begin(draw.rim), std::end(draw.rim), vertex.rimColour);
    } else {
        vertex.colour[0] = draw.red;
        vertex.colour[1] = draw.green;
        vertex.colour[2] = draw.blue;
        vertex.colour[3] = draw.alpha;
    }
    vertex.page = draw.page == LabelDrawCommand::kNoPage ? 0 : draw.page;
    vertex.layer = draw.layer;
    vertex.textureUnit = draw.textureUnit;
    const float us[4] = {quad.texLeft, quad.texRight, quad.texLeft, quad.texRight};
    const float vs[4] = {quad.texBottom, quad.texBottom, quad.texTop, quad.texTop};
    for (int k = 0; k < 4; ++k) {
        vertex.offset = quad.corners[k];
        vertex.u = us[k];
        vertex.v = vs[k];
        list.vertices.push_back(vertex);
    }
    LabelDrawnQuad drawn;
    drawn.object = draw.object;
    drawn.unit = draw.picked ? draw.unit : nullptr;
    drawn.onPixels = draw.onPixels;
    drawn.pickBox = draw.pickBox;
    drawn.pixels = draw.pickBox == LabelDrawnQuad::kNoBox ? quad.screen
                                                          : mList->pickBoxes[draw.pickBox].pixels;
    list.quads.push_back(drawn);
}

void LabelDrawListBuilder::group() {
    // A draw joins the latest run of its material unless a draw it overlaps went into a later
    // run: it then moves ahead of no draw it covers or that covers it, and the picture stays.
    mGrid.reset(mWidth, mHeight);
    mRunMaterials.clear();
    int barrier = -1; // the latest run holding a draw whose rectangle is unknown
    mRuns.resize(mPending.size());
    for (std::size_t i = 0; i < mPending.size(); ++i) {
        const LabelQuadDraw& draw = mPending[i];
        const int last = int(mRunMaterials.size()) - 1;
        const ScreenRect rect = grown(draw.rect);
        const int blocker = draw.onScreen ? std::max(barrier, mGrid.latestMeeting(rect)) : last;
        int group = -1;
        for (int g = last; g >= 0 && g >= blocker; --g) {
            if (mRunMaterials[g] == draw.material) {
                group = g;
                break;
            }
        }
        if (group < 0) {
            group = int(mRunMaterials.size());
            mRunMaterials.push_back(draw.material);
        }
        mRuns[i] = group;
        if (draw.onScreen)
            mGrid.insert(rect, group);
        else
            barrier = group;
    }

    // The draws in slices by run, in their order within each.
    const int runs = int(mRunMaterials.size());
    mRunStarts.assign(std::size_t(runs) + 1, 0);
    for (int run : mRuns)
        ++mRunStarts[std::size_t(run) + 1];
    for (std::size_t g = 1; g < mRunStarts.size(); ++g)
        mRunStarts[g] += mRunStarts[g - 1];
    mSequence.resize(mPending.size());
    for (std::size_t i = 0; i < mPending.size(); ++i)
        mSequence[mRunStarts[std::size_t(mRuns[i])]++] = uint32(i);
    for (int g = runs; g > 0; --g)
        mRunStarts[g] = mRunStarts[g - 1];
    mRunStarts[0] = 0;

    // Then the other way round: a run also moves later, into the next run of its material that
    // is still there, when no draw of the runs it passes meets one of its own. Runs are taken
    // last first, so a run moves once and into a run that moves no more; overlapping draws in
    // different runs keep their order, so the picture stays.
    auto meets = [this](uint32 a, uint32 b) {
        const LabelQuadDraw& p = mPending[a];
        const LabelQuadDraw& q = mPending[b];
        return !p.onScreen || !q.onScreen || overlaps(grown(p.rect), grown(q.rect));
    };
    mRunTarget.resize(std::size_t(runs));
    for (int run = 0; run < runs; ++run)
        mRunTarget[run] = run;
    for (int run = runs - 2; run >= 0; --run) {
        int next = run + 1;
        while (next < runs &&
               (mRunMaterials[next] != mRunMaterials[run] || mRunTarget[next] != next))
            ++next;
        if (next == runs)
            continue;
        bool blocked = false;
        for (int passed = run + 1; passed < next && !blocked; ++passed) {
            if (mRunTarget[passed] >= next)
                continue; // its draws went beyond the run this one joins
            for (uint32 i = mRunStarts[run]; i < mRunStarts[run + 1] && !blocked; ++i)
                for (uint32 j = mRunStarts[passed]; j < mRunStarts[passed + 1] && !blocked; ++j)
                    blocked = meets(mSequence[i], mSequence[j]);
        }
        if (!blocked)
            mRunTarget[run] = next;
    }

    // Runs in order, draws in their order within a run.
    mRunStarts.assign(std::size_t(runs) + 1, 0);
    for (int& run : mRuns) {
        run = mRunTarget[std::size_t(run)];
        ++mRunStarts[std::size_t(run) + 1];
    }
    for (std::size_t g = 1; g < mRunStarts.size(); ++g)
        mRunStarts[g] += mRunStarts[g - 1];
    for (std::size_t i = 0; i < mPending.size(); ++i)
        mSequence[mRunStarts[std::size_t(mRuns[i])]++] = uint32(i);
}

} // namespace Orv
