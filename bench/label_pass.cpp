// The label render pass in a steady scene (every object visible, one text unit each, at most 300
// drawn, nothing rasterised), against a reference loop over a flat array that does the same
// per-object work. Every benchmark also counts heap allocations per frame.
#include "LabelTestAccess.h"
#include "render/LabelRenderer.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include "AllocationCount.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <new>
#include <random>

namespace {

using namespace Orv;

constexpr unsigned int WIDTH = 1280, HEIGHT = 720; // pixels
constexpr std::size_t SET_SIZE = 1000;             // objects
const std::size_t SIZES[] = {1000, 10000, 100000};

/// A camera at the origin looking along -z and, for each size, a node with that many labelled
/// objects (one text unit each) spread through the camera's view 20 to 2000 world units away.
/// Only the node of the size being measured is shown. Objects come in sets of 1000; the
/// per-object work of the pass is the same in one large set.
class LabelWorld {
public:
    explicit LabelWorld(const char* renderSystem) : root(renderSystem) {
        scene = root.createSceneManager("scene");
        camera = scene->createCamera("camera");
        target = root.createOffscreenTarget("target", WIDTH, HEIGHT);
        viewport = target->addViewport(camera);
        camera->setAspectRatio(Real(WIDTH) / Real(HEIGHT));
        manager = LabelManager::getSingletonPtr();
        renderer = LabelTestAccess::renderer(manager);

        std::mt19937 random(42);
        std::uniform_real_distribution<float> across(-0.3f, 0.3f), distance(20, 2000);
        for (std::size_t count : SIZES) {
            Group& group = groups[count];
            group.node = scene->getRootSceneNode()->createChildSceneNode();
            LabelSet* set = nullptr;
            for (std::size_t i = 0; i < count; ++i) {
                Vector3 direction(across(random), across(random) * 0.6f, -1);
                group.positions.push_back(direction.normalisedCopy() * distance(random));
                if (i % SET_SIZE == 0) {
                    set = manager->createLabelSet(std::to_string(count) + "/" +
                                                  std::to_string(i / SET_SIZE));
                    group.node->attachObject(set);
                }
                LabelObject* object = set->createLabelObject("o" + std::to_string(i));
                object->setPosition(group.positions.back());
                object->createLabelUnitByString("u", "Label " + std::to_string(i), "DejaVu Sans",
                                                16, 0xFFFFFF);
            }
        }
    }
    ~LabelWorld() {
        // An empty last pass: the objects then leave no render list behind to be searched.
        show(0);
        pass();
        delete manager;
    }

    void show(std::size_t count) {
        for (auto& [size, group] : groups)
            group.node->setVisible(size == count);
    }
    /// The label pass alone, without handing its list to the engine.
    void pass() { renderer->renderView(view()); }
    LabelView view() const { return LabelView::fromCamera(*camera, viewport); }

    struct Group {
        SceneNode* node;
        std::vector<Vector3> positions; ///< node space, in the order the objects were made
    };

    Root root;
    SceneManager* scene;
    Camera* camera;
    OffscreenTarget* target;
    Viewport* viewport;
    LabelManager* manager; ///< owned
    LabelRenderer* renderer;
    std::map<std::size_t, Group> groups;
};

/// The one world of the running benchmark: the engine allows one Root at a time.
std::unique_ptr<LabelWorld> gWorld;

LabelWorld& world(const char* renderSystem, std::size_t count) {
    if (!gWorld || gWorld->root.getRenderSystem()->getName() != renderSystem) {
        gWorld.reset();
        gWorld = std::make_unique<LabelWorld>(renderSystem);
        if (auto null = dynamic_cast<NullRenderSystem*>(gWorld->root.getRenderSystem()))
            null->setRecording(false);
    }
    gWorld->show(count);
    return *gWorld;
}

/// The steady loop of `labels`: allocations per frame, and no text rasterised.
template <typename Frame>
void steadyFrames(benchmark::State& state, LabelWorld& labels, Frame frame) {
    steadyFrames(state, frame, [&] { return labels.renderer->getRasterisedCount(); });
}

void BM_Selection(benchmark::State& state) {
    LabelWorld& labels = world("null", std::size_t(state.range(0)));
    labels.pass();
    steadyFrames(state, labels, [&] { labels.renderer->selectVisible(labels.view()); });
    state.counters["drawn"] = double(labels.renderer->getCurrRendNum());
}

void BM_Reference(benchmark::State& state) {
    LabelWorld& labels = world("null", std::size_t(state.range(0)));
    const std::vector<Vector3>& positions = labels.groups.at(std::size_t(state.range(0))).positions;
    const Matrix4& toWorld =
        labels.groups.at(std::size_t(state.range(0))).node->_getFullTransform();
    struct Selected {
        float depth;
        uint32 index;
    };
    std::vector<Vector3> derived(positions.size());
    std::vector<Selected> selected;
    selected.reserve(positions.size());
    const float nearClip = 10, farClip = 1000000;
    auto frame = [&] {
        const Vector3& eye = labels.camera->getDerivedPosition();
        Sphere sphere;
        sphere.setRadius(1);
        selected.clear();
        for (std::size_t i = 0; i < positions.size(); ++i) {
            derived[i] = toWorld * positions[i];
            sphere.setCenter(derived[i]);
            if (!labels.camera->isVisible(sphere, nullptr))
                continue;
            float distance = (derived[i] - eye).length();
            if (!(distance >= nearClip && distance <= farClip))
                continue;
            selected.push_back({distance * 0.001f, uint32(i)});
        }
        auto nearer = [](const Selected& a, const Selected& b) {
            return a.depth < b.depth || (a.depth == b.depth && a.index < b.index);
        };
        auto drawnEnd = selected.begin() + std::min<std::size_t>(selected.size(), 300);
        std::nth_element(selected.begin(), drawnEnd, selected.end(), nearer);
        std::sort(selected.begin(), drawnEnd, nearer);
        benchmark::DoNotOptimize(selected.data());
    };
    steadyFrames(state, labels, frame);
}

void BM_Pass(benchmark::State& state) {
    LabelWorld& labels = world("null", std::size_t(state.range(0)));
    steadyFrames(state, labels, [&] { labels.pass(); });
    state.counters["drawn"] = double(labels.renderer->getCurrRendNum());
}

/// BM_Pass with its draw list handed to the null system, one draw a quad, as the engine's
/// render callback hands it.
void BM_PassSubmitted(benchmark::State& state) {
    LabelWorld& labels = world("null", std::size_t(state.range(0)));
    steadyFrames(state, labels, [&] {
        labels.pass();
        labels.renderer->submitDrawList(labels.scene);
    });
    state.counters["drawn"] = double(labels.renderer->getCurrRendNum());
}

/// The same pass with decluttering on: every visible object is a candidate, placed through the
/// screen grid until 300 are placed or none is left.
void BM_PassDeclutter(benchmark::State& state) {
    LabelWorld& labels = world("null", std::size_t(state.range(0)));
    labels.manager->setDeclutter(true);
    steadyFrames(state, labels, [&] { labels.pass(); });
    state.counters["drawn"] = double(labels.renderer->getCurrRendNum());
    state.counters["candidates"] = double(labels.renderer->getRenderList().size());
    labels.manager->setDeclutter(false);
}

/// The decluttered pass with every text at four places (right, left, above, below), against the
/// same pass with its text at its one place, interleaved: each configuration gets two passes of
/// its own before the timed one, so that both are timed in their steady state (the first pass
/// after a change places from the other configuration's places, the second from the first's
/// and still runs up to twice as long as the ones after it).
void BM_PassDeclutterFourAnchors(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    using O = LabelUnit::LabelUnitOrigin;
    LabelWorld& labels = world("null", std::size_t(state.range(0)));
    labels.manager->setDeclutter(true);
    const std::vector<LabelAnchor> four{{O::LUO_MIDDLE_LEFT, {4, 0}},
                                        {O::LUO_MIDDLE_RIGHT, {-4, 0}},
                                        {O::LUO_BOTTOM_CENTER, {0, 4}},
                                        {O::LUO_TOP_CENTER, {0, -4}}};
    auto useAnchors = [&](bool on) {
        const String shown = std::to_string(state.range(0)) + "/";
        for (auto it = labels.manager->getLabelSetIterator(); it.hasMoreElements();) {
            LabelSet* set = it.getNext();
            if (set->getName().compare(0, shown.size(), shown) == 0)
                set->setTextAnchors(on ? four : std::vector<LabelAnchor>());
        }
    };
    std::vector<double> withFour, withOne;
    unsigned int drawnFour = 0, drawnOne = 0;
    auto timedPass = [&](std::vector<double>& times) {
        labels.pass(); // settles the configuration
        labels.pass();
        const auto t0 = Clock::now();
        labels.pass();
        const auto t1 = Clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        return labels.renderer->getCurrRendNum();
    };
    for (auto _ : state) {
        useAnchors(true);
        drawnFour = timedPass(withFour);
        useAnchors(false);
        drawnOne = timedPass(withOne);
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double four_us = median(withFour), one_us = median(withOne);
    state.counters["four_us"] = four_us;
    state.counters["one_us"] = one_us;
    state.counters["ratio"] = four_us / one_us;
    state.counters["drawn_four"] = drawnFour;
    state.counters["drawn_one"] = drawnOne;
    labels.manager->setDeclutter(false);
}

/// BM_Pass with every quad sized in screen pixels and snapped.
void BM_PassScreenPixels(benchmark::State& state) {
    LabelWorld& labels = world("null", std::size_t(state.range(0)));
    labels.manager->setSizeMode(LSM_SCREEN_PIXELS);
    steadyFrames(state, labels, [&] { labels.pass(); });
    labels.manager->setSizeMode(LSM_DISTANCE);
    state.counters["drawn"] = double(labels.renderer->getCurrRendNum());
}

void BM_GLFrame(benchmark::State& state) {
    LabelWorld* labels = nullptr;
    try {
        labels = &world("gl", std::size_t(state.range(0)));
        labels->root.renderOneFrame();
    } catch (const Exception& e) {
        state.SkipWithError(e.getFullDescription().c_str());
        return;
    }
    steadyFrames(state, *labels, [&] { labels->root.renderOneFrame(); });
    const RenderStats& stats = labels->root.getRenderSystem()->getFrameStats();
    state.counters["drawn"] = double(labels->renderer->getCurrRendNum());
    state.counters["draws"] = double(stats.drawsSubmitted);
    state.counters["gl draw calls"] = double(stats.apiDrawCalls);
}

BENCHMARK(BM_Selection)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pass)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassSubmitted)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassDeclutter)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassDeclutterFourAnchors)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassScreenPixels)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GLFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gWorld.reset();
    return 0;
}
