// Memory in use stays flat over many manager lifetimes and much text churn: the guard for leaks
// through the text stack, whose one-time allocations the leak checker is told to ignore.
#include "LabelTestAccess.h"
#include "Orv/Orv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <malloc.h>

namespace Orv {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

/// Bytes the heap has handed out and not had back, in every arena: unlike the resident set, a
/// leak shows here even while it fills holes that freed memory left.
std::size_t heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST(LabelMemory, ManagerCyclesAndTextChurnKeepTheHeapFlat) {
    if (SANITIZED)
        GTEST_SKIP() << "the sanitizer's allocator keeps its own books (and checks leaks itself)";
    Root root("null");
    SceneManager* scene = root.createSceneManager("scene");
    Camera* camera = scene->createCamera("camera");
    root.createOffscreenTarget("target", 320, 240)->addViewport(camera);
    unsigned long serial = 0;
    unsigned long long rasterised = 0;
    // One manager lifetime: 40 labels drawn, their words changed twice, everything destroyed.
    auto cycle = [&] {
        LabelManager* manager = LabelManager::getSingletonPtr();
        LabelSet* set = manager->createLabelSet("set");
        scene->getRootSceneNode()->attachObject(set);
        std::vector<LabelUnit*> units;
        for (int i = 0; i < 40; ++i) {
            LabelObject* object = set->createLabelObject("o" + std::to_string(i));
            object->setPosition(float(i % 8 - 4) * 10, float(i / 8 - 2) * 10, -200);
            units.push_back(object->createLabelUnitByString("u", "label " + std::to_string(i),
                                                            "DejaVu Sans", 14, 0xFFFFFF));
        }
        for (int change = 0; change < 3; ++change) {
            ASSERT_TRUE(root.renderOneFrame());
            ASSERT_EQ(manager->getCurrRendNum(), 40u);
            for (LabelUnit* unit : units)
                unit->setWords("Wörds " + std::to_string(++serial));
        }
        rasterised += manager->getRasterisedCount();
        delete manager;
    };
    // The text stack's caches fill over the first cycles, and may take a step at any time after
    // (a worker thread of the font matcher starts): once. A leak grows with every cycle
    // instead, so it shows in each of two equal stretches.
    for (int i = 0; i < 60; ++i)
        cycle();
    std::size_t inUse[3];
    for (std::size_t& stretch : inUse) {
        for (int i = 0; i < 150; ++i)
            cycle();
        stretch = heapInUse();
    }
    EXPECT_EQ(rasterised, 510u * 40 * 3) << "every text was drawn";
    const std::size_t first = inUse[1] - std::min(inUse[1], inUse[0]);
    const std::size_t second = inUse[2] - std::min(inUse[2], inUse[1]);
    // 150 cycles draw 18,000 texts: a leak of 4 bytes each would show in both.
    EXPECT_LT(std::min(first, second), std::size_t(64) << 10)
        << "the heap grew by " << first << " and " << second << " bytes";
}

} // namespace
} // namespace Orv
