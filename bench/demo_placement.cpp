// The demo's globe with decluttering: labels that flip between drawn and hidden along the demo's
// orbit, with and without keeping last pass's placements, with the names at one place or the
// first free of eight (and how often a drawn name changes place), and the GL draw calls of its
// frame with the draws grouped by material or not. Counts, not times, except the frame itself.
#include "CityTable.h"
#include "DemoData.h"
#include "GlobeScene.h"
#include "LabelTestAccess.h"
#include "NameLayouts.h"
#include "TownRank.h"

#include "render/LabelRenderer.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <unordered_set>

namespace {

using namespace Orv;

// The demo's orbit: 120 frames of 1.5 degrees, ending over 15 degrees east, 25 north.
constexpr int FRAMES = 120;
constexpr float END_LONGITUDE = 15, LATITUDE = 25, STEP = 1.5f; // degrees

std::vector<City> demoCities() {
    std::vector<City> cities = readCityTable("/usr/share/zoneinfo/zone1970.tab");
    return cities.empty() ? readCityTable(ORV_DEMO_DATA "/cities.tab") : cities;
}

/// Objects that went from drawn to hidden or back while staying candidates, per frame of the
/// orbit, reported as flips/frame; with the names at eight places, the drawn objects whose name
/// changed place from one frame to the next, as anchor changes/frame; places 2 puts the markers
/// apart from their names, diagonals first; hold 1 lets the labels placed in the last frame keep
/// their places until they touch (LabelManager::setHoldPlaces), as the demo does; steady 1 ranks
/// the labels placed in the last frame as if four times their size and moves them to another
/// place only for a newcomer (setKeptPriorityMargin, setSteadyPlaces), and with hold lets
/// newcomers in with 1 pixel more than the padding (setEntryMargin), as the demo does. Towns 1
/// labels the demo's towns instead of the time-zone cities, as the demo does (250 drawn at most,
/// capitals over their countries); skipped without the towns file. Without fading, which follows
/// the wall clock.
void BM_OrbitFlips(benchmark::State& state) {
    const bool keepPlaced = state.range(0) != 0;
    const bool places = state.range(1) != 0;
    const bool apart = state.range(1) == 2;
    const bool hold = state.range(2) != 0;
    const bool towns = state.range(3) != 0;
    const bool steady = state.range(4) != 0;
    if (towns && defaultPlaces(demoTownsPath()) != "towns") {
        state.SkipWithError("no towns file: scripts/setup.sh fetches it");
        return;
    }
    Root root("null");
    static_cast<NullRenderSystem*>(root.getRenderSystem())->setRecording(false);
    OffscreenTarget* target = root.createOffscreenTarget("demo", 1280, 720);
    const std::vector<City> cities =
        towns ? loadDemoCities("towns", "", demoTownsPath()) : demoCities();
    GlobeScene scene(root, target, cities, ORV_DEMO_DATA "/markers.png");
    LabelManager& labels = LabelManager::getSingleton();
    if (towns) {
        labels.setMaxRenderNum(250);
        showCapitalsWithCountry(*labels.getLabelSet("cities"), cities, "");
    }
    LabelRenderer& renderer = *LabelTestAccess::renderer(&labels);
    labels.setDeclutter(true);
    renderer.setKeepPlaced(keepPlaced);
    scene.useNamePlaces(places, apart);
    labels.setHoldPlaces(hold);
    labels.setKeptPriorityMargin(steady ? FOUR_TIMES_THE_SIZE : 0);
    labels.setSteadyPlaces(steady);
    labels.setEntryMargin(steady && hold ? 1.0f : 3.0f);

    std::size_t flips = 0, frames = 0, anchorChanges = 0;
    for (auto _ : state) {
        std::unordered_set<LabelObject*> wasDrawn, wasCandidate;
        std::unordered_map<LabelObject*, int> wasAnchor;
        for (int frame = 1; frame <= FRAMES; ++frame) {
            scene.setOrbit(END_LONGITUDE - STEP * float(FRAMES - frame), LATITUDE,
                           scene.fittingDistance());
            root.renderOneFrame();
            const std::vector<LabelObject*>& list = renderer.getRenderList();
            std::unordered_set<LabelObject*> drawn(list.begin(),
                                                   list.begin() + renderer.getCurrRendNum());
            std::unordered_set<LabelObject*> candidates(list.begin(), list.end());
            std::unordered_map<LabelObject*, int> anchor;
            for (LabelObject* object : drawn)
                anchor[object] = object->getAnchorUsed();
            if (frame > 1) {
                for (LabelObject* object : candidates)
                    flips +=
                        wasCandidate.count(object) && drawn.count(object) != wasDrawn.count(object);
                for (const auto& [object, used] : anchor) {
                    auto was = wasAnchor.find(object);
                    anchorChanges += was != wasAnchor.end() && was->second != used;
                }
                ++frames;
            }
            wasAnchor.swap(anchor);
            wasDrawn.swap(drawn);
            wasCandidate.swap(candidates);
        }
    }
    state.counters["flips/frame"] = double(flips) / double(frames);
    state.counters["anchor changes/frame"] = double(anchorChanges) / double(frames);
    state.counters["drawn"] = double(labels.getCurrRendNum());
}

/// The demo's last frame on the gl system; `mode` 0 draws every label over one another, 1
/// declutters without grouping the draws, 2 declutters and groups them, all with each name at
/// its one place; 3 as 2 with the names at the first free of eight places.
void BM_DemoFrame(benchmark::State& state) {
    const int mode = int(state.range(0));
    try {
        Root root("gl");
        OffscreenTarget* target = root.createOffscreenTarget("demo", 1280, 720);
        GlobeScene scene(root, target, demoCities(), ORV_DEMO_DATA "/markers.png");
        LabelManager& labels = LabelManager::getSingleton();
        labels.setDeclutter(mode != 0);
        LabelTestAccess::renderer(&labels)->setGroupDraws(mode >= 2);
        scene.useNamePlaces(mode == 3);
        scene.setOrbit(END_LONGITUDE, LATITUDE, scene.fittingDistance());
        root.renderOneFrame();
        for (auto _ : state) {
            root.renderOneFrame();
            std::vector<uint8> rgba;
            target->readPixels(rgba); // waits for the frame
        }
        const RenderStats& stats = root.getRenderSystem()->getFrameStats();
        state.counters["drawn"] = double(labels.getCurrRendNum());
        state.counters["draws"] = double(stats.drawsSubmitted);
        state.counters["gl draw calls"] = double(stats.apiDrawCalls);
    } catch (const Exception& e) {
        state.SkipWithError(e.getFullDescription().c_str());
    }
}

BENCHMARK(BM_OrbitFlips)
    ->ArgNames({"keep", "places", "hold", "towns", "steady"})
    ->Args({0, 0, 0, 0, 0})
    ->Args({1, 0, 0, 0, 0})
    ->Args({1, 1, 0, 0, 0})
    ->Args({1, 2, 0, 0, 0})
    ->Args({1, 1, 1, 0, 0})
    ->Args({1, 2, 1, 0, 0})
    ->Args({1, 0, 0, 1, 0})
    ->Args({1, 2, 0, 1, 0})
    ->Args({1, 2, 1, 1, 0})
    ->Args({1, 0, 0, 0, 1})
    ->Args({1, 2, 1, 0, 1})
    ->Args({1, 0, 0, 1, 1})
    ->Args({1, 2, 1, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoFrame)
    ->ArgName("mode")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
