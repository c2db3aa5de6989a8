// Churn soak: 5,000 labels, and every frame 1 % of the objects are destroyed and made anew, 1 % of
// the words change and the camera moves. Checks that every frame draws and, every 1,000 frames,
// the cell pool and the counters; prints the resident memory after the warm-up and at the end.
// Not a Google Benchmark suite: run it directly, optionally with the number of frames (50,000).
#include "render/LabelRenderer.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

using namespace Orv;

namespace {

// Resident memory of this process in KiB. The second field of statm counts resident pages, so
// 1,000 pages of 4,096 bytes give 1000 * 4 = 4000. If the file can't be read, the result is 0.
long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

[[noreturn]] void fail(const char* what, long frame) {
    std::fprintf(stderr, "frame %ld: %s\n", frame, what);
    std::exit(1);
}

// Both object counts must equal `objects` because each object carries exactly one text unit. This
// holds only between churn steps, when every released object has been replaced.
void check(LabelManager& labels, long objects, long frame) {
    LabelRenderer* renderer = labels._getRenderer();
    if (LabelObject::getCount() != objects)
        fail("object count", frame);
    if (LabelUnit::getCount() != objects)
        fail("unit count", frame);
    // A cell is either free or held by a unit, so the two sizes must add up to the whole pool. A
    // cell dropped from both, or listed in both, changes the sum.
    if (renderer->getFreeCells().size() + renderer->getUnitCells().size() != 272)
        fail("cells lost", frame);
}

} // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 50000;
    const int count = 5000, churn = count / 100;
    Log::setLevel(LL_NONE);
    Root root("null");
    static_cast<NullRenderSystem*>(root.getRenderSystem())->setRecording(false);
    SceneManager* scene = root.createSceneManager("soak");
    Camera* camera = scene->createCamera("camera");
    camera->setFarClipDistance(0);
    root.createOffscreenTarget("soak", 320, 240)->addViewport(camera);

    LabelManager& labels = LabelManager::getSingleton();
    LabelSet* set = labels.createLabelSet("soak");
    scene->getRootSceneNode()->attachObject(set);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-500, 500);
    std::vector<LabelObject*> objects(count);
    long serial = 0;
    // The running serial keeps object names unique over the whole run. It is incremented before
    // the words are built, so "object 0" reads "label 1". Depth runs from -1200 to -200, centred
    // on the point the camera looks at.
    auto make = [&] {
        LabelObject* o = set->createLabelObject("object " + std::to_string(serial++));
        o->setPosition(coordinate(random), coordinate(random), coordinate(random) - 700);
        o->createLabelUnitByString("name", "label " + std::to_string(serial), "DejaVu Sans", 16,
                                   0xFFFFFF);
        return o;
    };
    for (auto& o : objects)
        o = make();

    long warmKiB = 0, peakKiB = 0;
    auto start = std::chrono::steady_clock::now();
    for (long frame = 1; frame <= frames; ++frame) {
        for (int i = 0; i < churn; ++i) {
            // A reference to the slot, so the new pointer replaces the released one and the array
            // holds only live objects. A slot picked twice in one frame just has its fresh object
            // replaced again.
            LabelObject*& victim = objects[random() % count];
            victim->release();
            victim = make();
        }
        for (int i = 0; i < churn; ++i)
            objects[random() % count]->getLabelUnit("name")->setWords("changed " +
                                                                      std::to_string(frame));
        // One turn of the circle takes 2 * pi / 0.002, about 3,142 frames, with the height
        // swinging three times per turn.
        float angle = float(frame) * 0.002f;
        camera->setPosition(300 * std::sin(angle), 50 * std::sin(angle * 3), 300 * std::cos(angle));
        camera->lookAt(Vector3(0, 0, -700));
        root.renderOneFrame();
        if (labels.getCurrRendNum() == 0)
            fail("nothing drawn", frame);
        if (frame % 1000 == 0) {
            check(labels, count, frame);
            long kib = residentKiB();
            // The baseline is taken at the second check; a run of fewer than 2,000 frames reports
            // it as 0.
            if (frame == 2000)
                warmKiB = kib;
            // Sampled only at the checks, so a spike between two of them goes unnoticed.
            peakKiB = std::max(peakKiB, kib);
        }
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long endKiB = residentKiB();
    std::printf("%ld frames in %.1f s (%.2f ms a frame); resident memory after warm-up %ld KiB, "
                "at the end %ld KiB, peak %ld KiB; %llu cells rasterised\n",
                frames, seconds, seconds * 1e3 / double(frames), warmKiB, endKiB, peakKiB,
                static_cast<unsigned long long>(labels._getRenderer()->getRasterisedCount()));
    // The manager goes while `root` is still alive; `root` is destroyed when main returns.
    delete &labels;
    return 0;
}
