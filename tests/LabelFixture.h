#pragma once
// A scene on the null render system with the label manager; the manager goes before the Root.
#include "LabelTestAccess.h"

#include "Orv/Camera.h"
#include "Orv/NullRenderSystem.h"
#include "Orv/RenderTarget.h"
#include "Orv/Root.h"
#include "Orv/SceneManager.h"
#include "Orv/SceneNode.h"

#include <gtest/gtest.h>

namespace Orv {

class LabelFixture : public ::testing::Test {
protected:
    LabelFixture() : root("null") {
        scene = root.createSceneManager();
        camera = scene->createCamera("camera");
        target = root.createOffscreenTarget("target", 64, 64);
        target->addViewport(camera);
        node = scene->getRootSceneNode()->createChildSceneNode("labels");
        manager = LabelManager::getSingletonPtr();
    }
    ~LabelFixture() override { delete LabelTestAccess::singleton(); }

    LabelRenderer& renderer() { return *LabelTestAccess::renderer(LabelTestAccess::singleton()); }
    NullRenderSystem& renderSystem() {
        return static_cast<NullRenderSystem&>(*root.getRenderSystem());
    }

    Root root;
    SceneManager* scene;
    Camera* camera;          ///< at the origin, looking along -Z
    OffscreenTarget* target; ///< 64 x 64 pixels
    SceneNode* node;         ///< a child of the scene's root, at the origin
    LabelManager* manager;
};

/// The keys of a child registry in the order its iterator walks them.
template <class Map> std::vector<String> keysOf(MapIterator<Map> it) {
    std::vector<String> keys;
    for (; it.hasMoreElements(); it.moveNext())
        keys.push_back(it.peekNextKey());
    return keys;
}

} // namespace Orv
