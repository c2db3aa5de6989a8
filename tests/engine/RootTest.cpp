/*
 * Tests the Root as owner of the managers, targets and scenes, and as driver of a frame. The first
 * tests build their own Root; those under RootFrame use the NullScene fixture, whose Root, scene,
 * camera and 64 x 64 target are made anew for each test. A second Root is refused while one lives,
 * so a test uses either the fixture or a local Root, not both. Draws are counted from the null
 * render system's records, and the pixel checks read back viewport backgrounds.
 */
#include "engine/NullScene.h"

#include <cstdio>
#include <functional>

using namespace OrvTest;

namespace {

TEST(Root, ChoosesRenderSystemAndIsSingle) {
    EXPECT_EQ(Root::getSingletonPtr(), nullptr);
    EXPECT_THROW(Root("vulkan"), Exception);
    // No destructor runs for an object whose constructor throws, so the failed attempt must itself
    // leave the pointer empty.
    EXPECT_EQ(Root::getSingletonPtr(), nullptr);
    {
        Root root("null");
        EXPECT_EQ(&Root::getSingleton(), &root);
        EXPECT_EQ(root.getRenderSystem()->getName(), "null");
        EXPECT_THROW(Root("null"), Exception);
        MaterialPtr baseWhite = root.getMaterialManager()->getByName("BaseWhite");
        ASSERT_NE(baseWhite, nullptr);
        Pass* pass = baseWhite->getTechnique(0)->getPass(0);
        // A new material starts with lighting on; BaseWhite comes with it turned off.
        EXPECT_FALSE(pass->getLightingEnabled());
        EXPECT_EQ(pass->getNumTextureUnitStates(), 0u);
        EXPECT_EQ(&MaterialManager::getSingleton(), root.getMaterialManager());
    }
    EXPECT_EQ(Root::getSingletonPtr(), nullptr);
    // The managers end with their Root, which lets the next Root create them again.
    EXPECT_EQ(MaterialManager::getSingletonPtr(), nullptr);
}

TEST(Root, TargetsAndScenesByName) {
    Root root("null");
    // Both sides must lie in 1 to 16384. Each pair breaks one limit on one side, and the 16384 x 1
    // target below sits on both limits.
    for (auto size : {std::pair<unsigned, unsigned>{0, 10}, {10, 0}, {16385, 10}, {10, 16385}})
        EXPECT_THROW(root.createOffscreenTarget("bad", size.first, size.second), Exception)
            << size.first << " x " << size.second;
    OffscreenTarget* target = root.createOffscreenTarget("t", 16384, 1);
    EXPECT_THROW(root.createOffscreenTarget("t", 4, 4), Exception);
    EXPECT_THROW(root.createRenderWindow("w", 4, 4, "title"), Exception);
    root.destroyRenderTarget(target);
    // The pointer is dangling now, so the Root may only compare it with the targets it holds, not
    // read through it.
    EXPECT_THROW(root.destroyRenderTarget(target), Exception);

    SceneManager* scene = root.createSceneManager("s");
    EXPECT_THROW(root.createSceneManager("s"), Exception);
    EXPECT_NE(root.createSceneManager()->getName(), root.createSceneManager()->getName());
    root.destroySceneManager(scene);
}

// Writes its name to a shared log and runs an action, once, when its frameStarted runs.
struct LoggingListener : FrameListener {
    LoggingListener(std::vector<String>& log, String name) : log(log), name(std::move(name)) {}
    bool frameStarted(const FrameEvent&) override {
        log.push_back(name + " started");
        // std::exchange empties the member before the old action runs, so the action fires in a
        // single frame, and the temporary keeps it alive while it runs.
        if (action)
            std::exchange(action, nullptr)();
        return keepGoing;
    }
    bool frameEnded(const FrameEvent&) override {
        log.push_back(name + " ended");
        return true;
    }
    std::vector<String>& log;
    String name;
    std::function<void()> action;
    bool keepGoing = true;
};

TEST(Root, FrameListenersInOrderAndChangedDuringNotification) {
    Root root("null");
    std::vector<String> log;
    LoggingListener a(log, "a"), b(log, "b"), c(log, "c"), late(log, "late");
    root.addFrameListener(&a);
    root.addFrameListener(&b);
    root.addFrameListener(&c);
    root.addFrameListener(&a); // once only

    EXPECT_TRUE(root.renderOneFrame());
    EXPECT_EQ(log, (std::vector<String>{"a started", "b started", "c started", "a ended", "b ended",
                                        "c ended"}));

    // a removes c (not yet notified) and adds late: c hears nothing more, late starts next frame.
    log.clear();
    a.action = [&] {
        root.removeFrameListener(&c);
        root.addFrameListener(&late);
    };
    b.keepGoing = false;
    // The false from b only changes the return value: the listeners after it would still be told,
    // and b itself still gets frameEnded.
    EXPECT_FALSE(root.renderOneFrame()) << "b asked to stop";
    EXPECT_EQ(log, (std::vector<String>{"a started", "b started", "a ended", "b ended"}))
        << "the frame still completes";

    log.clear();
    b.keepGoing = true;
    EXPECT_TRUE(root.renderOneFrame());
    EXPECT_EQ(log, (std::vector<String>{"a started", "b started", "late started", "a ended",
                                        "b ended", "late ended"}));

    // Removed and added back within one frame: back from the next frame on.
    log.clear();
    a.action = [&] {
        root.removeFrameListener(&b);
        root.addFrameListener(&b);
    };
    // b loses its place: it hears neither half of this frame and comes after late from the next
    // one.
    root.renderOneFrame();
    EXPECT_EQ(log, (std::vector<String>{"a started", "late started", "a ended", "late ended"}));
    log.clear();
    root.renderOneFrame();
    EXPECT_EQ(log, (std::vector<String>{"a started", "late started", "b started", "a ended",
                                        "late ended", "b ended"}));

    // late removes a, already notified: b still has its turn, and a hears no frameEnded.
    log.clear();
    // Taking out an entry that lies before the current one must not make the loop skip b.
    late.action = [&] { root.removeFrameListener(&a); };
    root.renderOneFrame();
    EXPECT_EQ(log, (std::vector<String>{"a started", "late started", "b started", "late ended",
                                        "b ended"}));
    // The frame that b asked to stop counts as well.
    EXPECT_EQ(root.getFrameNumber(), 6u);
}

using RootFrame = NullScene;

TEST_F(RootFrame, EveryTargetRendersEachFrame) {
    OffscreenTarget* other = root.createOffscreenTarget("other", 8, 8);
    Camera* otherCamera = scene->createCamera("other");
    other->addViewport(otherCamera);
    nodeInView()->attachObject(triangle("t", 0));

    root.renderOneFrame();
    EXPECT_EQ(system.getDraws().size(), 2u);
    EXPECT_EQ(system.getFrameStats().drawsSubmitted, 2u);
    EXPECT_EQ(otherCamera->getViewport(), other->getViewport(0));

    root.renderOneFrame();
    EXPECT_EQ(system.getDraws().size(), 2u) << "draws of the previous frame are cleared";
}

TEST_F(RootFrame, ViewportsByZOrder) {
    // The fixture's viewport already holds z-order 0, and a z-order can be used once per target.
    EXPECT_THROW(target->addViewport(camera, 0), Exception);
    Viewport* top = target->addViewport(camera, 5);
    Viewport* bottom = target->addViewport(camera, -5);
    ASSERT_EQ(target->getNumViewports(), 3u);
    EXPECT_EQ(target->getViewport(0), bottom);
    EXPECT_EQ(target->getViewport(2), top);
    EXPECT_THROW(target->getViewport(3), Exception);
    // The argument is a z-order, not an index: 5 names top, while the indices run from 0 to 2.
    target->removeViewport(5);
    EXPECT_EQ(target->getNumViewports(), 2u);
}

TEST_F(RootFrame, ReadsBackViewportColours) {
    // 64 x 64: the default viewport red over all of it, a blue one on the right half of the
    // bottom half, drawn after it.
    viewport->setBackgroundColour(ColourValue::Red);
    Viewport* corner = target->addViewport(camera, 1, 0.5f, 0.5f, 0.5f, 0.5f);
    // An alpha of 0.5 is 127.5 of 255 and is read back as 128. The colour replaces the red beneath
    // it without blending.
    corner->setBackgroundColour(ColourValue(0, 0, 1, 0.5f));
    EXPECT_EQ(corner->getActualLeft(), 32);
    EXPECT_EQ(corner->getActualTop(), 32);
    EXPECT_EQ(corner->getActualWidth(), 32);

    std::vector<uint8> rgba;
    target->readPixels(rgba);
    ASSERT_EQ(rgba.size(), 64u * 64u * 4u);
    EXPECT_EQ(std::vector<uint8>(rgba.begin(), rgba.begin() + 4),
              (std::vector<uint8>{0, 0, 0, 255}))
        << "black before anything is drawn";

    root.renderOneFrame();
    target->readPixels(rgba);
    // Rows run from the top, four bytes a pixel: (63, 31) begins at (31 * 64 + 63) * 4 = 8188.
    auto pixel = [&](int x, int y) {
        auto at = rgba.begin() + (y * 64 + x) * 4;
        return std::vector<uint8>(at, at + 4);
    };
    const std::vector<uint8> red{255, 0, 0, 255}, blue{0, 0, 255, 128};
    // The samples sit on both sides of the border at 32, so a shift by one pixel or a flipped
    // image shows up.
    EXPECT_EQ(pixel(0, 0), red);
    EXPECT_EQ(pixel(63, 31), red);
    EXPECT_EQ(pixel(31, 63), red);
    EXPECT_EQ(pixel(32, 32), blue);
    EXPECT_EQ(pixel(63, 63), blue);

    const String file = testing::TempDir() + "orv_root_readback.png";
    target->writeContentsToFile(file);
    Image image;
    image.load(file);
    // Deleted before the checks, so that a failing ASSERT leaves no file behind.
    std::remove(file.c_str());
    ASSERT_EQ(image.getWidth(), 64u);
    ASSERT_EQ(image.getHeight(), 64u);
    EXPECT_EQ(std::vector<uint8>(image.getData(), image.getData() + image.getSize()), rgba);
    EXPECT_THROW(target->writeContentsToFile(testing::TempDir() + "orv_root_readback.xyz"),
                 Exception);
}

} // namespace
