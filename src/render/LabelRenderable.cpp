// The renderable every label quad goes through: its vertex buffers (positions, texture coordinates,
// colours), the unit's opacity and the world transform the engine asks for.
#include "render/LabelRenderable.h"
#include "render/LabelDrawList.h"

#include "Orv/Camera.h"
#include "Orv/HardwareBufferManager.h"
#include "Orv/RenderOperation.h"
#include "Orv/VertexData.h"

#include <algorithm>
#include <cmath>

namespace Orv {

namespace {

constexpr std::size_t kQuadVertices = 4;

} // namespace

LabelRenderable::LabelRenderable(bool withColour)
    : mVertexData(nullptr), mCapacity(kQuadVertices), mVertexCount(kQuadVertices) {
    auto data = std::make_unique<VertexData>();
    data->vertexCount = kQuadVertices;
    data->vertexStart = 0;
    VertexDeclaration* declaration = data->vertexDeclaration;
    VertexBufferBinding* binding = data->vertexBufferBinding;
    HardwareBufferManager& buffers = HardwareBufferManager::getSingleton();

    declaration->addElement(0, 0, VET_FLOAT3, VES_POSITION);
    mPositionBuffer =
        buffers.createVertexBuffer(declaration->getVertexSize(0), kQuadVertices,
                                   HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE, false);
    binding->setBinding(0, mPositionBuffer);

    declaration->addElement(1, 0, VET_FLOAT2, VES_TEXTURE_COORDINATES);
    mTexCoordBuffer =
        buffers.createVertexBuffer(declaration->getVertexSize(1), kQuadVertices,
                                   HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE, false);
    binding->setBinding(1, mTexCoordBuffer);

    if (withColour) {
        declaration->addElement(2, 0, VET_COLOUR, VES_DIFFUSE);
        mColourBuffer =
            buffers.createVertexBuffer(declaration->getVertexSize(2), kQuadVertices,
                                       HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE, false);
        binding->setBinding(2, mColourBuffer);
        auto* colours = static_cast<uint8*>(mColourBuffer->lock(HardwareBuffer::HBL_DISCARD));
        std::fill(colours, colours + 4 * kQuadVertices, uint8(255));
        mColourBuffer->unlock();
    }

    mVertexData = data.release();
}

LabelRenderable::~LabelRenderable() {
    delete mVertexData;
    mVertexData = nullptr;
}

void LabelRenderable::getRenderOperation(RenderOperation& op) {
    op.vertexData = mVertexData;
    op.operationType =
        mList ? RenderOperation::OT_TRIANGLE_LIST : RenderOperation::OT_TRIANGLE_STRIP;
    op.useIndexes = false;
    mVertexData->vertexStart = 0;
    mVertexData->vertexCount = mVertexCount;
}

void LabelRenderable::reserveVertices(std::size_t vertices) {
    if (vertices <= mCapacity)
        return;
    // Doubled, so that a scene that grows allocates a few times, and a steady one never.
    std::size_t capacity = mCapacity;
    while (capacity < vertices)
        capacity *= 2;
    HardwareBufferManager& buffers = HardwareBufferManager::getSingleton();
    VertexDeclaration* declaration = mVertexData->vertexDeclaration;
    VertexBufferBinding* binding = mVertexData->vertexBufferBinding;
    const auto usage = HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE;
    mPositionBuffer =
        buffers.createVertexBuffer(declaration->getVertexSize(0), capacity, usage, false);
    binding->setBinding(0, mPositionBuffer);
    mTexCoordBuffer =
        buffers.createVertexBuffer(declaration->getVertexSize(1), capacity, usage, false);
    binding->setBinding(1, mTexCoordBuffer);
    mColourBuffer =
        buffers.createVertexBuffer(declaration->getVertexSize(2), capacity, usage, false);
    binding->setBinding(2, mColourBuffer);
    mCapacity = capacity;
    mAlpha = 0; // the colours are unknown until written
}

void LabelRenderable::setQuads(const LabelDrawList& list, const LabelDrawCommand& command) {
    // The two triangles of a quad from its strip's corners, in the strip's winding.
    static constexpr int kListCorners[6] = {0, 1, 2, 2, 1, 3};
    mList = command.count > 1;
    mVertexCount = mList ? std::size_t(command.count) * 6 : kQuadVertices;
    reserveVertices(mVertexCount);
    const LabelVertex* first = &list.vertices[std::size_t(command.first) * kQuadVertices];
    const LabelVertex* last = first + (std::size_t(command.count) - 1) * kQuadVertices;
    mWorldPosition = last->anchor;
    mCurrentUnit = const_cast<LabelUnit*>(list.quads[command.first + command.count - 1].unit);

    auto* positions = static_cast<float*>(mPositionBuffer->lock(HardwareBuffer::HBL_DISCARD));
    auto* texCoords = static_cast<float*>(mTexCoordBuffer->lock(HardwareBuffer::HBL_DISCARD));
    auto* colours = static_cast<uint8*>(mColourBuffer->lock(HardwareBuffer::HBL_DISCARD));
    const int perQuad = mList ? 6 : 4;
    for (uint32 q = 0; q < command.count; ++q) {
        const LabelVertex* quad = first + std::size_t(q) * kQuadVertices;
        for (int k = 0; k < perQuad; ++k) {
            const LabelVertex& v = quad[mList ? kListCorners[k] : k];
            // About the last anchor: exact for a quad of its own, whose offsets stay as built.
            const Vector3 p = (v.anchor - mWorldPosition) + v.offset;
            *positions++ = p.x;
            *positions++ = p.y;
            *positions++ = p.z;
            *texCoords++ = v.u;
            *texCoords++ = v.v;
            std::copy(std::begin(v.colour), std::end(v.colour), colours);
            colours += 4;
        }
    }
    mColourBuffer->unlock();
    mTexCoordBuffer->unlock();
    mPositionBuffer->unlock();
    mAlpha = first->colour[3];
}

void LabelRenderable::getWorldTransforms(Matrix4* xform) const {
    *xform = Matrix4::IDENTITY;
    xform->setTrans(mWorldPosition);
}

const Quaternion& LabelRenderable::getWorldOrientation() const {
    static const Quaternion identity(1, 0, 0, 0);
    return identity;
}

Real LabelRenderable::getSquaredViewDepth(const Camera* camera) const {
    if (!mCurrentUnit)
        return 0;
    return (mWorldPosition - camera->getDerivedPosition()).squaredLength();
}

void LabelRenderable::setOpacity(float opacity) {
    const auto alpha = static_cast<uint8>(std::lround(opacity * 255.0f));
    if (alpha == mAlpha)
        return;
    mAlpha = alpha;
    auto* colours = static_cast<uint8*>(mColourBuffer->lock(HardwareBuffer::HBL_DISCARD));
    for (std::size_t i = 0; i < kQuadVertices; ++i)
        colours[4 * i + 3] = alpha;
    mColourBuffer->unlock();
}

const LightList& LabelRenderable::getLights() const {
    static const LightList lights;
    return lights;
}

} // namespace Orv
