// One headless 1280 x 720 frame of 1,000 textured, alpha-blended quads on the gl render system,
// each drawn on its own as the label renderer draws its units: one renderable whose two 4-vertex
// buffers are rewritten before every draw, drawn from a manual-render hook.
#include "Orv/Orv.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace Orv;

constexpr int QUADS = 1000;
constexpr unsigned WIDTH = 1280, kHeight = 720;

const String& group() {
    return ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
}

/// One quad: positions (source 0) relative to the world position, texture coordinates
/// (source 1), drawn as a 4-vertex strip.
class QuadRenderable : public Renderable {
public:
    QuadRenderable() {
        mPositions = bind(0, VET_FLOAT3, VES_POSITION);
        mTexCoords = bind(1, VET_FLOAT2, VES_TEXTURE_COORDINATES);
        mData.vertexCount = 4;
    }

    /// Rewrites both buffers for a quad of half size `half` world units at `position`.
    void set(const Vector3& position, float half) {
        mPosition = position;
        const float positions[] = {-half, -half, 0, half, -half, 0, -half, half, 0, half, half, 0};
        const float texCoords[] = {0, 1, 1, 1, 0, 0, 1, 0};
        std::memcpy(mPositions->lock(HardwareBuffer::HBL_DISCARD), positions, sizeof positions);
        mPositions->unlock();
        std::memcpy(mTexCoords->lock(HardwareBuffer::HBL_DISCARD), texCoords, sizeof texCoords);
        mTexCoords->unlock();
    }

    const MaterialPtr& getMaterial() const override { return mMaterial; }
    void getRenderOperation(RenderOperation& op) override {
        op.vertexData = &mData;
        op.operationType = RenderOperation::OT_TRIANGLE_STRIP;
        op.useIndexes = false;
    }
    void getWorldTransforms(Matrix4* xform) const override {
        *xform = Matrix4::IDENTITY;
        xform->setTrans(mPosition);
    }
    const Quaternion& getWorldOrientation() const override { return Quaternion::IDENTITY; }
    const Vector3& getWorldPosition() const override { return mPosition; }
    Real getSquaredViewDepth(const Camera*) const override { return 0; }
    const LightList& getLights() const override { return mLights; }

private:
    HardwareVertexBufferSharedPtr bind(unsigned short source, VertexElementType type,
                                       VertexElementSemantic semantic) {
        mData.vertexDeclaration->addElement(source, 0, type, semantic);
        auto buffer = HardwareBufferManager::getSingleton().createVertexBuffer(
            mData.vertexDeclaration->getVertexSize(source), 4,
            HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE);
        mData.vertexBufferBinding->setBinding(source, buffer);
        return buffer;
    }

    VertexData mData;
    HardwareVertexBufferSharedPtr mPositions, mTexCoords;
    MaterialPtr mMaterial;
    Vector3 mPosition;
    LightList mLights;
};

/// Hangs in the scene with infinite bounds and draws the quads from its hook, farthest first.
class QuadField : public MovableObject, public MovableObjectManualRender {
public:
    /// Quad i is drawn with passes[i % passes.size()]; the passes are not owned.
    explicit QuadField(std::vector<Pass*> passes) : MovableObject("QuadField"), mPasses(passes) {
        setManualRender(this);
    }

    const String& getMovableType() const override {
        static const String type = "QuadField";
        return type;
    }
    const AxisAlignedBox& getBoundingBox() const override { return AxisAlignedBox::BOX_INFINITE; }
    Real getBoundingRadius() const override { return 0; }
    void _updateRenderQueue(RenderQueue*) override {}

    void manualRender(MovableObject*, Camera*, SceneManager* sceneManager) override {
        for (int i = 0; i < QUADS; ++i) {
            // A 40 x 25 grid over the view, overlapping, drawn back to front from z = -4 to 0.
            const float x = float(i % 40) / 39 * 16 - 8, y = float(i / 40 % 25) / 24 * 8 - 4;
            const float z = -float(QUADS - 1 - i) / QUADS * 4;
            mQuad.set(Vector3(x, y, z), 0.35f);
            sceneManager->_injectRenderWithPass(mPasses[std::size_t(i) % mPasses.size()], &mQuad);
        }
    }

private:
    std::vector<Pass*> mPasses;
    QuadRenderable mQuad;
};

/// A label-like 128 x 30 BGRA texture: opaque inside, fading to transparent at the border.
void makeCellTexture(const String& name, uint8 red) {
    TexturePtr texture = TextureManager::getSingleton().createManual(
        name, group(), TEX_TYPE_2D, 128, 30, 0, PF_BYTE_BGRA, TU_STATIC_WRITE_ONLY);
    auto* texels = static_cast<uint8*>(texture->getBuffer()->lock(HardwareBuffer::HBL_DISCARD));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 128; ++x) {
            uint8* t = texels + (y * 128 + x) * 4;
            const int edge = std::min(std::min(x, 127 - x), std::min(y, 29 - y));
            t[0] = 40;
            t[1] = 200;
            t[2] = red;
            t[3] = uint8(std::min(255, edge * 40));
        }
    texture->getBuffer()->unlock();
}

Pass* makeLabelPass(const String& textureName) {
    MaterialPtr material = MaterialManager::getSingleton().create(textureName, group());
    Pass* pass = material->getTechnique(0)->getPass(0);
    pass->createTextureUnitState(textureName);
    pass->setSceneBlending(SBT_TRANSPARENT_ALPHA);
    pass->setDepthCheckEnabled(false);
    pass->setDepthWriteEnabled(false);
    pass->setLightingEnabled(false);
    material->load();
    return pass;
}

/// state.range(0) textures, used in turn: 1 lets every quad merge into one GL draw call, 2
/// changes state at every quad.
void BM_Frame1000Quads(benchmark::State& state) {
    Root root("gl");
    OffscreenTarget* target = root.createOffscreenTarget("Frame", WIDTH, kHeight);
    SceneManager* scene = root.createSceneManager("Scene");
    Camera* camera = scene->createCamera("Camera");
    camera->setPosition(0, 0, 10);
    camera->lookAt(Vector3::ZERO);
    target->addViewport(camera)->setBackgroundColour(ColourValue(0.1f, 0.2f, 0.3f, 1));
    std::vector<Pass*> passes;
    for (int64_t i = 0; i < state.range(0); ++i) {
        const String name = "Cell" + std::to_string(i);
        makeCellTexture(name, uint8(120 + 100 * i));
        passes.push_back(makeLabelPass(name));
    }
    QuadField field(passes);
    scene->getRootSceneNode()->attachObject(&field);

    std::vector<uint8> pixels;
    root.renderOneFrame();
    target->readPixels(pixels);
    for (auto _ : state) {
        root.renderOneFrame();
        // The read-back waits until GL has drawn the frame.
        target->readPixels(pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    const RenderStats& stats = root.getRenderSystem()->getFrameStats();
    state.counters["drawsSubmitted"] = double(stats.drawsSubmitted);
    state.counters["apiDrawCalls"] = double(stats.apiDrawCalls);
}
BENCHMARK(BM_Frame1000Quads)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The read-back alone, to subtract from the frame.
void BM_ReadBack1280x720(benchmark::State& state) {
    Root root("gl");
    OffscreenTarget* target = root.createOffscreenTarget("Frame", WIDTH, kHeight);
    std::vector<uint8> pixels;
    target->readPixels(pixels);
    for (auto _ : state) {
        target->readPixels(pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_ReadBack1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
