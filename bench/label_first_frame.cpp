// The first frame of 250 new text labels on the gl system, against what it cannot avoid: drawing
// their text into cells (BM_Rasterise250, the rasteriser alone on the same words) and one steady
// frame of the same scene. Every frame ends with a read of the target, so the GL work is inside
// the time.
#include "common/Utf16.h"
#include "render/LabelRenderer.h"
#include "render/TextRasteriser.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

using namespace Orv;

constexpr unsigned int WIDTH = 1280, HEIGHT = 720; // pixels
constexpr std::size_t LABELS = 250;
constexpr float EM_SIZE = 16; // label pixels
const char* const FONT = "DejaVu Sans";

String wordsOf(std::size_t i) {
    return "Place " + std::to_string(1000 + i) + " Road";
}

/// A camera at the origin looking along -z and a node for the labels, which lie in its view 50
/// to 500 world units away.
class LabelScene {
public:
    LabelScene() : root("gl") {
        scene = root.createSceneManager("scene");
        camera = scene->createCamera("camera");
        target = root.createOffscreenTarget("target", WIDTH, HEIGHT);
        target->addViewport(camera);
        camera->setAspectRatio(Real(WIDTH) / Real(HEIGHT));
        node = scene->getRootSceneNode()->createChildSceneNode();
        manager = LabelManager::getSingletonPtr();
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-0.35f, 0.35f), distance(50, 500);
        for (std::size_t i = 0; i < LABELS; ++i) {
            Vector3 direction(across(random), across(random) * 0.55f, -1);
            positions.push_back(direction.normalisedCopy() * distance(random));
        }
    }
    ~LabelScene() { delete manager; }

    LabelSet* makeLabels() {
        LabelSet* set = manager->createLabelSet("labels");
        node->attachObject(set);
        for (std::size_t i = 0; i < LABELS; ++i) {
            LabelObject* object = set->createLabelObject("o" + std::to_string(i));
            object->setPosition(positions[i]);
            object->createLabelUnitByString("name", wordsOf(i), FONT, EM_SIZE, 0xFFFFFF);
        }
        return set;
    }
    void frame() {
        root.renderOneFrame();
        target->readPixels(pixels);
    }

    Root root;
    SceneManager* scene;
    Camera* camera;
    OffscreenTarget* target;
    SceneNode* node;
    LabelManager* manager;          ///< owned
    std::vector<Vector3> positions; ///< node space
    std::vector<uint8> pixels;      ///< the last frame, read back
};

/// The engine allows one Root at a time: the frame benchmarks share this one.
std::unique_ptr<LabelScene> gScene;

LabelScene* labelScene(benchmark::State& state) {
    try {
        if (!gScene)
            gScene = std::make_unique<LabelScene>();
    } catch (const Exception& e) {
        state.SkipWithError(e.getFullDescription().c_str());
    }
    return gScene.get();
}

void BM_FirstFrame(benchmark::State& state) {
    LabelScene* s = labelScene(state);
    if (!s)
        return;
    LabelRenderer* renderer = s->manager->_getRenderer();
    s->frame(); // fonts load once per process, not per frame
    uint64_t rasterised = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LabelSet* set = s->makeLabels();
        const uint64_t before = renderer->getRasterisedCount();
        state.ResumeTiming();
        s->frame();
        state.PauseTiming();
        rasterised += renderer->getRasterisedCount() - before;
        state.counters["drawn"] = double(s->manager->getCurrRendNum());
        set->release();
        s->frame();
        state.ResumeTiming();
    }
    state.counters["cells/frame"] = double(rasterised) / double(state.iterations());
}

void BM_SteadyFrame(benchmark::State& state) {
    LabelScene* s = labelScene(state);
    if (!s)
        return;
    LabelSet* set = s->makeLabels();
    for (int i = 0; i < 3; ++i)
        s->frame();
    const uint64_t rasterised = s->manager->_getRenderer()->getRasterisedCount();
    for (auto _ : state)
        s->frame();
    if (s->manager->_getRenderer()->getRasterisedCount() != rasterised)
        state.SkipWithError("text was rasterised in the steady state");
    state.counters["drawn"] = double(s->manager->getCurrRendNum());
    set->release();
}

/// The rasteriser alone drawing the 250 labels' words, each into its own cell of a buffer laid
/// out as the render buffer is.
void BM_Rasterise250(benchmark::State& state) {
    TextRasteriser rasteriser;
    std::vector<std::unique_ptr<uint16_t[]>> words;
    for (std::size_t i = 0; i < LABELS; ++i)
        words.emplace_back(utf8ToUtf16(wordsOf(i)));
    std::unique_ptr<uint16_t[]> font(utf8ToUtf16(FONT));
    constexpr std::size_t rowBytes = 1024 * 4;
    std::vector<uint8_t> buffer(rowBytes * 1024);
    auto cell = [&](std::size_t i) {
        return buffer.data() + (i / 8) * 30 * rowBytes + (i % 8) * 128 * 4;
    };
    rasteriser.rasterise(words[0].get(), font.get(), EM_SIZE, 0xFFFFFF, cell(0), rowBytes);
    for (auto _ : state)
        for (std::size_t i = 0; i < LABELS; ++i)
            benchmark::DoNotOptimize(rasteriser.rasterise(words[i].get(), font.get(), EM_SIZE,
                                                          0xFFFFFF, cell(i), rowBytes));
}

// Wall time: llvmpipe rasterises on threads of its own.
BENCHMARK(BM_Rasterise250)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gScene.reset();
    return 0;
}
