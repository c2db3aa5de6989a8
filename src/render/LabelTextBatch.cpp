// LabelRenderer's packed-mode pictures drawn by the text pool: the units of a run of objects
// that need pictures are laid out and drawn together on the pool's threads, then each is given
// its rectangle and uploaded on the calling thread in the order prepareCells keeps, so that
// rectangles, pages and pixels come out as they do one unit at a time.
#include "render/LabelRenderer.h"

#include "render/TextPageSet.h"

#include "OrvLabel/OrvLabelObject.h"

namespace Orv {

namespace {

/// New pictures drawn together: enough to keep the threads busy, few enough that their pixels
/// (some 15 KB each) stay small beside the pages.
constexpr std::size_t kTextRun = 512;

} // namespace

void LabelRenderer::prepareCellsInPool() {
    for (std::size_t first = 0; first < mDrawOrder.size();) {
        // The run's units without a picture, as prepareCells would reach them: an object's units
        // up to one that waits for room.
        mTextJobs.clear();
        mTextJobUnits.clear();
        mFirstTextJob.clear();
        std::size_t end = first;
        for (; end < mDrawOrder.size() && mTextJobs.size() < kTextRun; ++end) {
            mFirstTextJob.push_back(mTextJobs.size());
            for (auto& unitEntry : mDrawOrder[end]->mLabelUnits) {
                LabelUnit* unit = unitEntry.second;
                if (!unit->mVisible || unit->mUnitType != 0 || mPages->find(unit))
                    continue;
                if (mWaitingSizes.count(unit))
                    break;
                TextDrawJob job{};
                job.words = unit->mUnicodeWords;
                job.fontName = unit->mUnicodeFontName;
                job.emSizePx = unit->mFontSize * mTextScale;
                job.colour = unit->mColor;
                job.frame = textFrame(*unit);
                job.style = textStyleOf(*unit);
                mTextJobs.push_back(std::move(job));
                mTextJobUnits.push_back(unit);
            }
        }
        mFirstTextJob.push_back(mTextJobs.size());
        mTextPool->draw(mTextJobs);

        // Placed as prepareCells places them; a unit the run has no good picture of (one that
        // lost its rectangle meanwhile, or whose drawing failed) is drawn here, failing as it
        // would alone.
        for (std::size_t i = first; i < end; ++i) {
            std::size_t job = mFirstTextJob[i - first];
            for (auto& unitEntry : mDrawOrder[i]->mLabelUnits) {
                LabelUnit* unit = unitEntry.second;
                if (!unit->mVisible || unit->mUnitType != 0)
                    continue;
                const TextDrawJob* drawn = nullptr;
                if (job < mFirstTextJob[i - first + 1] && mTextJobUnits[job] == unit &&
                    !mPages->find(unit)) {
                    drawn = mTextJobs[job].error ? nullptr : &mTextJobs[job];
                    ++job;
                }
                if (!genTextRect(unit, drawn)) {
                    mWaitingUnit[i] = unit;
                    break;
                }
            }
        }
        first = end;
    }
    // The last run's pixels are not kept beyond the frame.
    mTextJobs.clear();
}

} // namespace Orv
