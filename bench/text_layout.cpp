// Cost of a laid-out label: a bold name over a smaller grey country, centred, against the same
// words drawn plainly, in a fixed cell and in a packed page's frame.
#include "common/TextLayout.h"
#include "common/TextMarkup.h"
#include "common/Utf16.h"
#include "render/TextRasteriser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float SIZE_PX = 14.0f;
constexpr unsigned PAGE = 1023; // label pixels: a page less its gutter

const std::array<std::pair<const char*, const char*>, 8> CAPITALS = {{
    {"Wellington", "New Zealand"},
    {"Ouagadougou", "Burkina Faso"},
    {"Canberra", "Australia"},
    {"Reykjav\u00edk", "Iceland"},
    {"Montevideo", "Uruguay"},
    {"Ulaanbaatar", "Mongolia"},
    {"Tegucigalpa", "Honduras"},
    {"Bras\u00edlia", "Brazil"},
}};

/// Each capital twice: as marked-up words with a centred layout, and as the same words plain.
struct Labels {
    std::vector<std::unique_ptr<uint16_t[]>> plain, marked;
    std::vector<Orv::TextLayout> layouts;
    std::unique_ptr<uint16_t[]> font{Orv::utf8ToUtf16("DejaVu Sans")};

    Labels() {
        for (const auto& [name, country] : CAPITALS) {
            plain.emplace_back(Orv::utf8ToUtf16(std::string(name) + "\n" + country));
            const Orv::ParsedMarkup parsed = Orv::parseTextMarkup(std::string("<b>") + name +
                                                                  "</b>\n<span size='0.8' "
                                                                  "color='#B4B4B4'>" +
                                                                  country + "</span>");
            marked.emplace_back(Orv::utf8ToUtf16(parsed.text));
            Orv::TextLayout layout;
            layout.align = Orv::TextAlign::Centre;
            layout.spans = parsed.spans;
            layouts.push_back(std::move(layout));
        }
    }
};

double median(std::vector<double>& samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

/// The laid-out label against the plain one, drawn alternately, so that machine load hits
/// both alike; argument 0 draws into a fixed cell, 1 into a packed page's frame.
void BM_LaidOutOverPlain(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Orv::TextFrame frame =
        state.range(0) ? Orv::TextFrame::fitted(PAGE, PAGE, 0.0f) : Orv::TextFrame::cell();
    Orv::TextRasteriser rasteriser;
    Labels labels;
    std::vector<uint8_t> buffer(std::size_t(frame.maxWidth) * 4 * frame.maxHeight);
    const std::size_t pitch = std::size_t(frame.maxWidth) * 4;
    std::vector<double> laidOut, plain;
    size_t i = 0;
    for (auto _ : state) {
        const size_t label = i++ % CAPITALS.size();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(rasteriser.rasterise(
            labels.marked[label].get(), labels.font.get(), SIZE_PX, 0xFFFFFF, buffer.data(), pitch,
            frame, Orv::TextStyle(), &labels.layouts[label]));
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(rasteriser.rasterise(labels.plain[label].get(), labels.font.get(),
                                                      SIZE_PX, 0xFFFFFF, buffer.data(), pitch,
                                                      frame));
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        laidOut.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        plain.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double laidOutUs = median(laidOut), plainUs = median(plain);
    state.counters["laid_out_us"] = laidOutUs;
    state.counters["plain_us"] = plainUs;
    state.counters["ratio"] = laidOutUs / plainUs;
}
BENCHMARK(BM_LaidOutOverPlain)->Arg(0)->Arg(1)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
