#pragma once
// A null-render-system scene in which a fuzzer's labels live: one Root for the process, a camera
// looking down -z from the origin, and a 64 x 48 target so every frame calls the label hooks. The
// scene, its cameras and the target may be destroyed and made again (also by the host's code in
// a notice); pointers are null between.
#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

struct LabelHarness : Orv::Camera::Listener {
    Orv::Root root{"null"};
    Orv::SceneManager* scene = nullptr;
    Orv::Camera* camera = nullptr;          ///< null while destroyed
    Orv::Camera* spare = nullptr;           ///< a second camera of the scene, or null
    Orv::OffscreenTarget* target = nullptr; ///< null while destroyed
    Orv::SceneNode* node = nullptr;         ///< labels attach here; null with the scene
    unsigned made = 0;                      ///< for fresh names

    LabelHarness() {
        Orv::Log::setLevel(Orv::LL_NONE);
        static_cast<Orv::NullRenderSystem*>(root.getRenderSystem())->setRecording(false);
        makeScene();
        makeTarget();
    }

    void makeScene() {
        scene = root.createSceneManager("fuzz" + std::to_string(made++));
        node = scene->getRootSceneNode()->createChildSceneNode("labels");
        makeCamera();
    }
    /// Heard first of every camera made here, so that the pointers above never dangle.
    void cameraDestroyed(Orv::Camera* gone) override {
        if (gone == camera)
            camera = nullptr;
        if (gone == spare)
            spare = nullptr;
    }
    Orv::Camera* newCamera() {
        Orv::Camera* fresh = scene->createCamera("camera" + std::to_string(made++));
        fresh->addListener(this);
        return fresh;
    }
    void makeCamera() {
        camera = newCamera();
        camera->setNearClipDistance(0.1f);
        camera->setFarClipDistance(0);
        if (target && target->getNumViewports() > 0)
            target->getViewport(0)->setCamera(camera);
    }
    void makeTarget() {
        target = root.createOffscreenTarget("fuzz" + std::to_string(made++), 64, 48);
        target->addViewport(camera);
    }
    void destroyScene() {
        root.destroySceneManager(scene);
        scene = nullptr;
        node = nullptr;
    }
    void destroyCamera() { scene->destroyCamera(camera); }
    void destroyTarget() {
        root.destroyRenderTarget(target);
        target = nullptr;
    }
    /// Back to one scene, camera and target, for the next input.
    void restore() {
        if (spare)
            scene->destroyCamera(spare);
        if (!scene)
            makeScene();
        if (!camera)
            makeCamera();
        if (!target)
            makeTarget();
        target->removeAllViewports();
        target->addViewport(camera);
        camera->setPosition(0, 0, 0);
        camera->setOrientation(Orv::Quaternion::IDENTITY);
        camera->setNearClipDistance(0.1f);
        node->setVisible(true);
    }
};
