// Destroying a camera, or the scene manager that made it, leaves no viewport and no listener
// holding it: the viewports it rendered through clear their area and draw nothing.
#include "NullScene.h"

namespace OrvTest {
namespace {

// Keeps a copy of the name, not the camera's pointer, because the camera is gone by the time the
// test looks.
struct Recorder : Camera::Listener {
    void cameraDestroyed(Camera* camera) override { heard.push_back(camera->getName()); }
    std::vector<String> heard;
};

// One camera seen through two viewports, a full 8 x 8 one and an inset over pixels 4 to 7 both
// ways, with a probe that counts how often it is queued for drawing.
class CameraLifetime : public ::testing::Test {
protected:
    CameraLifetime() {
        scene = root.createSceneManager("scene");
        camera = scene->createCamera("camera");
        target = root.createOffscreenTarget("target", 8, 8);
        viewport = target->addViewport(camera, 0);
        inset = target->addViewport(camera, 1, 0.5f, 0.5f, 0.5f, 0.5f);
        inset->setBackgroundColour(ColourValue(1, 0, 0, 1));
        probe = std::make_unique<Probe>("probe");
        scene->getRootSceneNode()->attachObject(probe.get());
    }
    // The probe belongs to the test and dies before root, so it must leave its node first or the
    // scene would keep a dead object. It may have been detached already.
    ~CameraLifetime() override {
        if (probe->getParentSceneNode())
            probe->getParentSceneNode()->detachObject(probe.get());
    }

    /// Destroys the camera one way and checks that nothing is left holding it.
    void expectDetachedAfter(const std::function<void()>& destroy) {
        Recorder recorder;
        camera->addListener(&recorder);
        // Added twice on purpose: the listener must still be told once.
        camera->addListener(&recorder);
        ASSERT_TRUE(root.renderOneFrame());
        const int queued = probe->queued;
        // The camera remembers the viewport it last rendered through, and the inset, at order 1,
        // comes after order 0.
        EXPECT_EQ(camera->getViewport(), inset);

        destroy();
        EXPECT_EQ(recorder.heard, std::vector<String>{"camera"}) << "heard once";
        EXPECT_EQ(viewport->getCamera(), nullptr);
        EXPECT_EQ(inset->getCamera(), nullptr);
        ASSERT_TRUE(root.renderOneFrame());
        EXPECT_EQ(probe->queued, queued) << "a viewport without a camera draws nothing";
        std::vector<uint8> rgba;
        target->readPixels(rgba);
        EXPECT_EQ(rgba[0], 0) << "the first viewport is cleared to black";
        // Pixel (7, 7) starts at byte 252, its red value.
        EXPECT_EQ(rgba[(7 * 8 + 7) * 4], 255) << "the inset is cleared to its own red";
    }

    Root root{"null"};
    SceneManager* scene;
    Camera* camera;
    OffscreenTarget* target;
    Viewport* viewport;
    Viewport* inset;
    std::unique_ptr<Probe> probe;
};

TEST_F(CameraLifetime, DestroyingTheCameraDetachesItFromEveryViewport) {
    expectDetachedAfter([this] { scene->destroyCamera(camera); });
}

TEST_F(CameraLifetime, DestroyingItsSceneManagerDetachesTheCamera) {
    expectDetachedAfter([this] {
        // The nodes go with the scene manager, so the probe leaves first and the fixture's
        // destructor finds no parent.
        probe->getParentSceneNode()->detachObject(probe.get());
        root.destroySceneManager(scene);
    });
}

TEST_F(CameraLifetime, AViewportThatGoesIsForgottenByItsCamera) {
    ASSERT_TRUE(root.renderOneFrame());
    ASSERT_EQ(camera->getViewport(), inset);
    target->removeViewport(1);
    EXPECT_EQ(camera->getViewport(), nullptr);

    ASSERT_TRUE(root.renderOneFrame());
    // Only the first viewport is left to render, so this frame makes it the camera's.
    ASSERT_EQ(camera->getViewport(), viewport);
    viewport->setCamera(scene->createCamera("other"));
    EXPECT_EQ(camera->getViewport(), nullptr);
    root.destroyRenderTarget(target);
    EXPECT_EQ(scene->getCamera("other")->getViewport(), nullptr);
}

TEST_F(CameraLifetime, AListenerMayRemoveItselfAndIsNotHeardAfterRemoval) {
    Recorder kept, removed;
    struct SelfRemover : Camera::Listener {
        Recorder* next = nullptr;
        void cameraDestroyed(Camera* camera) override {
            // Removes itself and the listener after it while the camera is still notifying, so the
            // notification must cope with its list changing under it.
            camera->removeListener(this);
            camera->removeListener(next);
            ++calls;
        }
        int calls = 0;
    } remover;
    remover.next = &removed;
    camera->addListener(&kept);
    camera->addListener(&remover);
    camera->addListener(&removed);
    scene->destroyCamera(camera);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(kept.heard.size(), 1u);
    EXPECT_TRUE(removed.heard.empty());
}

} // namespace
} // namespace OrvTest
