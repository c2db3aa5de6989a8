/*
 * Checks that TextDrawPool draws the same pictures on its worker threads as one TextRasteriser
 * does alone. A table of cases is repeated into a batch of jobs, the pool fills in each job's
 * size, pixels and error in place, and the tests compare these with pictures drawn on the calling
 * thread. Jobs hold raw pointers to their words and font name, so the vector of Text that owns the
 * strings has to outlive the drawing. Other tests cover jobs with nothing to draw, a job that
 * throws, an empty batch, and a caller that draws between begin and finish.
 */
#include "render/TextDrawPool.h"
#include "common/Utf16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace Orv;

namespace {

/// A job's words and font kept alive beside it.
struct Text {
    // The arrays are on the heap, so the raw pointers in earlier jobs stay valid when the vector
    // of Text grows and moves its elements.
    std::unique_ptr<uint16_t[]> words, font;
};

struct Case {
    const char* name;
    const char* words; // UTF-8
    const char* font;
    float emSizePx;
    TextFrame frame;
    TextStyle style;
};

TextStyle outlined() {
    TextStyle style;
    style.outlineColour = 0x2040C0;
    style.outlineWidthPx = 2.5f;
    return style;
}

TextStyle boxed() {
    TextStyle style;
    style.background = true;
    style.backgroundColour = 0x303030;
    style.paddingPx = 3;
    style.cornerRadiusPx = 4;
    return style;
}

// clang-format off
const Case kCases[] = {
    {"latin",      "Station 00042 A",           "DejaVu Sans",           20, TextFrame::cell(), TextStyle()},
    {"arabic",     "\u0645\u062D\u0637\u0629 \u0627\u0644\u0642\u0637\u0627\u0631", "DejaVu Sans", 18,
                   TextFrame::fitted(1023, 1023, 0), outlined()},
    {"devanagari", "\u0930\u0947\u0932\u0935\u0947 \u0938\u094D\u091F\u0947\u0936\u0928", "DejaVu Sans", 22,
                   TextFrame::fitted(1023, 1023, 0), boxed()},
    {"cjk",        "\u4E1C\u4EAC\u8F66\u7AD9",  "DejaVu Sans",           24, TextFrame::fitted(1023, 1023, 0), TextStyle()},
    {"emoji",      "Caf\u00E9 \U0001F686\U0001F30D", "DejaVu Sans",      20, TextFrame::fitted(1023, 1023, 0), boxed()},
    {"bold style", "Bold words",                "DejaVu Sans Bold",      16, TextFrame::fitted(1023, 1023, 0), outlined()},
    {"wrapped",    "a long line that wraps at sixty pixels", "DejaVu Serif", 14,
                   TextFrame::fitted(1023, 1023, 60), TextStyle()},
    {"unknown font", "no such family",          "No Such Family 12345",  20, TextFrame::fitted(1023, 1023, 0), TextStyle()},
    {"NaN size",   "nothing drawn",             "DejaVu Sans",           std::numeric_limits<float>::quiet_NaN(),
                   TextFrame::fitted(1023, 1023, 0), TextStyle()},
    {"no words",   "",                          "DejaVu Sans",           20, TextFrame::cell(), TextStyle()},
};
// clang-format on

/// The batch: every case several times over, in distinct colours, so that each worker draws
/// pictures of every script after others.
std::vector<TextDrawJob> batch(std::vector<Text>& texts) {
    std::vector<TextDrawJob> jobs;
    for (int round = 0; round < 6; ++round)
        for (const Case& c : kCases) {
            texts.push_back({std::unique_ptr<uint16_t[]>(utf8ToUtf16(c.words)),
                             std::unique_ptr<uint16_t[]>(utf8ToUtf16(c.font))});
            TextDrawJob job{};
            job.words = texts.back().words.get();
            job.fontName = texts.back().font.get();
            job.emSizePx = c.emSizePx;
            // Each round is a darker grey: round 0 is 0xFFFFFF, round 5 is 0xFFFFFF - 0xA0A0A0 =
            // 0x5F5F5F. No byte borrows from the next one, so the three channels stay equal.
            job.colour = 0xFFFFFF - 0x202020ul * unsigned(round);
            job.frame = c.frame;
            job.style = c.style;
            jobs.push_back(job);
        }
    return jobs;
}

/// What one rasteriser draws for the job, one job after another, as the renderer does.
std::vector<uint8_t> drawnAlone(TextRasteriser& rasteriser, const TextDrawJob& job,
                                TextCellSize& size) {
    // drawLaidOut is given no text: it draws what this measure call laid out, so nothing else may
    // use the rasteriser between the two. The size is also needed first, to allocate the pixels.
    size = rasteriser.measure(job.words, job.fontName, job.emSizePx, job.frame, job.style);
    std::vector<uint8_t> pixels(std::size_t(size.width) * size.height * 4);
    rasteriser.drawLaidOut(job.colour, pixels.data(), std::size_t(size.width) * 4);
    return pixels;
}

// The batch repeats the table in order, so the remainder gives the case: of ten cases, job 23 is
// number 3, "cjk". This holds only while nothing has been inserted into the batch.
std::string caseName(std::size_t job) {
    return kCases[job % (sizeof kCases / sizeof kCases[0])].name;
}

TEST(TextDrawPoolTest, BatchEqualsOneRasteriserByteForByte) {
    std::vector<Text> texts;
    std::vector<TextDrawJob> jobs = batch(texts);
    TextDrawPool pool(4);
    ASSERT_EQ(pool.getThreadCount(), 4u);
    pool.draw(jobs);

    TextRasteriser rasteriser;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(caseName(i) + ", job " + std::to_string(i));
        TextCellSize size;
        const std::vector<uint8_t> expected = drawnAlone(rasteriser, jobs[i], size);
        EXPECT_FALSE(jobs[i].error);
        EXPECT_EQ(jobs[i].size.width, size.width);
        EXPECT_EQ(jobs[i].size.height, size.height);
        EXPECT_TRUE(jobs[i].pixels == expected);
    }
}

TEST(TextDrawPoolTest, FailingJobsAmongGoodOnesAreReportedAsAloneAndSpoilNothing) {
    std::vector<Text> texts;
    std::vector<TextDrawJob> jobs = batch(texts);
    TextDrawPool pool(3);
    pool.draw(jobs);
    TextRasteriser rasteriser;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const std::string name = caseName(i);
        // These are the cases of the table that draw nothing. A new case of that kind has to be
        // named here too, or it fails the width check below.
        if (name != "unknown font" && name != "NaN size" && name != "no words") {
            EXPECT_GT(jobs[i].size.width, 1u) << name;
            continue;
        }
        SCOPED_TRACE(name);
        // Nothing to draw: a transparent 1 x 1, as one rasteriser gives.
        EXPECT_FALSE(jobs[i].error);
        EXPECT_EQ(jobs[i].size.width, 1u);
        EXPECT_EQ(jobs[i].size.height, 1u);
        EXPECT_EQ(jobs[i].pixels, std::vector<uint8_t>(4, 0));
    }
}

TEST(TextDrawPoolTest, JobThatThrowsKeepsItsErrorAndTheOthersTheirPictures) {
    // A picture wider than cairo's largest surface (32767 pixels) cannot be drawn.
    std::vector<Text> texts;
    std::vector<TextDrawJob> jobs = batch(texts);
    // For the line to pass 32767 pixels each of the 400 letters must take about 82 pixels, which a
    // W at 128 px does.
    texts.push_back({std::unique_ptr<uint16_t[]>(utf8ToUtf16(std::string(400, 'W'))),
                     std::unique_ptr<uint16_t[]>(utf8ToUtf16("DejaVu Sans"))});
    TextDrawJob huge = jobs.front();
    huge.words = texts.back().words.get();
    huge.fontName = texts.back().font.get();
    huge.emSizePx = 128;
    // The frame has to be wider than the surface limit too, or the line would be shortened to fit
    // and nothing would throw.
    huge.frame = TextFrame::fitted(60000, 200, 0);
    // The failing job becomes number 3 and the job that was there moves to 4, so good jobs lie on
    // both sides of it.
    jobs.insert(jobs.begin() + 3, huge);

    TextRasteriser rasteriser;
    TextCellSize size;
    EXPECT_THROW(drawnAlone(rasteriser, huge, size), std::bad_alloc);

    TextDrawPool pool(2);
    pool.draw(jobs);
    // This must be an ASSERT: rethrowing a null exception_ptr is undefined.
    ASSERT_TRUE(jobs[3].error);
    EXPECT_THROW(std::rethrow_exception(jobs[3].error), std::bad_alloc);
    EXPECT_TRUE(jobs[3].pixels.empty());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (i != 3) {
            EXPECT_FALSE(jobs[i].error) << i;
        }
    }
    // Job 4 is the "cjk" case pushed along by the insertion, a job that has something to draw.
    EXPECT_GT(jobs[4].size.width, 1u);
}

TEST(TextDrawPoolTest, BatchesInTurnAndAnEmptyBatch) {
    std::vector<Text> texts;
    std::vector<TextDrawJob> first = batch(texts), second = batch(texts), none;
    TextDrawPool pool(2);
    // An empty batch has no job whose end could wake the caller, so draw has to return by itself
    // and leave the pool ready for the next batch.
    pool.draw(none);
    pool.draw(first);
    pool.draw(second);
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(first[i].pixels == second[i].pixels) << caseName(i);
}

TEST(TextDrawPoolTest, CallerDrawsWhileABatchIsDrawnAndFinishWaitsForIt) {
    std::vector<Text> texts;
    std::vector<TextDrawJob> jobs = batch(texts), none;
    TextDrawPool pool(3);
    pool.finish(); // nothing begun
    pool.begin(none);
    pool.finish();
    // From here until finish returns the workers may be writing the size, pixels and error of
    // these jobs. The loop below therefore reads only the jobs' inputs and keeps its own results
    // in `expected` and `sizes`.
    pool.begin(jobs);
    // The calling thread's own rasteriser works beside the workers, as the packed store's
    // placing does.
    TextRasteriser rasteriser;
    std::vector<std::vector<uint8_t>> expected;
    std::vector<TextCellSize> sizes(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i)
        expected.push_back(drawnAlone(rasteriser, jobs[i], sizes[i]));
    pool.finish();
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(caseName(i) + ", job " + std::to_string(i));
        EXPECT_EQ(jobs[i].size.width, sizes[i].width);
        EXPECT_EQ(jobs[i].size.height, sizes[i].height);
        EXPECT_TRUE(jobs[i].pixels == expected[i]);
    }
}

} // namespace
