#pragma once
// A Root on the null render system with one scene, one camera and one 64 x 64 target, plus the
// small scene objects the engine tests use.
#include "Orv/Orv.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OrvTest {

using namespace Orv;

inline void expectNear(const Vector3& a, const Vector3& b, Real eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, eps) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, eps) << a << " vs " << b;
}

/// A movable object with a box chosen by the test; records what the scene manager tells it.
class Probe : public MovableObject {
public:
    explicit Probe(const String& name,
                   const AxisAlignedBox& box = AxisAlignedBox(Vector3(-1), Vector3(1)))
        : MovableObject(name), box(box) {}
    const String& getMovableType() const override {
        static const String type = "Probe";
        return type;
    }
    const AxisAlignedBox& getBoundingBox() const override { return box; }
    Real getBoundingRadius() const override { return 1; }
    void _updateRenderQueue(RenderQueue*) override { ++queued; }
    void _notifyCurrentCamera(Camera* camera) override { lastCamera = camera; }

    AxisAlignedBox box;
    int queued = 0;
    Camera* lastCamera = nullptr;
};

/// Four vertices with positions (source 0) and texture coordinates (source 1), translated by
/// `world`; draws `count` vertices from `start`.
class QuadRenderable : public Renderable {
public:
    QuadRenderable(const MaterialPtr& material, std::size_t start, std::size_t count)
        : mMaterial(material) {
        const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
        const float uvs[] = {0, 1, 1, 1, 0, 0, 1, 0};
        bind(0, VET_FLOAT3, VES_POSITION, positions, 12);
        bind(1, VET_FLOAT2, VES_TEXTURE_COORDINATES, uvs, 8);
        mData.vertexStart = start;
        mData.vertexCount = count;
    }
    const MaterialPtr& getMaterial() const override { return mMaterial; }
    void getRenderOperation(RenderOperation& op) override {
        op.vertexData = &mData;
        op.operationType = RenderOperation::OT_TRIANGLE_STRIP;
    }
    void getWorldTransforms(Matrix4* xform) const override { *xform = world; }
    const Quaternion& getWorldOrientation() const override { return Quaternion::IDENTITY; }
    const Vector3& getWorldPosition() const override { return Vector3::ZERO; }
    Real getSquaredViewDepth(const Camera*) const override { return 0; }
    const LightList& getLights() const override { return mLights; }

    Matrix4 world;

private:
    void bind(unsigned short source, VertexElementType type, VertexElementSemantic semantic,
              const float* values, std::size_t vertexSize) {
        mData.vertexDeclaration->addElement(source, 0, type, semantic);
        auto buffer = HardwareBufferManager::getSingleton().createVertexBuffer(
            vertexSize, 4, HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
        std::memcpy(buffer->lock(HardwareBuffer::HBL_DISCARD), values, vertexSize * 4);
        buffer->unlock();
        mData.vertexBufferBinding->setBinding(source, buffer);
    }

    MaterialPtr mMaterial;
    VertexData mData;
    LightList mLights;
};

/// Records every call; draws its renderable, when it has one, through the scene manager.
class RecordingHook : public MovableObjectManualRender {
public:
    struct Call {
        MovableObject* object;
        Camera* camera;
        SceneManager* sceneManager;
        std::size_t drawsBefore; ///< draws the null system had recorded when the hook ran
    };

    explicit RecordingHook(const NullRenderSystem& system) : mSystem(system) {}
    void manualRender(MovableObject* object, Camera* camera, SceneManager* sceneManager) override {
        calls.push_back({object, camera, sceneManager, mSystem.getDraws().size()});
        if (renderable)
            sceneManager->_injectRenderWithPass(renderable->getTechnique()->getPass(0), renderable);
    }

    std::vector<Call> calls;
    Renderable* renderable = nullptr; ///< not owned

private:
    const NullRenderSystem& mSystem;
};

class NullScene : public ::testing::Test {
protected:
    /// A one-triangle manual object whose first vertex sits at (tag, 0, 0) of its node.
    ManualObject* triangle(const String& name, Real tag) {
        ManualObject* object = scene->createManualObject(name);
        object->begin("", RenderOperation::OT_TRIANGLE_LIST);
        object->position(tag, 0, 0);
        object->position(tag + 1, 0, 0);
        object->position(tag, 1, 0);
        object->end();
        return object;
    }
    /// A child of the root node at a place the camera sees.
    SceneNode* nodeInView(const String& name = "") {
        return scene->getRootSceneNode()->createChildSceneNode(name, Vector3(0, 0, -100));
    }
    /// x of the first vertex of every recorded draw, in draw order.
    std::vector<Real> drawnTags() const {
        std::vector<Real> tags;
        for (const DrawRecord& draw : system.getDraws())
            tags.push_back(draw.positions.empty() ? Real(-1) : draw.positions[0].x);
        return tags;
    }

    Root root{"null"};
    NullRenderSystem& system = static_cast<NullRenderSystem&>(*root.getRenderSystem());
    SceneManager* scene = root.createSceneManager("scene");
    Camera* camera = scene->createCamera("camera");
    OffscreenTarget* target = root.createOffscreenTarget("target", 64, 64);
    Viewport* viewport = target->addViewport(camera);
};

} // namespace OrvTest
