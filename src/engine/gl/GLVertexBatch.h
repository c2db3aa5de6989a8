// The gl system's CPU-side vertex batch, filled per draw and streamed per merged run.
#pragma once
#include "Orv/ColourValue.h"
#include "Orv/Pass.h"
#include "Orv/RenderOperation.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace Orv {

class Matrix4;

/// One vertex as the shader takes it: world position, texture coordinates (the third an array
/// texture's layer, the fourth the unit of a pass that samples by vertex), colour bytes RGBA, the
/// second (rim) colour's, and the world position of its draw's origin (for the depth check at the
/// origin).
struct GLVertex {
    float position[3];
    float texCoord[4];
    uint8 colour[4];
    uint8 rimColour[4];
    float origin[3];
};
static_assert(sizeof(GLVertex) == 48, "GLVertex is streamed as 48 tightly packed bytes");

/// The state a run of draws shares; draws with equal states go out as one GL draw call.
struct GLDrawState {
    GLuint texture = 0;        ///< 0 draws untextured
    bool textureArray = false; ///< the texture is a 2D array, its layer the third coordinate
    /// The texels are fill and rim coverage coloured by the two vertex colours (PF_RG8).
    bool coverage = false;
    /// A pass that samples by vertex (see Pass::createTextureUnitState): its units' array
    /// textures (0 for none; `texture` is not used), and the units that hold coverage, a bit each.
    uint8 vertexUnits = 0;
    GLuint unitTextures[Pass::kMaxVertexUnits] = {};
    uint8 coverageUnits = 0;
    SceneBlendType blend = SBT_REPLACE;
    bool depthCheck = true;
    bool depthWrite = true;
    bool depthCheckAtOrigin = false;
    ColourValue diffuse;
    GLenum mode = GL_TRIANGLES; ///< GL_TRIANGLES, GL_LINES or GL_POINTS

    bool operator==(const GLDrawState& o) const {
        return texture == o.texture && textureArray == o.textureArray && coverage == o.coverage &&
               vertexUnits == o.vertexUnits &&
               std::equal(unitTextures, unitTextures + vertexUnits, o.unitTextures) &&
               coverageUnits == o.coverageUnits && blend == o.blend && depthCheck == o.depthCheck &&
               depthWrite == o.depthWrite && depthCheckAtOrigin == o.depthCheckAtOrigin &&
               diffuse == o.diffuse && mode == o.mode;
    }
    bool operator!=(const GLDrawState& o) const { return !(*this == o); }
};

/// The GL primitive a batch of that operation type is drawn as: strips and fans become lists.
GLenum glBatchMode(RenderOperation::OperationType type);

/// Draws gathered on the CPU, in submission order, waiting to go out as one GL draw call. The
/// vectors keep their memory between batches.
class GLVertexBatch {
public:
    /// Copies the operation's vertices (position, optional colours, texture coordinates set 0),
    /// transformed by world, as primitives of glBatchMode(op.operationType). Vertices outside
    /// their buffers or element types other than those readDrawnVertices reads throw Exception.
    void append(const RenderOperation& op, const Matrix4& world);
    void clear() {
        mVertices.clear();
        mUnits = 0;
    }
    /// The texture units the vertices name in their fourth coordinate, a bit each (vertices
    /// without one count as unit 0).
    uint8 getUnits() const { return mUnits; }
    bool empty() const { return mVertices.empty(); }
    std::size_t size() const { return mVertices.size(); }
    const std::vector<GLVertex>& getVertices() const { return mVertices; }

    GLDrawState state;

private:
    std::vector<GLVertex> mVertices;
    std::vector<GLVertex> mScratch; ///< the current operation's vertices, in its own order
    uint8 mUnits = 0;
};

} // namespace Orv
