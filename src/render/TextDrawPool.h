// Text pictures laid out and drawn on worker threads, a batch at a time; owned by the renderer.
#pragma once

#include "render/TextRasteriser.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace Orv {

/// One text picture to draw: what TextRasteriser::measure and drawLaidOut take, and what they
/// give.
struct TextDrawJob {
    const uint16_t* words;    ///< null-terminated UTF-16, not owned, alive until draw returns
    const uint16_t* fontName; ///< null-terminated UTF-16, not owned, alive until draw returns
    float emSizePx;
    unsigned long colour;
    TextFrame frame;
    TextStyle style;
    /// Drawn as coverage (TextRasteriser::drawLaidOutCoverage) where it needs no colour.
    bool coverage = false;

    TextCellSize size; ///< what measure gave, in label pixels
    /// Whether `pixels` are coverage: two bytes a pixel, rows width * 2 apart.
    bool inCoverage = false;
    std::vector<uint8_t> pixels; ///< size.width x size.height B, G, R, A; rows width * 4 apart
    std::exception_ptr error;    ///< what measuring or drawing threw; pixels are then empty
};

/// Draws batches of text pictures on its own threads, each with a TextRasteriser of its own, so
/// that every picture is the one a single TextRasteriser would draw, byte for byte.
///
/// Thread rules this relies on (Debian 12: Pango 1.50, fontconfig 2.14, cairo 1.16): Pango's
/// objects are not thread-safe, but pango_cairo_font_map_get_default gives each thread a font
/// map of its own, so a rasteriser made, used and destroyed on one worker shares no Pango object
/// with any other thread. Fontconfig has been thread-safe since 2.10.91 for lookups on one
/// configuration; only changing the configuration (adding a font file) must not overlap them,
/// and draw blocks the calling thread, which is the one that adds fonts. Cairo's image surfaces
/// are per rasteriser; its font caches are locked internally, and its image compositor puts
/// glyphs down under one process-wide lock (pixman's glyph cache), so that this step of every
/// picture runs one thread at a time: layout, shaping and the rim run in parallel.
class TextDrawPool {
public:
    /// Starts `threads` workers (at least one); each makes its rasteriser when it starts. A
    /// thread the system does not give throws Exception ERR_INTERNAL_ERROR, none left running.
    explicit TextDrawPool(unsigned threads);
    ~TextDrawPool();
    TextDrawPool(const TextDrawPool&) = delete;
    TextDrawPool& operator=(const TextDrawPool&) = delete;

    unsigned getThreadCount() const { return unsigned(mWorkers.size()); }

    /// Fills every job's size and pixels (or error); returns when all are done. Jobs are taken in
    /// no set order.
    void draw(std::vector<TextDrawJob>& jobs);
    /// The same in two steps, so that the calling thread works while the batch is drawn: begin
    /// hands `jobs` (not owned; untouched by the caller and alive until finish returns) to the
    /// workers and returns at once, finish waits until all are done. One batch at a time; the
    /// calling thread adds no fonts in between.
    void begin(std::vector<TextDrawJob>& jobs);
    /// Returns when the batch begun last is done; at once when there is none.
    void finish();

    /// Every worker reads the installed families again before its next job, after fonts were
    /// added to the process's fonts.
    void reloadFamilies();

private:
    void work();
    /// Stops and joins the workers.
    void close();

    std::vector<std::thread> mWorkers;
    std::mutex mMutex;
    std::condition_variable mWake;             // a batch began, or the pool is closing
    std::condition_variable mDone;             // the last job of a batch finished
    std::vector<TextDrawJob>* mJobs = nullptr; // the batch drawn now; not owned; null between
    // Taken and finished without the mutex: a job costs some 20 us, and a lock a job would
    // keep the workers waiting on one another.
    std::atomic<std::size_t> mNext{0};     // first job of mJobs no worker has taken
    std::atomic<std::size_t> mFinished{0}; // jobs of mJobs drawn
    unsigned mActive = 0;                  // workers taking jobs of mJobs now
    unsigned mBatch = 0;                   // batches begun; a worker waits for the next
    unsigned mFontGeneration = 0;          // reloadFamilies calls
    bool mClosing = false;
};

} // namespace Orv
