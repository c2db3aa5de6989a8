/*
 * Draws text jobs on a fixed set of threads that sleep until a batch number they have not seen
 * appears. begin publishes the job vector and resets the counters under the mutex; workers then
 * claim job indices from one atomic counter, write size and pixels or an error into the job, and
 * count it finished. finish sleeps until the whole batch is counted and no worker is claiming,
 * then drops the pointer to the jobs. begin calls finish first, so a new batch waits for the one
 * before.
 */
#include "render/TextDrawPool.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "Orv/Exception.h"

#include <algorithm>
#include <string>

namespace Orv {

TextDrawPool::TextDrawPool(unsigned threads) {
    threads = std::max(threads, 1u);
    // A throwing constructor runs no destructor, and destroying a joinable std::thread ends the
    // process, so the threads already started are joined here.
    try {
        mWorkers.reserve(threads);
        for (unsigned i = 0; i < threads; ++i)
            mWorkers.emplace_back([this] { work(); });
    } catch (const std::exception& e) {
        // Counted before close empties mWorkers.
        const std::string started = std::to_string(mWorkers.size());
        close();
        ORV_EXCEPT(Exception::ERR_INTERNAL_ERROR,
                   "Text threads: " + started + " of " + std::to_string(threads) +
                       " started, the next failed: " + e.what(),
                   "LabelManager::setTextThreads");
    }
}

TextDrawPool::~TextDrawPool() {
    close();
}

void TextDrawPool::close() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mClosing = true;
    }
    // Workers look at the flag only between batches, so a job loop already entered runs to its end
    // before join returns.
    mWake.notify_all();
    for (std::thread& worker : mWorkers)
        worker.join();
    mWorkers.clear();
}

void TextDrawPool::draw(std::vector<TextDrawJob>& jobs) {
    begin(jobs);
    finish();
}

void TextDrawPool::begin(std::vector<TextDrawJob>& jobs) {
    finish();
    if (jobs.empty())
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    mJobs = &jobs;
    mNext = 0;
    mFinished = 0;
    ++mBatch;
    mWake.notify_all();
}

void TextDrawPool::finish() {
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mJobs)
        return;
    // Until no worker still holds the batch, so that none takes a job of the next one for it.
    mDone.wait(lock, [&] { return mActive == 0 && mFinished == mJobs->size(); });
    mJobs = nullptr;
}

void TextDrawPool::reloadFamilies() {
    std::lock_guard<std::mutex> lock(mMutex);
    ++mFontGeneration;
}

void TextDrawPool::work() {
    // Made on this thread: its Pango context belongs to this thread's own font map.
    TextRasteriser rasteriser;
    // mBatch is 1 for the first batch, so a worker that starts up after begin still joins it.
    unsigned seenBatch = 0, seenFonts = 0;
    std::unique_lock<std::mutex> lock(mMutex);
    seenFonts = mFontGeneration;
    for (;;) {
        mWake.wait(lock, [&] { return mClosing || (mJobs && mBatch != seenBatch); });
        if (mClosing)
            return;
        seenBatch = mBatch;
        if (seenFonts != mFontGeneration) {
            seenFonts = mFontGeneration;
            lock.unlock();
            PangoFontMap* fontMap = pango_cairo_font_map_get_default();
            if (PANGO_IS_FC_FONT_MAP(fontMap))
                pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fontMap));
            rasteriser.reloadFamilies();
            lock.lock();
        }
        std::vector<TextDrawJob>& jobs = *mJobs;
        ++mActive;
        lock.unlock();
        // Each worker ends on one index past the end: three jobs and two workers in the loop leave
        // mNext at 5, until begin resets it.
        for (std::size_t next; (next = mNext.fetch_add(1)) < jobs.size();) {
            TextDrawJob& job = jobs[next];
            try {
                job.error = nullptr;
                job.pixels.clear();
                job.size =
                    rasteriser.measure(job.words, job.fontName, job.emSizePx, job.frame, job.style);
                // Known only after measure, whose layout both draw calls use.
                job.inCoverage = job.coverage && !rasteriser.laidOutNeedsColour();
                const std::size_t texel = job.inCoverage ? 2 : 4;
                job.pixels.resize(std::size_t(job.size.width) * job.size.height * texel);
                if (job.inCoverage)
                    rasteriser.drawLaidOutCoverage(job.pixels.data(),
                                                   std::size_t(job.size.width) * texel);
                else
                    rasteriser.drawLaidOut(job.colour, job.pixels.data(),
                                           std::size_t(job.size.width) * texel);
            } catch (...) {
                // An exception leaving the thread would end the process; kept in the job, it also
                // lets the job count as finished, without which finish would wait forever.
                job.pixels.clear();
                job.error = std::current_exception();
            }
            mFinished.fetch_add(1);
        }
        lock.lock();
        if (--mActive == 0)
            mDone.notify_one();
    }
}

} // namespace Orv
