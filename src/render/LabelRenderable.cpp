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

// A strip of four corners makes two triangles. Every buffer size, fill loop and vertex offset
// below is built on this count.
constexpr std::size_t kQuadVertices = 4;

} // namespace

LabelRenderable::LabelRenderable(bool withColour) : mVertexData(nullptr) {
    // Held by the local pointer until the last line: a constructor that throws runs no destructor,
    // so the raw member could not free it.
    auto data = std::make_unique<VertexData>();
    data->vertexCount = kQuadVertices;
    data->vertexStart = 0;
    VertexDeclaration* declaration = data->vertexDeclaration;
    VertexBufferBinding* binding = data->vertexBufferBinding;
    HardwareBufferManager& buffers = HardwareBufferManager::getSingleton();

    // Each attribute has a source of its own at offset 0, so getVertexSize(source) is the size of
    // that one element: 12 bytes for a position, 48 for the buffer. The element must be declared
    // before its size is asked for.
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

    // Without this source mColourBuffer stays null, and both setOpacity and an unlayered setQuad
    // lock it unchecked.
    if (withColour) {
        declaration->addElement(2, 0, VET_COLOUR, VES_DIFFUSE);
        mColourBuffer =
            buffers.createVertexBuffer(declaration->getVertexSize(2), kQuadVertices,
                                       HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE, false);
        binding->setBinding(2, mColourBuffer);
        auto* colours = static_cast<uint8*>(mColourBuffer->lock(HardwareBuffer::HBL_DISCARD));
        // 16 bytes of 255 agree with the initial mAlpha, so a first setOpacity(1) finds nothing to
        // write.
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
    // The flag serves as index: 0 for three texture coordinates, 1 for four. The operation borrows
    // the data, which this renderable keeps owning.
    op.vertexData = mLayered ? mLayeredData[mVertexUnits].get() : mVertexData;
    op.operationType = RenderOperation::OT_TRIANGLE_STRIP;
    op.useIndexes = false;
    op.vertexData->vertexStart = 0;
    op.vertexData->vertexCount = kQuadVertices;
}

// The finished data is stored only at the end, so a buffer that fails to be created leaves the
// slot null and the next layered quad tries again.
void LabelRenderable::makeLayeredData(bool units) {
    auto data = std::make_unique<VertexData>();
    data->vertexCount = kQuadVertices;
    data->vertexStart = 0;
    VertexDeclaration* declaration = data->vertexDeclaration;
    VertexBufferBinding* binding = data->vertexBufferBinding;
    HardwareBufferManager& buffers = HardwareBufferManager::getSingleton();
    // The index in this table is the source number that setQuad fills: position, texture
    // coordinates, colour, rim colour.
    const struct {
        VertexElementType type;
        VertexElementSemantic semantic;
    } elements[] = {{VET_FLOAT3, VES_POSITION},
                    {units ? VET_FLOAT4 : VET_FLOAT3, VES_TEXTURE_COORDINATES},
                    {VET_COLOUR, VES_DIFFUSE},
                    {VET_COLOUR, VES_SPECULAR}};
    for (unsigned short source = 0; source < 4; ++source) {
        declaration->addElement(source, 0, elements[source].type, elements[source].semantic);
        binding->setBinding(source, buffers.createVertexBuffer(
                                        declaration->getVertexSize(source), kQuadVertices,
                                        HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE, false));
    }
    mLayeredData[units] = std::move(data);
}

// Overwrites the previous quad, so each one must be submitted before the next call, as
// submitDrawList does. The list must hold `quad` and its four vertices.
void LabelRenderable::setQuad(const LabelDrawList& list, uint32 quad, bool layered,
                              bool vertexUnits) {
    // Quad 3 starts at vertex 12. The index is widened first so that the product cannot wrap in 32
    // bits.
    const LabelVertex* first = &list.vertices[std::size_t(quad) * kQuadVertices];
    // The offsets are copied as they are; the world transform adds the anchor back.
    mWorldPosition = first->anchor;
    mCurrentUnit = const_cast<LabelUnit*>(list.quads[quad].unit);
    mLayered = layered;
    // `vertexUnits` counts only together with `layered`, so the flag is false after a plain quad.
    mVertexUnits = layered && vertexUnits;
    // This path leaves mColourBuffer alone, and so mAlpha too.
    if (layered) {
        if (!mLayeredData[mVertexUnits])
            makeLayeredData(mVertexUnits);
        VertexBufferBinding& binding = *mLayeredData[mVertexUnits]->vertexBufferBinding;
        auto* positions =
            static_cast<float*>(binding.getBuffer(0)->lock(HardwareBuffer::HBL_DISCARD));
        auto* texCoords =
            static_cast<float*>(binding.getBuffer(1)->lock(HardwareBuffer::HBL_DISCARD));
        auto* colours =
            static_cast<uint8*>(binding.getBuffer(2)->lock(HardwareBuffer::HBL_DISCARD));
        auto* rims = static_cast<uint8*>(binding.getBuffer(3)->lock(HardwareBuffer::HBL_DISCARD));
        // The locks discard the old contents, so every byte of the four vertices is written again.
        for (std::size_t k = 0; k < kQuadVertices; ++k) {
            const LabelVertex& v = first[k];
            *positions++ = v.offset.x;
            *positions++ = v.offset.y;
            *positions++ = v.offset.z;
            *texCoords++ = v.u;
            *texCoords++ = v.v;
            *texCoords++ = static_cast<float>(v.layer);
            // Must follow the element type chosen in makeLayeredData: 12 floats for the quad
            // without units, 16 with them.
            if (mVertexUnits)
                *texCoords++ = static_cast<float>(v.textureUnit);
            colours = std::copy(std::begin(v.colour), std::end(v.colour), colours);
            rims = std::copy(std::begin(v.rimColour), std::end(v.rimColour), rims);
        }
        for (unsigned short source = 0; source < 4; ++source)
            binding.getBuffer(source)->unlock();
        return;
    }

    auto* positions = static_cast<float*>(mPositionBuffer->lock(HardwareBuffer::HBL_DISCARD));
    auto* texCoords = static_cast<float*>(mTexCoordBuffer->lock(HardwareBuffer::HBL_DISCARD));
    auto* colours = static_cast<uint8*>(mColourBuffer->lock(HardwareBuffer::HBL_DISCARD));
    for (std::size_t k = 0; k < kQuadVertices; ++k) {
        const LabelVertex& v = first[k];
        *positions++ = v.offset.x;
        *positions++ = v.offset.y;
        *positions++ = v.offset.z;
        *texCoords++ = v.u;
        *texCoords++ = v.v;
        std::copy(std::begin(v.colour), std::end(v.colour), colours);
        colours += 4;
    }
    mColourBuffer->unlock();
    mTexCoordBuffer->unlock();
    mPositionBuffer->unlock();
    // The first vertex's alpha stands for the quad, so that setOpacity compares against what was
    // just written: after 128, setOpacity(0.5) returns without a lock.
    mAlpha = first->colour[3];
}

void LabelRenderable::getWorldTransforms(Matrix4* xform) const {
    *xform = Matrix4::IDENTITY;
    xform->setTrans(mWorldPosition);
}

const Quaternion& LabelRenderable::getWorldOrientation() const {
    // Static because a reference is returned, which must outlive the call.
    static const Quaternion identity(1, 0, 0, 0);
    return identity;
}

Real LabelRenderable::getSquaredViewDepth(const Camera* camera) const {
    // The unit serves only as a sign that setQuad has run; before that mWorldPosition holds no
    // anchor.
    if (!mCurrentUnit)
        return 0;
    // Left squared: an anchor 3, 4 and 0 units from the camera along the axes gives 25.
    return (mWorldPosition - camera->getDerivedPosition()).squaredLength();
}

void LabelRenderable::setOpacity(float opacity) {
    // Halves round away from zero: 0.5 gives 127.5, hence 128. Compared as bytes, 0.5 and 0.501
    // are the same alpha and cost one write.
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
    // An empty list shared by all instances: labels report no lights.
    static const LightList lights;
    return lights;
}

} // namespace Orv
