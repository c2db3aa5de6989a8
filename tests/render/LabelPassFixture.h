#pragma once
// A label scene on the null render system, for the tests of the render pass.
#include "LabelTestAccess.h"
#include "Orv/Orv.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Orv {

/// One set "main" on a node at the origin; a camera at the origin looking along -z (right +x, up
/// +y) without a far limit, through an 800 x 600 viewport. pass() runs one label pass for that
/// view and hands its draw list to the engine; draws() reads the list back one quad a record.
class LabelPassTest : public ::testing::Test {
protected:
    static constexpr const char* kFont = "DejaVu Sans";

    LabelPassTest() {
        scene = root.createSceneManager("scene");
        camera = scene->createCamera("camera");
        camera->setFarClipDistance(0);
        target = root.createOffscreenTarget("target", 800, 600);
        viewport = target->addViewport(camera);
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
    /// The last pass's quads in draw order, each as the engine would record it drawn alone.
    const std::vector<DrawRecord>& draws() {
        const LabelDrawList& list = renderer->getDrawList();
        quadRecords.clear();
        for (const LabelDrawCommand& command : list.commands) {
            for (uint32 q = command.first; q < command.first + command.count; ++q) {
                DrawRecord record;
                record.pass = command.pass;
                record.materialName = command.pass->getParent()->getParent()->getName();
                record.operationType = RenderOperation::OT_TRIANGLE_STRIP;
                const LabelVertex* v = &list.vertices[std::size_t(q) * 4];
                record.world = Matrix4::IDENTITY;
                record.world.setTrans(v[0].anchor);
                for (int k = 0; k < 4; ++k) {
                    record.positions.push_back(v[k].offset);
                    record.texCoords.emplace_back(v[k].u, v[k].v);
                    uint32 colour;
                    std::memcpy(&colour, v[k].colour, sizeof colour);
                    record.colours.push_back(colour);
                }
                quadRecords.push_back(std::move(record));
            }
        }
        return quadRecords;
    }
    /// The view the passes see.
    LabelView view() const { return LabelView::fromCamera(*camera, viewport); }

    void pass() {
        renderer->renderView(view());
        renderer->submitDrawList(scene);
    }

    LabelObject* objectAt(const String& name, const Vector3& position, LabelSet* owner = nullptr) {
        LabelObject* object = (owner ? owner : set)->createLabelObject(name);
        object->setPosition(position);
        return object;
    }
    LabelUnit* text(LabelObject* object, const String& name, const String& words = "Label") {
        return object->createLabelUnitByString(name, words, kFont, 20, 0xFFFFFF);
    }
    /// A quad without a file: a text unit turned by hand into a picture unit with a material of
    /// its own and no image behind it, w x h label pixels.
    LabelUnit* quadWithoutFile(LabelObject* object, const String& name, uint32 w = 32,
                               uint32 h = 32) {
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
    std::vector<DrawRecord> quadRecords; ///< what draws() last returned
};

inline void expectVectorNear(const Vector3& actual, const Vector3& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, eps) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, eps) << actual << " vs " << expected;
}

} // namespace Orv
