#include "GLVertexBatch.h"

#include "Orv/Exception.h"
#include "Orv/HardwareBuffer.h"
#include "Orv/Matrix4.h"
#include "Orv/VertexData.h"

#include <cstring>

namespace Orv {

namespace {

const char* kSource = "GLVertexBatch::append";

/// Where one element of the drawn vertices lies: `first` at the first drawn vertex, then every
/// `stride` bytes. Null `first`: the vertices have no such element.
struct ElementReader {
    const uint8* first = nullptr;
    std::size_t stride = 0;

    const uint8* at(std::size_t i) const { return first + i * stride; }
};

/// The element's reader; throws Exception unless every drawn vertex lies inside its buffer.
ElementReader reader(const VertexData& data, const VertexElement& element,
                     VertexElementType expected, const char* what) {
    if (element.getType() != expected)
        ORV_EXCEPT(Exception::ERR_NOT_IMPLEMENTED,
                   String("vertex ") + what + " of element type " +
                       std::to_string(int(element.getType())) + " cannot be drawn (type " +
                       std::to_string(int(expected)) + " can)",
                   kSource);
    const HardwareVertexBufferSharedPtr& buffer =
        data.vertexBufferBinding->getBuffer(element.getSource());
    if (!buffer)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   String("vertex ") + what + " reads source " +
                       std::to_string(element.getSource()) + ", which has no buffer bound",
                   kSource);
    const std::size_t stride = buffer->getVertexSize();
    const std::size_t end = (data.vertexStart + data.vertexCount - 1) * stride +
                            element.getOffset() + element.getSize();
    if (end > buffer->getSizeInBytes())
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "vertices " + std::to_string(data.vertexStart) + " to " +
                       std::to_string(data.vertexStart + data.vertexCount - 1) + " reach byte " +
                       std::to_string(end) + " of a " + std::to_string(buffer->getSizeInBytes()) +
                       "-byte buffer",
                   kSource);
    return {buffer->getData() + data.vertexStart * stride + element.getOffset(), stride};
}

void transform(const Matrix4& world, const float in[3], float out[3]) {
    const Real(&m)[4][4] = world.m;
    const float x = in[0], y = in[1], z = in[2];
    out[0] = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
    out[1] = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
    out[2] = m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3];
    if (!world.isAffine()) {
        const float w = m[3][0] * x + m[3][1] * y + m[3][2] * z + m[3][3];
        out[0] /= w;
        out[1] /= w;
        out[2] /= w;
    }
}

} // namespace

GLenum glBatchMode(RenderOperation::OperationType type) {
    switch (type) {
    case RenderOperation::OT_POINT_LIST:
        return GL_POINTS;
    case RenderOperation::OT_LINE_LIST:
    case RenderOperation::OT_LINE_STRIP:
        return GL_LINES;
    default:
        return GL_TRIANGLES;
    }
}

void GLVertexBatch::append(const RenderOperation& op, const Matrix4& world) {
    const VertexData& data = *op.vertexData;
    const std::size_t count = data.vertexCount;
    const VertexDeclaration& declaration = *data.vertexDeclaration;
    const VertexElement* positionElement = declaration.findElementBySemantic(VES_POSITION);
    if (count == 0 || !positionElement)
        return;
    const ElementReader positions = reader(data, *positionElement, VET_FLOAT3, "position");
    ElementReader colours, texCoords;
    if (const VertexElement* element = declaration.findElementBySemantic(VES_DIFFUSE))
        colours = reader(data, *element, VET_COLOUR, "colour");
    if (const VertexElement* element = declaration.findElementBySemantic(VES_TEXTURE_COORDINATES))
        texCoords = reader(data, *element, VET_FLOAT2, "texture coordinates");

    float origin[3];
    const float zero[3] = {0, 0, 0};
    transform(world, zero, origin);
    mScratch.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        GLVertex& v = mScratch[i];
        std::memcpy(v.origin, origin, sizeof origin);
        float local[3];
        std::memcpy(local, positions.at(i), sizeof local);
        transform(world, local, v.position);
        if (texCoords.first)
            std::memcpy(v.texCoord, texCoords.at(i), sizeof v.texCoord);
        else
            v.texCoord[0] = v.texCoord[1] = 0;
        if (colours.first)
            std::memcpy(v.colour, colours.at(i), sizeof v.colour);
        else
            std::memset(v.colour, 0xFF, sizeof v.colour);
    }

    const GLVertex* in = mScratch.data();
    switch (op.operationType) {
    case RenderOperation::OT_POINT_LIST:
        mVertices.insert(mVertices.end(), in, in + count);
        break;
    case RenderOperation::OT_LINE_LIST:
        mVertices.insert(mVertices.end(), in, in + count - count % 2);
        break;
    case RenderOperation::OT_LINE_STRIP:
        for (std::size_t i = 1; i < count; ++i) {
            mVertices.push_back(in[i - 1]);
            mVertices.push_back(in[i]);
        }
        break;
    case RenderOperation::OT_TRIANGLE_LIST:
        mVertices.insert(mVertices.end(), in, in + count - count % 3);
        break;
    case RenderOperation::OT_TRIANGLE_STRIP:
        // Every other triangle swaps its first two corners to keep the strip's winding.
        for (std::size_t i = 2; i < count; ++i) {
            mVertices.push_back(in[i % 2 ? i - 1 : i - 2]);
            mVertices.push_back(in[i % 2 ? i - 2 : i - 1]);
            mVertices.push_back(in[i]);
        }
        break;
    case RenderOperation::OT_TRIANGLE_FAN:
        for (std::size_t i = 2; i < count; ++i) {
            mVertices.push_back(in[0]);
            mVertices.push_back(in[i - 1]);
            mVertices.push_back(in[i]);
        }
        break;
    }
}

} // namespace Orv
