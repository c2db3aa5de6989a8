// A new text unit in the glyph mode whose glyphs the atlas holds already (shaping, the glyph walk
// and the atlas look-ups, nothing drawn), against a plain Pango draw of the same text and
// against the packed mode drawing the unit's picture; each timed unit by unit, interleaved with
// the Pango draw, so that machine load hits both alike. On the null render system. Beside them,
// the plain Pango layout alone, the floor of any unit laid out by Pango. Latin names, and names
// in other scripts (bidi, joining, conjuncts, fallback fonts).
#include "LabelTestAccess.h"
#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"
#include "render/LabelRenderer.h"

#include "PlainPango.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

namespace {

using namespace Orv;

constexpr float SIZE_PX = 20.0f;

using Labels = std::array<const char*, 8>;

const Labels LABELS = {
    "Station Alpha 7", "Mill Road 42 B.", "North Gate 19 A", "Pump House No 3",
    "East Tower 1001", "Car Park Lvl 2.", "Gate 7 Checkpnt", "Water Tank 12 C",
};

const Labels WORLD_LABELS = {
    "القاهرة الجديدة",  "मुंबई उपनगर",    "กรุงเทพมหานคร", "東京都 渋谷区",
    "Cairo القاهرة 12", "Αθήνα Κέντρο", "Москва Сити",  "서울특별시 중구",
};

double median(std::vector<double>& samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

/// One label of each of `labels` in cell mode `mode`, drawn once in a pass.
struct Units {
    Units(LabelCellMode mode, const Labels& labels) {
        SceneManager* scene = root.createSceneManager("scene");
        Camera* camera = scene->createCamera("camera");
        Viewport* viewport = root.createOffscreenTarget("target", 800, 600)->addViewport(camera);
        manager = LabelManager::getSingletonPtr();
        manager->setCellMode(mode);
        manager->setSizeMode(LSM_SCREEN_PIXELS);
        LabelSet* set = manager->createLabelSet("labels");
        scene->getRootSceneNode()->attachObject(set);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            LabelObject* object = set->createLabelObject("o" + std::to_string(i));
            object->setPosition(0, 0, -100);
            units.push_back(
                object->createLabelUnitByString("u", labels[i], "DejaVu Sans", SIZE_PX, 0xFFFFFF));
        }
        renderer = LabelTestAccess::renderer(manager);
        renderer->renderView(LabelView::fromCamera(*camera, viewport));
    }
    ~Units() { delete manager; }
    /// The unit's picture given back and made anew.
    bool remake(std::size_t i) {
        renderer->freeUnitCell(units[i]);
        return renderer->genTextCell(units[i]);
    }

    Root root{"null"};
    LabelManager* manager;
    LabelRenderer* renderer;
    std::vector<LabelUnit*> units;
};

void newUnitOverPlainDraw(benchmark::State& state, LabelCellMode mode,
                          const Labels& labels = LABELS) {
    using Clock = std::chrono::steady_clock;
    Units units(mode, labels);
    PlainPango pango(256, 32, SIZE_PX);
    std::vector<double> unit, plain;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t label = i++ % labels.size();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(units.remake(label));
        const auto t1 = Clock::now();
        pango.draw(labels[label]);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        unit.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        plain.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double unitUs = median(unit), plainUs = median(plain);
    state.counters["unit_us"] = unitUs;
    state.counters["plain_us"] = plainUs;
    state.counters["ratio"] = unitUs / plainUs;
}

/// The glyph mode: every glyph of the label is in the atlas already.
void BM_GlyphUnitOverPlainDraw(benchmark::State& state) {
    newUnitOverPlainDraw(state, LCM_GLYPHS);
}
BENCHMARK(BM_GlyphUnitOverPlainDraw)->UseManualTime();

/// The glyph mode with names in other scripts.
void BM_GlyphWorldUnitOverPlainDraw(benchmark::State& state) {
    newUnitOverPlainDraw(state, LCM_GLYPHS, WORLD_LABELS);
}
BENCHMARK(BM_GlyphWorldUnitOverPlainDraw)->UseManualTime();

/// The packed mode: the label's picture laid out, drawn and uploaded.
void BM_PackedUnitOverPlainDraw(benchmark::State& state) {
    newUnitOverPlainDraw(state, LCM_PACKED);
}
BENCHMARK(BM_PackedUnitOverPlainDraw)->UseManualTime();

/// What any unit drawn from a Pango layout pays at least: the plain layout of the label and its
/// extents, nothing drawn.
void BM_PlainPangoLayout(benchmark::State& state) {
    PlainPango pango(256, 32, SIZE_PX);
    std::size_t i = 0;
    for (auto _ : state) {
        pango_layout_set_text(pango.layout, LABELS[i++ % LABELS.size()], -1);
        PangoRectangle ink, logical;
        pango_layout_get_extents(pango.layout, &ink, &logical);
        benchmark::DoNotOptimize(logical);
    }
}
BENCHMARK(BM_PlainPangoLayout);

} // namespace

BENCHMARK_MAIN();
