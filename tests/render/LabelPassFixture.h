#pragma once
// A label scene on the null render system, for the tests of the render pass.
#include "LabelTestAccess.h"
#include "Orv/Orv.h"

#include <gtest/gtest.h>

namespace Orv {

/// One set "main" on a node at the origin; a camera at the origin looking along -z (right +x, up
/// +y) without a far limit, through an 800 x 600 viewport. pass() runs one render pass as the
/// first render callback of a new frame, without the engine's culling of the sets, and keeps the
/// draws for draws().
class LabelPassTest : public ::testing::Test {
protected:
    static constexpr const char* kFont = "DejaVu Sans";

    LabelPassTest() {
        scene = root.createSceneManager("scene");
        camera = scene->createCamera("camera");
        camera->setFarClipDistance(0);
        target = root.createOffscreenTarget("target", 800, 600);
        viewport = target->addViewport(camera);
        camera->_notifyViewport(viewport);
        manager = LabelManager::getSingletonPtr();
        renderer = LabelTestAccess::renderer(manager);
        node = scene->getRootSceneNode()->createChildSceneNode("labels");
        set = manager->createLabelSet("main");
        node->attachObject(set);
    }
    ~LabelPassTest() override { delete manager; }

    NullRenderSystem& nullSystem() {
        return static_cast<NullRenderSystem&>(*root.getRenderSystem());
    }
    const std::vector<DrawRecord>& draws() { return nullSystem().getDraws(); }

    void pass() {
        nullSystem().clearDraws();
        renderer->frameStarted(FrameEvent());
        renderer->manualRender(set, camera, scene);
        renderer->frameEnded(FrameEvent());
    }

    LabelObject* objectAt(const String& name, const Vector3& position, LabelSet* owner = nullptr) {
        LabelObject* object = (owner ? owner : set)->createLabelObject(name);
        object->setPosition(position);
        return object;
    }
    LabelUnit* text(LabelObject* object, const String& name, const String& words = "Label") {
        return object->createLabelUnitByString(name, words, kFont, 20, 0xFFFFFF);
    }
    /// A unit drawn with a material of its own and no cell, like a picture, w x h label pixels.
    LabelUnit* picture(LabelObject* object, const String& name, uint32 w = 32, uint32 h = 32) {
        LabelUnit* unit = text(object, name);
        LabelTestAccess::setUnitType(unit, 1);
        LabelTestAccess::material(unit) = MaterialManager::getSingleton().create(
            "picture/" + object->getName() + "/" + name,
            ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        LabelTestAccess::width(unit) = w;
        LabelTestAccess::height(unit) = h;
        return unit;
    }

    Root root{"null"};
    SceneManager* scene;
    Camera* camera;
    OffscreenTarget* target;
    Viewport* viewport;
    LabelManager* manager; ///< owned
    LabelRenderer* renderer;
    SceneNode* node;
    LabelSet* set;
};

inline void expectVectorNear(const Vector3& actual, const Vector3& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, eps) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, eps) << actual << " vs " << expected;
}

} // namespace Orv
