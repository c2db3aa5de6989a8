// Two labelled viewports an engine frame, a pass each, against one viewport alone: the same
// scene and settings, the two kinds of frame interleaved in one run, each steady (nothing
// rasterised, heap allocations counted).
#include "LabelTestAccess.h"
#include "render/LabelRenderer.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include "AllocationCount.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace {

using namespace Orv;

constexpr unsigned int WIDTH = 1280, HEIGHT = 720; // pixels of the target; each view is half

/// 2000 labelled objects (one text unit each) 20 to 2000 world units before two cameras side by
/// side, looking along -z and turned 0.1 radians apart, so that most labels show in both views;
/// decluttering on, at most 100 drawn a view, a pass per viewport.
class TwoViews {
public:
    TwoViews() : root("null") {
        scene = root.createSceneManager("scene");
        target = root.createOffscreenTarget("target", WIDTH, HEIGHT);
        for (int i = 0; i < 2; ++i) {
            cameras[i] = scene->createCamera("camera" + std::to_string(i));
            cameras[i]->setAutoAspectRatio(false);
            cameras[i]->setAspectRatio(Real(WIDTH) / 2 / Real(HEIGHT));
            cameras[i]->setPosition(Vector3(Real(i) * 20, 0, 0));
            cameras[i]->setOrientation(Quaternion::fromAngleAxis(Real(i) * 0.1f, Vector3::UNIT_Y));
            viewports[i] = target->addViewport(cameras[i], i, Real(i) * 0.5f, 0, 0.5f, 1);
        }
        // The null system's copies of each draw are not the label frame's.
        static_cast<NullRenderSystem*>(root.getRenderSystem())->setRecording(false);
        manager = LabelManager::getSingletonPtr();
        renderer = LabelTestAccess::renderer(manager);
        manager->setDeclutter(true);
        manager->setMaxRenderNum(100);
        manager->setPassPerViewport(true);
        LabelSet* set = manager->createLabelSet("labels");
        scene->getRootSceneNode()->attachObject(set);
        std::mt19937 random(42);
        std::uniform_real_distribution<float> across(-0.4f, 0.4f), distance(20, 2000);
        for (int i = 0; i < 2000; ++i) {
            const Vector3 direction(across(random), across(random) * 0.6f, -1);
            LabelObject* object = set->createLabelObject("o" + std::to_string(i));
            object->setPosition(direction.normalisedCopy() * distance(random));
            object->createLabelUnitByString("u", "Label " + std::to_string(i), "DejaVu Sans", 16,
                                            0xFFFFFF);
        }
    }
    ~TwoViews() { delete manager; }

    /// One engine frame of viewport 0 alone.
    void oneView() { root.renderViewport(viewports[0]); }
    /// One engine frame of both viewports.
    void twoViews() { root.renderOneFrame(); }

    Root root;
    SceneManager* scene;
    OffscreenTarget* target;
    Camera* cameras[2];
    Viewport* viewports[2];
    LabelManager* manager; ///< owned
    LabelRenderer* renderer;
};

void BM_TwoViewsAgainstOne(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    TwoViews views;
    for (int i = 0; i < 3; ++i) {
        views.twoViews();
        views.oneView();
    }
    const unsigned long long rasterised = views.manager->getRasterisedCount();
    std::vector<double> one, two;
    std::size_t allocationsOne = 0, allocationsTwo = 0;
    auto timed = [&](std::vector<double>& times, std::size_t& allocations, auto frame) {
        const std::size_t before = gAllocations;
        const auto t0 = Clock::now();
        frame();
        const auto t1 = Clock::now();
        allocations += gAllocations - before;
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    };
    for (auto _ : state) {
        timed(one, allocationsOne, [&] { views.oneView(); });
        timed(two, allocationsTwo, [&] { views.twoViews(); });
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double oneUs = median(one), twoUs = median(two);
    state.counters["one_view_us"] = oneUs;
    state.counters["two_views_us"] = twoUs;
    state.counters["ratio"] = twoUs / oneUs;
    state.counters["allocs/frame_one"] = double(allocationsOne) / double(state.iterations());
    state.counters["allocs/frame_two"] = double(allocationsTwo) / double(state.iterations());
    state.counters["drawn_each"] = views.renderer->getCurrRendNum();
    state.counters["cells"] = views.manager->getCellsInUse();
    if (views.manager->getRasterisedCount() != rasterised)
        state.SkipWithError("text was rasterised in the steady state");
}

} // namespace

BENCHMARK(BM_TwoViewsAgainstOne)->Unit(benchmark::kMicrosecond)->Iterations(400);

BENCHMARK_MAIN();
