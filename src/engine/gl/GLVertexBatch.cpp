// GLVertexBatch: the engine's vertex data read into shader vertices in world space, for merging
// consecutive draws of one state.
#include "GLVertexBatch.h"

#include "scene/DrawnVertices.h"

#include "Orv/Matrix4.h"
#include "Orv/VertexData.h"

#include <algorithm>
#include <cstring>

namespace Orv {

namespace {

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
    const DrawnVertices drawn = readDrawnVertices(*op.vertexData, "GLVertexBatch::append");
    const std::size_t count = drawn.count;
    if (count == 0)
        return;
    const VertexElementReader& positions = drawn.positions;
    const VertexElementReader& colours = drawn.colours;
    const VertexElementReader& rimColours = drawn.rimColours;
    const VertexElementReader& texCoords = drawn.texCoords;
    std::size_t coordinates = drawn.texLayers ? 3 : 2;
    if (drawn.texUnits)
        coordinates = 4;
    const std::size_t texCoordBytes = coordinates * sizeof(float);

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
        v.texCoord[0] = v.texCoord[1] = v.texCoord[2] = v.texCoord[3] = 0;
        if (texCoords.first)
            std::memcpy(v.texCoord, texCoords.at(i), texCoordBytes);
        const int unit = static_cast<int>(v.texCoord[3] + 0.5f);
        mUnits |= uint8(1u << std::clamp(unit, 0, int(Pass::kMaxVertexUnits) - 1));
        if (colours.first)
            std::memcpy(v.colour, colours.at(i), sizeof v.colour);
        else
            std::memset(v.colour, 0xFF, sizeof v.colour);
        if (rimColours.first) {
            std::memcpy(v.rimColour, rimColours.at(i), sizeof v.rimColour);
        } else {
            std::memset(v.rimColour, 0, sizeof v.rimColour);
            v.rimColour[3] = 0xFF;
        }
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
