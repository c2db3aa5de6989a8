// What the label pass keeps across frames when the host destroys engine objects, hides its sets or
// re-enters the library from a notice: picks answer only for what the last frame shows.
#include "LabelTestAccess.h"
#include "Orv/Orv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace Orv {
namespace {

namespace fs = std::filesystem;

/// A whole frame loop on the null system: a camera at the origin looking along -z through a
/// 640 x 480 target, one set on a node with one text label straight ahead.
class LabelLifetime : public ::testing::Test {
protected:
    // The label lies on the camera's axis, so it projects to the middle of the target; that is why
    // the tests pick at pixel (320, 240).
    LabelLifetime() {
        scene = root.createSceneManager("scene");
        camera = scene->createCamera("camera");
        target = root.createOffscreenTarget("target", 640, 480);
        target->addViewport(camera);
        manager = LabelManager::getSingletonPtr();
        node = scene->getRootSceneNode()->createChildSceneNode("labels");
        set = manager->createLabelSet("main");
        node->attachObject(set);
        object = set->createLabelObject("ahead");
        object->setPosition(0, 0, -100);
        unit = object->createLabelUnitByString("name", "Ahead", "DejaVu Sans", 20, 0xFFFFFF);
    }
    // Asks for the current manager and not `manager`, because a test may have deleted or replaced
    // it; deleting null does nothing. This body runs before the member `root` is destroyed, so the
    // manager goes while the engine still exists.
    ~LabelLifetime() override { delete LabelTestAccess::singleton(); }

    // Declared first, so it is destroyed after the other members. The pointers below own nothing:
    // a test that destroys one of these objects must not follow its pointer afterwards.
    Root root{"null"};
    SceneManager* scene;
    Camera* camera;
    OffscreenTarget* target;
    LabelManager* manager;
    SceneNode* node;
    LabelSet* set;
    LabelObject* object;
    LabelUnit* unit;
};

TEST_F(LabelLifetime, PickingOutlivesTheCameraOfTheLastPass) {
    // One drawn frame gives the renderer a camera and a picked unit to forget; without it the
    // checks below would pass trivially.
    ASSERT_TRUE(root.renderOneFrame());
    ASSERT_EQ(manager->intersects(320, 240), unit);

    root.destroyRenderTarget(target);
    root.destroySceneManager(scene);
    EXPECT_EQ(LabelTestAccess::renderer(manager)->getLastCamera(), nullptr);
    EXPECT_EQ(manager->intersects(320, 240), nullptr);

    // A new scene without labels: its frames run no label pass.
    SceneManager* other = root.createSceneManager("other");
    OffscreenTarget* second = root.createOffscreenTarget("second", 640, 480);
    second->addViewport(other->createCamera("camera"));
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(root.renderOneFrame());
    EXPECT_EQ(manager->getCurrRendNum(), 0u);
    EXPECT_EQ(manager->intersects(10, 10), nullptr);
    // Picking by ray needs no camera, so it is checked apart from picking by pixel. This ray runs
    // straight through the place where the label was.
    EXPECT_EQ(manager->intersects(Ray(Vector3::ZERO, Vector3::NEGATIVE_UNIT_Z)), nullptr);
}

TEST_F(LabelLifetime, AFrameWithoutALabelPassLeavesNothingToPick) {
    const Ray ahead(Vector3::ZERO, Vector3::NEGATIVE_UNIT_Z);
    struct Case {
        const char* name;
        std::function<void()> hide, show;
    };
    const Case cases[] = {
        {"node hidden", [&] { node->setVisible(false); }, [&] { node->setVisible(true); }},
        {"set detached", [&] { node->detachObject(set); }, [&] { node->attachObject(set); }},
        {"set invisible", [&] { set->setVisible(false); }, [&] { set->setVisible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a frame that shows the label, so there is a result that could go
        // stale when the next frame runs no label pass.
        ASSERT_TRUE(root.renderOneFrame());
        ASSERT_EQ(manager->getCurrRendNum(), 1u);
        c.hide();
        ASSERT_TRUE(root.renderOneFrame());
        EXPECT_EQ(manager->getCurrRendNum(), 0u);
        EXPECT_TRUE(LabelTestAccess::renderer(manager)->getRenderList().empty());
        EXPECT_EQ(manager->intersects(320, 240), nullptr);
        EXPECT_EQ(manager->intersects(ahead), nullptr);
        c.show();
        ASSERT_TRUE(root.renderOneFrame());
        EXPECT_EQ(manager->intersects(320, 240), unit);
    }
}

/// Runs the host's code from an engine notice.
struct CameraNotice : Camera::Listener {
    // Called without a check: it must hold a function before a camera with this listener dies,
    // since calling an empty std::function throws.
    std::function<void(Camera*)> run;
    void cameraDestroyed(Camera* camera) override { run(camera); }
};
struct FrameNotice : FrameListener {
    // Either may be empty, and then that notice does nothing.
    std::function<void()> started, ended;
    bool frameStarted(const FrameEvent&) override {
        if (started)
            started();
        return true;
    }
    bool frameEnded(const FrameEvent&) override {
        if (ended)
            ended();
        return true;
    }
};

// The host's code in a notice may draw frames or destroy what the last pass drew through; once
// the camera or its viewport is gone, picking by pixel finds nothing and keeps no pointer to it.
TEST_F(LabelLifetime, EngineNoticesThatReEnterLeaveNothingToPickThroughWhatWent) {
    LabelRenderer* renderer = LabelTestAccess::renderer(manager);
    CameraNotice onCamera;
    FrameNotice onFrame;
    root.addFrameListener(&onFrame);
    // These lambdas read the members when they are called, not when they are made, so the same
    // ones act on the new camera and target of each case.
    auto destroyCamera = [&] { scene->destroyCamera(camera); };
    auto removeViewport = [&] { target->removeViewport(0); };
    auto destroyTarget = [&] {
        root.destroyRenderTarget(target);
        // Null tells the loop below to make a new target for the next case.
        target = nullptr;
    };
    auto frame = [&] { root.renderOneFrame(); };
    struct Case {
        const char* name;
        std::function<void()> arrange; ///< sets the notices up; the camera exists then
        std::function<void()> act;
        bool cameraGoes;
    };
    // In the first four cases the host destroys the camera and the notice acts while it is dying;
    // in the last four an ordinary frame is drawn and its start or end destroys something.
    const Case cases[] = {
        {"a camera notice draws a frame", [&] { onCamera.run = [&](Camera*) { frame(); }; },
         destroyCamera, true},
        {"a camera notice puts the camera in a new viewport and draws",
         [&] {
             // The renderer has already had its own notice by now. This frame hands it the dying
             // camera once more, and it must not keep the pointer after the camera has gone.
             onCamera.run = [&](Camera* dying) {
                 target->addViewport(dying, 7);
                 target->getViewport(0)->setCamera(dying);
                 frame();
             };
         },
         destroyCamera, true},
        {"a camera notice removes the viewport and draws",
         [&] {
             onCamera.run = [&](Camera*) {
                 removeViewport();
                 frame();
             };
         },
         destroyCamera, true},
        {"a camera notice destroys the target and draws",
         [&] {
             onCamera.run = [&](Camera*) {
                 destroyTarget();
                 frame();
             };
         },
         destroyCamera, true},
        {"the frame's end destroys the camera", [&] { onFrame.ended = destroyCamera; }, frame,
         true},
        {"the frame's start destroys the camera", [&] { onFrame.started = destroyCamera; }, frame,
         true},
        {"the frame's end removes the viewport", [&] { onFrame.ended = removeViewport; }, frame,
         false},
        {"the frame's end destroys the target", [&] { onFrame.ended = destroyTarget; }, frame,
         false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera = scene->createCamera("camera " + std::to_string(index++));
        if (!target)
            target = root.createOffscreenTarget("target", 640, 480);
        // Clears what the case before left on the target, such as the viewport added in a camera
        // notice.
        target->removeAllViewports();
        target->addViewport(camera);
        ASSERT_TRUE(root.renderOneFrame());
        ASSERT_EQ(manager->intersects(320, 240), unit);

        // After the renderer, which heard of the camera in the frame above.
        camera->addListener(&onCamera);
        // Replaces the function of the case before. Otherwise the cases that only set a frame
        // notice would run it again when their camera dies.
        onCamera.run = [](Camera*) {};
        c.arrange();
        // Where the camera goes, this pointer is kept only for its address: it is compared below,
        // not followed.
        Camera* const watched = camera;
        c.act();
        // Must come before the next case draws its first frame, which would otherwise destroy that
        // case's camera, viewport or target too early.
        onFrame.started = onFrame.ended = nullptr;
        if (c.cameraGoes)
            EXPECT_NE(renderer->getLastCamera(), watched) << "the renderer forgot the camera";
        else
            watched->removeListener(&onCamera);
        EXPECT_EQ(manager->intersects(320, 240), nullptr);
        if (!c.cameraGoes)
            scene->destroyCamera(watched);
    }
    // The listener is a local variable and `root` outlives it, so it has to be taken off before
    // the test returns.
    root.removeFrameListener(&onFrame);
}

class RenderBufferNotice : public LabelLifetime {
protected:
    RenderBufferNotice() { manager->setRenderBufDumpPath(path); }
    // Removing a file that was not written is no error. This runs before the base destructor
    // deletes the manager.
    ~RenderBufferNotice() override { fs::remove(path); }

    // The process id keeps test processes running at the same time from writing the same file.
    String path =
        (fs::temp_directory_path() / ("orvlabel-notice-" + std::to_string(::getpid()) + ".png"))
            .string();
};

TEST_F(RenderBufferNotice, TheHandlerMayDestroyTheManager) {
    ASSERT_TRUE(root.renderOneFrame());
    // The handler runs inside saveRenderBuf(), so once it returns that call must not touch the
    // manager or its members again. The lambda holds only the fixture, which outlives the manager.
    manager->setNoticeHandler([this](const String&) { delete manager; });
    manager->saveRenderBuf();
    EXPECT_EQ(LabelTestAccess::singleton(), nullptr);
    EXPECT_TRUE(fs::is_regular_file(path));
    // The buffer the manager made went with it; a new manager starts afresh.
    manager = LabelManager::getSingletonPtr();
    EXPECT_FALSE(LabelTestAccess::renderer(manager)->getBufferTexture()->getBuffer()->isLocked());
}

TEST_F(RenderBufferNotice, AFrameDrawnByTheHandlerLeavesEveryUnitAsItWas) {
    LabelObject* below = set->createLabelObject("below");
    below->setPosition(0, -20, -100);
    LabelUnit* other = below->createLabelUnitByString("name", "Below", "DejaVu Sans", 20, 0xFF);
    ASSERT_TRUE(root.renderOneFrame());
    LabelRenderer* renderer = LabelTestAccess::renderer(manager);
    // Noted before the failing frame, to show afterwards that the unit which was not changed kept
    // its cell.
    const uint32 otherCell = renderer->getUnitCells().at(other);

    // The buffer is locked while the handler runs: a unit needing a cell makes the frame throw.
    manager->setNoticeHandler([&](const String&) {
        unit->setWords("Changed");
        root.renderOneFrame();
    });
    // The exception starts in the inner frame and passes through the handler and saveRenderBuf()
    // up to the test, so each of them has to leave its state whole on the way out.
    EXPECT_THROW(manager->saveRenderBuf(), Exception);
    EXPECT_EQ(renderer->getUnitCells().count(unit), 0u) << "no cell held without being drawn";
    // A cell is either held by a unit or free, so an unchanged sum shows that the failed frame
    // neither lost a cell nor counted one twice.
    EXPECT_EQ(renderer->getUnitCells().size() + renderer->getFreeCells().size(), 272u);
    // The lock has to be given back although the call ended by an exception; the next frame needs
    // to write to the buffer.
    EXPECT_FALSE(renderer->getBufferTexture()->getBuffer()->isLocked());

    ASSERT_TRUE(root.renderOneFrame());
    ASSERT_EQ(renderer->getUnitCells().count(unit), 1u);
    const uint32 cell = renderer->getUnitCells().at(unit);
    EXPECT_NE(cell, otherCell);
    EXPECT_EQ(renderer->getUnitCells().at(other), otherCell);
    uint32 x, y;
    renderer->getCellOrigin(cell, x, y);
    // The unit samples from one texel inside its cell, as a fraction of a texture 1024 wide: a
    // cell whose origin is x = 128 gives 129 / 1024. A stale value here would show another unit's
    // text.
    EXPECT_EQ(LabelTestAccess::texLeft(unit), float(x + 1) / 1024.0f) << "samples its own cell";
    EXPECT_EQ(LabelTestAccess::texTop(unit), float(y + 1) / 1024.0f);
}

} // namespace
} // namespace Orv
