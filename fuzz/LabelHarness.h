#pragma once
// A null-render-system scene in which a fuzzer's labels live: one Root for the process, a camera
// looking down -z from the origin, and a 64 x 48 target so every frame calls the label hooks.
#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

struct LabelHarness {
    Orv::Root root{"null"};
    Orv::SceneManager* scene;
    Orv::Camera* camera;
    Orv::OffscreenTarget* target;
    Orv::SceneNode* node; ///< labels attach here

    LabelHarness() {
        Orv::Log::setLevel(Orv::LL_NONE);
        static_cast<Orv::NullRenderSystem*>(root.getRenderSystem())->setRecording(false);
        scene = root.createSceneManager("fuzz");
        camera = scene->createCamera("camera");
        camera->setNearClipDistance(0.1f);
        camera->setFarClipDistance(0);
        target = root.createOffscreenTarget("fuzz", 64, 48);
        target->addViewport(camera);
        node = scene->getRootSceneNode()->createChildSceneNode("labels");
    }
};
