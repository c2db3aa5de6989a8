// Cost of drawing one 15-character label at 20 px into a cell, against one plain Pango draw of
// the same text (no outline) and against outlining by stroking the glyph paths.
#include "common/Utf16.h"
#include "render/TextRasteriser.h"

#include "PlainPango.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr size_t PITCH = 4096; // bytes per row of the render buffer
constexpr float SIZE_PX = 20.0f;

const std::array<const char*, 8> LABELS = {
    "Station Alpha 7", "Mill Road 42 B.", "North Gate 19 A", "Pump House No 3",
    "East Tower 1001", "Car Park Lvl 2.", "Gate 7 Checkpnt", "Water Tank 12 C",
};

struct WideLabels {
    std::vector<std::unique_ptr<uint16_t[]>> words;
    std::unique_ptr<uint16_t[]> font{Orv::utf8ToUtf16("DejaVu Sans")};
    WideLabels() {
        for (const char* label : LABELS)
            words.emplace_back(Orv::utf8ToUtf16(label));
    }
};

void BM_RasteriseCell(benchmark::State& state) {
    Orv::TextRasteriser rasteriser;
    WideLabels labels;
    std::vector<uint8_t> buffer(PITCH * 30);
    size_t i = 0;
    for (auto _ : state) {
        const auto size =
            rasteriser.rasterise(labels.words[i++ % LABELS.size()].get(), labels.font.get(),
                                 SIZE_PX, 0x00FFFFFF, buffer.data(), PITCH);
        benchmark::DoNotOptimize(size);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RasteriseCell);

void BM_PlainPangoDraw(benchmark::State& state) {
    PlainPango pango(128, 30, SIZE_PX);
    size_t i = 0;
    for (auto _ : state) {
        pango.draw(LABELS[i++ % LABELS.size()]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainPangoDraw);

void BM_StrokedPathDraw(benchmark::State& state) {
    PlainPango pango(128, 30, SIZE_PX);
    size_t i = 0;
    for (auto _ : state) {
        pango.drawStroked(LABELS[i++ % LABELS.size()]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StrokedPathDraw);

double median(std::vector<double>& samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

/// One cell drawn by `drawCell(label, buffer)` against the plain Pango draw of the same label,
/// timed cell by cell, interleaved, so that machine load hits both alike.
template <typename DrawCell> void cellOverPlainDraw(benchmark::State& state, DrawCell drawCell) {
    using Clock = std::chrono::steady_clock;
    PlainPango pango(128, 30, SIZE_PX);
    std::vector<uint8_t> buffer(PITCH * 30);
    std::vector<double> cell, plain;
    size_t i = 0;
    for (auto _ : state) {
        const size_t label = i++ % LABELS.size();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(drawCell(label, buffer.data()));
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        pango.draw(LABELS[label]);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        cell.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        plain.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double cellUs = median(cell), plainUs = median(plain);
    state.counters["cell_us"] = cellUs;
    state.counters["plain_us"] = plainUs;
    state.counters["ratio"] = cellUs / plainUs;
}

void BM_CellOverPlainDraw(benchmark::State& state) {
    Orv::TextRasteriser rasteriser;
    WideLabels labels;
    cellOverPlainDraw(state, [&](size_t label, uint8_t* buffer) {
        return rasteriser.rasterise(labels.words[label].get(), labels.font.get(), SIZE_PX,
                                    0x00FFFFFF, buffer, PITCH);
    });
}
BENCHMARK(BM_CellOverPlainDraw)->UseManualTime();

/// The same with an outline of the given width in tenths of a pixel (0 for none), in white
/// around black glyphs, so that the styled composition runs.
void BM_OutlinedCellOverPlainDraw(benchmark::State& state) {
    Orv::TextRasteriser rasteriser;
    WideLabels labels;
    Orv::TextStyle style;
    style.outlineColour = 0xFFFFFF;
    style.outlineWidthPx = static_cast<float>(state.range(0)) / 10.0f;
    cellOverPlainDraw(state, [&](size_t label, uint8_t* buffer) {
        return rasteriser.rasterise(labels.words[label].get(), labels.font.get(), SIZE_PX, 0,
                                    buffer, PITCH, Orv::TextFrame::cell(), style);
    });
}
BENCHMARK(BM_OutlinedCellOverPlainDraw)->Arg(0)->Arg(10)->Arg(20)->Arg(30)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
