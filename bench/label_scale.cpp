// Label objects in large numbers on the null render system: filling one set and moving every
// object of it once (each followed by one read of the set's bounds, as the next frame makes), and
// destroying objects after a pass that selected them.
#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

using namespace Orv;

constexpr std::size_t SET_SIZE = 1000; // objects per set where a benchmark uses many sets

/// A camera at the origin looking along -z, a node for the sets, and the positions and names of
/// the objects: spread through the camera's view 20 to 2000 world units away.
class Crowd {
public:
    static constexpr std::size_t MOST = 100000; // objects

    Crowd() : root("null") {
        static_cast<NullRenderSystem*>(root.getRenderSystem())->setRecording(false);
        scene = root.createSceneManager("scene");
        camera = scene->createCamera("camera");
        target = root.createOffscreenTarget("target", 1280, 720);
        target->addViewport(camera);
        camera->setAspectRatio(1280.0f / 720.0f);
        node = scene->getRootSceneNode()->createChildSceneNode();
        manager = LabelManager::getSingletonPtr();

        std::mt19937 random(42);
        std::uniform_real_distribution<float> across(-0.3f, 0.3f), distance(20, 2000);
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < MOST; ++i) {
                Vector3 direction(across(random), across(random) * 0.6f, -1);
                positions[round].push_back(direction.normalisedCopy() * distance(random));
            }
        }
        for (std::size_t i = 0; i < MOST; ++i)
            names.push_back("o" + std::to_string(i));
    }
    ~Crowd() { delete manager; }

    /// A set attached to the node with the first `count` objects at their first positions, each
    /// with one text unit when `withText`.
    LabelSet* fill(const String& name, std::size_t first, std::size_t count, bool withText) {
        LabelSet* set = manager->createLabelSet(name);
        node->attachObject(set);
        for (std::size_t i = first; i < first + count; ++i) {
            LabelObject* object = set->createLabelObject(names[i]);
            object->setPosition(positions[0][i]);
            if (withText)
                object->createLabelUnitByString("u", names[i], "DejaVu Sans", 16, 0xFFFFFF);
        }
        return set;
    }

    Root root;
    SceneManager* scene;
    Camera* camera;
    OffscreenTarget* target;
    SceneNode* node;
    LabelManager* manager;             ///< owned
    std::vector<Vector3> positions[2]; ///< node space: where objects are made, where they move
    std::vector<String> names;
};

/// The engine allows one Root at a time: every benchmark shares this one.
std::unique_ptr<Crowd> gCrowd;

Crowd& crowd() {
    if (!gCrowd)
        gCrowd = std::make_unique<Crowd>();
    return *gCrowd;
}

/// Creating `count` objects in one set, each placed once.
void BM_CreateInOneSet(benchmark::State& state) {
    Crowd& c = crowd();
    const auto count = std::size_t(state.range(0));
    for (auto _ : state) {
        LabelSet* set = c.manager->createLabelSet("one");
        c.node->attachObject(set);
        for (std::size_t i = 0; i < count; ++i)
            set->createLabelObject(c.names[i])->setPosition(c.positions[0][i]);
        benchmark::DoNotOptimize(set->getBoundingBox());
        state.PauseTiming();
        set->release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * count));
}

/// Moving every object of a set of `count` once, between two sets of positions, in the order
/// the objects were made (as a host that keeps them in an array) or in name order (as the set's
/// iterator gives them).
void BM_MoveInOneSet(benchmark::State& state) {
    Crowd& c = crowd();
    const auto count = std::size_t(state.range(0));
    LabelSet* set = c.fill("one", 0, count, false);
    std::vector<LabelObject*> objects;
    if (state.range(1)) {
        for (auto it = set->getLabelObjectIterator(); it.hasMoreElements(); it.moveNext())
            objects.push_back(it.peekNextValue());
    } else {
        for (std::size_t i = 0; i < count; ++i)
            objects.push_back(set->getLabelObject(c.names[i]));
    }
    benchmark::DoNotOptimize(set->getBoundingBox());
    int round = 0;
    for (auto _ : state) {
        round = 1 - round;
        for (std::size_t i = 0; i < count; ++i)
            objects[i]->setPosition(c.positions[round][i]);
        benchmark::DoNotOptimize(set->getBoundingBox());
    }
    set->release();
    state.SetItemsProcessed(int64_t(state.iterations() * count));
}

/// The floor of BM_CreateInOneSet: the same names entered into a bare map of the registry's type.
void BM_ReferenceRegistry(benchmark::State& state) {
    Crowd& c = crowd();
    const auto count = std::size_t(state.range(0));
    for (auto _ : state) {
        LabelSet::LabelObjectMap registry;
        for (std::size_t i = 0; i < count; ++i)
            registry.emplace_hint(registry.lower_bound(c.names[i]), c.names[i], nullptr);
        benchmark::DoNotOptimize(registry.size());
        state.PauseTiming();
        registry.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * count));
}

/// The floor of BM_MoveInOneSet: a position written into each of `count` blocks the size of a
/// label object, in the order they were made, then a walk over all of them for their extent.
void BM_ReferenceMove(benchmark::State& state) {
    Crowd& c = crowd();
    const auto count = std::size_t(state.range(0));
    struct Block {
        Vector3 position;
        char rest[160 - sizeof(Vector3)];
    };
    std::vector<Block> blocks(count);
    int round = 0;
    for (auto _ : state) {
        round = 1 - round;
        for (std::size_t i = 0; i < count; ++i)
            blocks[i].position = c.positions[round][i];
        Vector3 low(Math::POS_INFINITY), high(Math::NEG_INFINITY);
        for (const Block& block : blocks) {
            low.makeFloor(block.position);
            high.makeCeil(block.position);
        }
        benchmark::DoNotOptimize(low);
        benchmark::DoNotOptimize(high);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * count));
}

enum ReleaseBy { SETS, OBJECTS };

/// Destroying 100,000 objects (sets of 1000, one text unit each) after a pass that selected
/// them all and drew at most `max`, by releasing each set or each object.
void BM_ReleaseAfterPass(benchmark::State& state) {
    Crowd& c = crowd();
    const auto max = static_cast<unsigned short>(state.range(0));
    const auto by = ReleaseBy(state.range(1));
    c.manager->setMaxRenderNum(max);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<LabelSet*> sets;
        for (std::size_t first = 0; first < Crowd::MOST; first += SET_SIZE)
            sets.push_back(c.fill("s" + std::to_string(first), first, SET_SIZE, true));
        c.root.renderOneFrame();
        state.counters["drawn"] = double(c.manager->getCurrRendNum());
        std::vector<LabelObject*> objects;
        for (LabelSet* set : sets)
            for (auto it = set->getLabelObjectIterator(); it.hasMoreElements(); it.moveNext())
                objects.push_back(it.peekNextValue());
        state.ResumeTiming();
        if (by == SETS) {
            for (LabelSet* set : sets)
                set->release();
        } else {
            for (LabelObject* object : objects)
                object->release();
            state.PauseTiming();
            for (LabelSet* set : sets)
                set->release();
            state.ResumeTiming();
        }
    }
    c.manager->setMaxRenderNum(300);
    state.SetItemsProcessed(int64_t(state.iterations() * Crowd::MOST));
}

/// Removing every second object (in name order) of one set of 40,000 by pointer, after a pass.
void BM_RemoveHalfByPointer(benchmark::State& state) {
    Crowd& c = crowd();
    constexpr std::size_t COUNT = 40000;
    for (auto _ : state) {
        state.PauseTiming();
        LabelSet* set = c.fill("one", 0, COUNT, false);
        c.root.renderOneFrame();
        std::vector<LabelObject*> doomed;
        bool take = true;
        for (auto it = set->getLabelObjectIterator(); it.hasMoreElements(); it.moveNext()) {
            if (take)
                doomed.push_back(it.peekNextValue());
            take = !take;
        }
        state.ResumeTiming();
        for (LabelObject* object : doomed)
            set->removeLabelObject(object);
        state.PauseTiming();
        set->release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * COUNT / 2));
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int count : {2000, 10000, 40000, 100000})
        b->Arg(count);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CreateInOneSet)->Apply(sizes);
BENCHMARK(BM_ReferenceRegistry)->Apply(sizes);
BENCHMARK(BM_MoveInOneSet)
    ->ArgNames({"", "nameOrder"})
    ->ArgsProduct({{2000, 10000, 40000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceMove)->Apply(sizes);
BENCHMARK(BM_ReleaseAfterPass)
    ->ArgNames({"max", "by"})
    ->Args({300, SETS})
    ->Args({65535, SETS})
    ->Args({300, OBJECTS})
    ->Args({65535, OBJECTS})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveHalfByPointer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gCrowd.reset();
    return 0;
}
