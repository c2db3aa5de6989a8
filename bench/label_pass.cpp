// The label render pass in a steady scene (every object visible, one text unit each, at most 300
// drawn, nothing rasterised), against a reference loop over a flat array that does the same
// per-object work. Every benchmark also counts heap allocations per frame.
#include "render/LabelRenderer.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <random>

namespace {

std::size_t gAllocations = 0; // operator new calls in this process

void* allocate(std::size_t size) {
    ++gAllocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using namespace Orv;

constexpr unsigned int WIDTH = 1280, HEIGHT = 720; // pixels
constexpr int WARM_UP_FRAMES = 3;

/// A camera at the origin looking along -z at `count` labelled objects spread through its view,
/// 20 to 2000 world units away, in one set.
class LabelScene {
public:
    LabelScene(const char* renderSystem, std::size_t count) : root(renderSystem) {
        scene = root.createSceneManager("scene");
        camera = scene->createCamera("camera");
        target = root.createOffscreenTarget("target", WIDTH, HEIGHT);
        target->addViewport(camera);
        camera->setAspectRatio(Real(WIDTH) / Real(HEIGHT));
        manager = LabelManager::getSingletonPtr();
        renderer = manager->_getRenderer();
        node = scene->getRootSceneNode()->createChildSceneNode("labels");
        set = manager->createLabelSet("labels");
        node->attachObject(set);

        std::mt19937 random(42);
        std::uniform_real_distribution<float> across(-0.3f, 0.3f), distance(20, 2000);
        for (std::size_t i = 0; i < count; ++i) {
            Vector3 direction = Vector3(across(random), across(random) * 0.6f, -1).normalisedCopy();
            positions.push_back(direction * distance(random));
            LabelObject* object = set->createLabelObject("o" + std::to_string(i));
            object->setPosition(positions.back());
            object->createLabelUnitByString("u", "Label " + std::to_string(i), "DejaVu Sans", 16,
                                            0xFFFFFF);
        }
    }
    ~LabelScene() { delete manager; }

    void pass() {
        renderer->frameStarted(FrameEvent());
        renderer->manualRender(set, camera, scene);
    }

    Root root;
    SceneManager* scene;
    Camera* camera;
    OffscreenTarget* target;
    LabelManager* manager; ///< owned
    LabelRenderer* renderer;
    SceneNode* node;
    LabelSet* set;
    std::vector<Vector3> positions; ///< node space, in the order the objects were made
};

/// Runs the steady-state loop; reports allocations per frame and fails on any rasterisation.
template <typename Frame>
void steadyFrames(benchmark::State& state, LabelScene& labels, Frame frame) {
    for (int i = 0; i < WARM_UP_FRAMES; ++i)
        frame();
    const uint64_t rasterised = labels.renderer->getRasterisedCount();
    const std::size_t allocations = gAllocations;
    for (auto _ : state)
        frame();
    const std::size_t allocated = gAllocations - allocations;
    state.counters["allocs/frame"] =
        benchmark::Counter(double(allocated) / double(state.iterations()));
    state.counters["drawn"] = double(labels.renderer->getCurrRendNum());
    if (labels.renderer->getRasterisedCount() != rasterised)
        state.SkipWithError("text was rasterised in the steady state");
}

void BM_Selection(benchmark::State& state) {
    LabelScene labels("null", std::size_t(state.range(0)));
    static_cast<NullRenderSystem*>(labels.root.getRenderSystem())->setRecording(false);
    labels.pass();
    steadyFrames(state, labels, [&] { labels.renderer->selectVisible(labels.camera); });
}

void BM_Reference(benchmark::State& state) {
    LabelScene labels("null", std::size_t(state.range(0)));
    struct Selected {
        float depth;
        uint32 index;
    };
    std::vector<Vector3> derived(labels.positions.size());
    std::vector<Selected> selected;
    selected.reserve(labels.positions.size());
    const float nearClip = 10, farClip = 1000000;
    auto frame = [&] {
        const Matrix4& toWorld = labels.node->_getFullTransform();
        const Vector3& eye = labels.camera->getDerivedPosition();
        Sphere sphere;
        sphere.setRadius(1);
        selected.clear();
        for (std::size_t i = 0; i < labels.positions.size(); ++i) {
            derived[i] = toWorld * labels.positions[i];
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
    LabelScene labels("null", std::size_t(state.range(0)));
    static_cast<NullRenderSystem*>(labels.root.getRenderSystem())->setRecording(false);
    steadyFrames(state, labels, [&] { labels.pass(); });
}

void BM_GLFrame(benchmark::State& state) {
    std::unique_ptr<LabelScene> labels;
    try {
        labels = std::make_unique<LabelScene>("gl", std::size_t(state.range(0)));
        labels->root.renderOneFrame();
    } catch (const Exception& e) {
        state.SkipWithError(e.getFullDescription().c_str());
        return;
    }
    steadyFrames(state, *labels, [&] { labels->root.renderOneFrame(); });
    const RenderStats& stats = labels->root.getRenderSystem()->getFrameStats();
    state.counters["draws"] = double(stats.drawsSubmitted);
    state.counters["gl draw calls"] = double(stats.apiDrawCalls);
}

BENCHMARK(BM_Selection)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pass)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GLFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
