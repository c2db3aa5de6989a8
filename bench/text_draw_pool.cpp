// 1,000 distinct label pictures (10 to 20 characters at 20 px, packed-mode frames) drawn one by
// one on one rasteriser, against the same batch drawn by the text pool on 1 to 15 threads.
#include "common/Utf16.h"
#include "render/TextDrawPool.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Orv;

// Draws the same jobs in two ways, so that the rates can be compared. Each benchmark builds its
// own Batch before its timed loop, which keeps making the strings out of the measurement, and one
// iteration is one pass over the whole batch.
constexpr std::size_t JOBS = 1000;

struct Batch {
    Batch() : font(utf8ToUtf16("DejaVu Sans")) {
        for (std::size_t i = 0; i < JOBS; ++i) {
            // The prefix is clipped to the eight characters there are, and the number at the end
            // differs for every i. For i = 13 the text is "St" + "Lab " + 102947.
            words.emplace_back(utf8ToUtf16(std::string("Station ").substr(0, i % 11) + "Lab " +
                                           std::to_string(i * 7919)));
            TextDrawJob job{};
            // A raw pointer into the array `words` owns. Growth of the vector moves the owners,
            // not the arrays, so earlier jobs stay valid while the Batch lives.
            job.words = words.back().get();
            job.fontName = font.get();
            job.emSizePx = 20;
            job.colour = 0xFFFFFF;
            job.frame = TextFrame::fitted(1023, 1023, 0);
            jobs.push_back(job);
        }
    }
    std::unique_ptr<uint16_t[]> font;
    std::vector<std::unique_ptr<uint16_t[]>> words;
    std::vector<TextDrawJob> jobs;
};

void BM_OneRasteriser(benchmark::State& state) {
    Batch batch;
    TextRasteriser rasteriser;
    std::vector<uint8_t> pixels;
    for (auto _ : state)
        for (TextDrawJob& job : batch.jobs) {
            job.size = rasteriser.measure(job.words, job.fontName, job.emSizePx, job.frame);
            pixels.resize(std::size_t(job.size.width) * job.size.height * 4);
            // Takes no text: it draws what measure() has just laid out, so the two calls must stay
            // paired.
            rasteriser.drawLaidOut(job.colour, pixels.data(), std::size_t(job.size.width) * 4);
        }
    state.SetItemsProcessed(int64_t(state.iterations() * JOBS));
}
BENCHMARK(BM_OneRasteriser)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pool(benchmark::State& state) {
    Batch batch;
    TextDrawPool pool(unsigned(state.range(0)));
    pool.draw(batch.jobs); // each worker loads its fonts once
    for (auto _ : state)
        pool.draw(batch.jobs);
    state.SetItemsProcessed(int64_t(state.iterations() * JOBS));
}
// Wall time, because the main thread's CPU time would leave out the workers' drawing.
BENCHMARK(BM_Pool)->Arg(1)->Arg(2)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
