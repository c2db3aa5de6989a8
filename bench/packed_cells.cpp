// Thousands of labels in the packed render buffer on the gl system (1280 x 720, headless):
// creating them and the first frame, and the steady frame, for 1,000 and 10,000 distinct
// 15-character labels at 20 px, all drawn; and the cost of drawing one text unit into its cell
// in the fixed mode against its rectangle in the packed mode. Steady frames count heap
// allocations.
#include "LabelTestAccess.h"
#include "render/LabelRenderer.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include "AllocationCount.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>

namespace {

using namespace Orv;

constexpr unsigned int WIDTH = 1280, HEIGHT = 720; // pixels
constexpr std::size_t SET_SIZE = 1000;             // objects a set
constexpr unsigned int PAGES = 64;                 // enough for 10,000 such labels

/// "Station 00042 A": distinct, 15 characters.
String labelText(std::size_t i) {
    char text[16];
    std::snprintf(text, sizeof text, "Station %05zu %c", i % 100000, char('A' + i / 100000 % 26));
    return text;
}

/// A camera at the origin looking along -z through a 1280 x 720 target, on one render system.
struct Scene {
    explicit Scene(const char* renderSystem) : root(renderSystem) {
        scene = root.createSceneManager("scene");
        camera = scene->createCamera("camera");
        target = root.createOffscreenTarget("target", WIDTH, HEIGHT);
        viewport = target->addViewport(camera);
        camera->setAspectRatio(Real(WIDTH) / Real(HEIGHT));
    }
    Root root;
    SceneManager* scene;
    Camera* camera;
    Viewport* viewport;
    OffscreenTarget* target;
};

/// `count` labelled objects spread through the camera's view, 20 to 2000 units away, every one
/// drawn.
struct Labels {
    Labels(Scene& scene, std::size_t count, LabelCellMode mode) {
        manager = LabelManager::getSingletonPtr();
        manager->setCellMode(mode);
        manager->setMaxRenderPages(PAGES);
        manager->setMaxRenderNum(static_cast<unsigned short>(count));
        SceneNode* node = scene.scene->getRootSceneNode()->createChildSceneNode();
        std::mt19937 random(42);
        std::uniform_real_distribution<float> across(-0.3f, 0.3f), distance(20, 2000);
        LabelSet* set = nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            if (i % SET_SIZE == 0) {
                set = manager->createLabelSet(std::to_string(i / SET_SIZE));
                node->attachObject(set);
            }
            LabelObject* object = set->createLabelObject("o" + std::to_string(i));
            Vector3 direction(across(random), across(random) * 0.6f, -1);
            object->setPosition(direction.normalisedCopy() * distance(random));
            object->createLabelUnitByString("u", labelText(i), "DejaVu Sans", 20, 0xFFFFFF);
        }
        this->node = node;
    }
    ~Labels() {
        delete manager;
        node->getCreator()->destroySceneNode(node);
    }
    LabelManager* manager;
    SceneNode* node;
};

std::unique_ptr<Scene> gScene; // the engine allows one Root at a time

Scene* glScene(benchmark::State& state) {
    try {
        if (!gScene)
            gScene = std::make_unique<Scene>("gl");
    } catch (const Exception& e) {
        state.SkipWithError(e.getFullDescription().c_str());
        return nullptr;
    }
    return gScene.get();
}

void frameCounters(benchmark::State& state, Scene& scene, const Labels& labels) {
    const RenderStats& stats = scene.root.getRenderSystem()->getFrameStats();
    state.counters["drawn"] = double(labels.manager->getCurrRendNum());
    state.counters["cells"] = double(labels.manager->getCellsInUse());
    state.counters["pages"] = double(labels.manager->getRenderPageCount());
    state.counters["gl draw calls"] = double(stats.apiDrawCalls);
}

void BM_CreateAndFirstFrame(benchmark::State& state) {
    Scene* scene = glScene(state);
    if (!scene)
        return;
    for (auto _ : state) {
        auto labels = std::make_unique<Labels>(*scene, std::size_t(state.range(0)), LCM_PACKED);
        scene->root.renderOneFrame();
        state.PauseTiming();
        frameCounters(state, *scene, *labels);
        labels.reset();
        state.ResumeTiming();
    }
}

/// Steady frames; with a second argument of 1 each frame ends with a read-back of the target,
/// which waits until the frame is drawn (llvmpipe otherwise draws while the next frame is built).
/// 0 labels with a read-back measure the read-back alone.
void BM_SteadyFrame(benchmark::State& state) {
    Scene* scene = glScene(state);
    if (!scene)
        return;
    const bool finished = state.range(1) != 0;
    Labels labels(*scene, std::size_t(state.range(0)), LCM_PACKED);
    std::vector<uint8> rgba;
    auto frame = [&] {
        scene->root.renderOneFrame();
        if (finished)
            scene->target->readPixels(rgba);
    };
    steadyFrames(state, frame, [&] { return labels.manager->getRasterisedCount(); });
    frameCounters(state, *scene, labels);
}

/// The label pass alone in the same steady scene, on the null system, which draws nothing. With
/// a second argument, at most that many pages: the labels that find no room wait, pass by pass.
void BM_SteadyPass(benchmark::State& state) {
    gScene.reset();
    Scene scene("null");
    static_cast<NullRenderSystem*>(scene.root.getRenderSystem())->setRecording(false);
    Labels labels(scene, std::size_t(state.range(0)), LCM_PACKED);
    if (state.range(1) > 0)
        labels.manager->setMaxRenderPages(unsigned(state.range(1)));
    LabelRenderer* renderer = LabelTestAccess::renderer(labels.manager);
    const LabelView view = LabelView::fromCamera(*scene.camera, scene.viewport);
    auto pass = [&] { renderer->renderView(view); };
    steadyFrames(state, pass);
    state.counters["drawn"] = double(labels.manager->getCurrRendNum());
    state.counters["cells"] = double(labels.manager->getCellsInUse());
}

/// One text unit given back and drawn anew, each time: layout, pixels and the copy into the
/// render buffer (fixed mode: a cell; packed mode: a rectangle found in a page). Labels of 15
/// characters are cut to 128 texels in the fixed mode and drawn whole in the packed one; labels
/// of 10 fit a cell, so both modes draw the same texels.
void BM_CellDrawing(benchmark::State& state) {
    gScene.reset();
    Scene scene("null");
    const auto mode = static_cast<LabelCellMode>(state.range(0));
    Labels labels(scene, 8, mode);
    LabelRenderer* renderer = LabelTestAccess::renderer(labels.manager);
    std::vector<LabelUnit*> units;
    for (auto it = labels.manager->getLabelSetIterator(); it.hasMoreElements();)
        for (auto objects = it.getNext()->getLabelObjectIterator(); objects.hasMoreElements();) {
            units.push_back(objects.getNext()->getLabelUnit("u"));
            units.back()->setWords(labelText(units.size()).substr(0, std::size_t(state.range(1))));
        }
    std::size_t i = 0;
    for (auto _ : state) {
        LabelUnit* unit = units[i++ % units.size()];
        renderer->freeUnitCell(unit);
        benchmark::DoNotOptimize(renderer->genTextCell(unit));
    }
    state.SetLabel(String(mode == LCM_PACKED ? "packed, " : "fixed, ") +
                   std::to_string(units.front()->getWidth()) + " texels wide");
}

BENCHMARK(BM_CreateAndFirstFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyFrame)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({0, 1})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyPass)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 8})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellDrawing)
    ->Args({LCM_FIXED, 15})
    ->Args({LCM_PACKED, 15})
    ->Args({LCM_FIXED, 10})
    ->Args({LCM_PACKED, 10})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gScene.reset();
    return 0;
}
