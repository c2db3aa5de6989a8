// The label draw in a host's own GL context (a HostTarget, the host's state saved and put back
// around every call) against the same scene in the engine's own headless context and offscreen
// target. Run the two interleaved: --benchmark_enable_random_interleaving=true
// --benchmark_repetitions=N. Each frame ends with glFinish, so llvmpipe's drawing counts.
#include "HostGLContext.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

using namespace Orv;

constexpr unsigned int WIDTH = 1280, HEIGHT = 720; // pixels

/// 1,000 text labels in view, sized in screen pixels, depth-checked, at most 300 drawn; in the
/// host's context (a framebuffer of the host's and a host target) or in the engine's own.
class LabelScene {
public:
    explicit LabelScene(bool inHostContext) : host(inHostContext) {
        if (host) {
            context = std::make_unique<HostGLContext>();
            if (!context->ok())
                throw std::runtime_error("no EGL context for the host");
            framebuffer = context->makeFramebuffer(int(WIDTH), int(HEIGHT), 0.3f);
        }
        root = std::make_unique<Root>("gl");
        SceneManager* scene = root->createSceneManager("scene");
        camera = scene->createCamera("camera");
        if (host) {
            HostTarget* target = root->createHostTarget("host", WIDTH, HEIGHT);
            target->setFramebuffer(framebuffer, WIDTH, HEIGHT);
            viewport = target->addViewport(camera);
        } else {
            viewport = root->createOffscreenTarget("own", WIDTH, HEIGHT)->addViewport(camera);
            // Like the host's framebuffer, drawn over, not cleared.
            viewport->setClearEveryFrame(false);
        }
        labels = LabelManager::getSingletonPtr();
        labels->setSizeMode(LSM_SCREEN_PIXELS);
        LabelSet* set = labels->createLabelSet("set");
        set->setDepthCheck(true);
        scene->getRootSceneNode()->attachObject(set);
        std::mt19937 random(42);
        std::uniform_real_distribution<float> across(-0.3f, 0.3f), distance(20, 2000);
        for (int i = 0; i < 1000; ++i) {
            LabelObject* object = set->createLabelObject("o" + std::to_string(i));
            object->setPosition(
                Vector3(across(random), across(random) * 0.6f, -1).normalisedCopy() *
                distance(random));
            object->createLabelUnitByString("u", "Label " + std::to_string(i), "DejaVu Sans", 16,
                                            0xFFFFFF);
        }
    }
    ~LabelScene() { delete labels; }

    void frame() {
        labels->renderView(camera, viewport);
        glFinish();
    }

    const bool host;
    std::unique_ptr<HostGLContext> context; ///< the host's, made first and ended last
    GLuint framebuffer = 0;
    std::unique_ptr<Root> root;
    Camera* camera = nullptr;
    Viewport* viewport = nullptr;
    LabelManager* labels = nullptr; ///< owned
};

std::unique_ptr<LabelScene> gScene;

/// The scene for the context asked for, made anew when the other one was in use.
LabelScene& sceneFor(bool host) {
    if (!gScene || gScene->host != host) {
        gScene.reset();
        gScene = std::make_unique<LabelScene>(host);
        for (int i = 0; i < 3; ++i)
            gScene->frame();
    }
    return *gScene;
}

void labelDraw(benchmark::State& state, bool host) {
    LabelScene* scene = nullptr;
    try {
        scene = &sceneFor(host);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state)
        scene->frame();
    state.counters["draws"] =
        double(scene->root->getRenderSystem()->getFrameStats().drawsSubmitted);
}

void BM_LabelDrawOwnContext(benchmark::State& state) {
    labelDraw(state, false);
}

void BM_LabelDrawHostContext(benchmark::State& state) {
    labelDraw(state, true);
}

BENCHMARK(BM_LabelDrawOwnContext)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LabelDrawHostContext)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gScene.reset();
    return 0;
}
