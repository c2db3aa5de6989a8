// The gl system's shader programs and the vertex layout they read.
#pragma once
#include "Orv/Matrix4.h"

#include <epoxy/gl.h>

namespace Orv {

class ColourValue;

/// A program draws use: position by viewProj, colour = vertex colour x diffuse x texel (white
/// without a texture); from a coverage texture (PF_RG8), the fill in the vertex colour over the
/// rim in the second one. A 2D texture is read on unit 0, an
/// array (a program of its own) on kLayersUnit; a program of vertex units reads the arrays of
/// units kLayersUnit to kLayersUnit + Pass::kMaxVertexUnits - 1, each vertex the one its fourth
/// texture coordinate names, as colour or coverage as the program was made for. The one made with
/// the depth check at the origin also discards every fragment of a draw whose origin lies behind
/// the scene depth texture (unit kSceneDepthUnit), read at the origin's pixel. Needs a current
/// context; owns the GL program.
class GLShader {
public:
    /// Attribute locations of the vertex layout.
    static constexpr GLuint kPosition = 0;
    static constexpr GLuint kColour = 1;
    static constexpr GLuint kTexCoord = 2;
    static constexpr GLuint kOrigin = 3;
    static constexpr GLuint kRimColour = 4;
    /// Texture unit of the depth texture the depth check at the origin reads.
    static constexpr GLint kSceneDepthUnit = 1;
    /// Texture unit of array textures (a sampler of another type may not share unit 0).
    static constexpr GLint kLayersUnit = 2;

    /// Compiles and links the program for draws with or without the depth check at the origin,
    /// from an array texture (`layers`) or a 2D one, whose texels are colour or (`coverage`) the
    /// fill's and the rim's coverage, or from arrays chosen by vertex among the units of
    /// `vertexUnits` (a bit each; not 0 overrides the two before), those of `coverageUnits`
    /// holding coverage; a failure throws Exception with the GL info log.
    explicit GLShader(bool depthCheckAtOrigin = false, bool layers = false, bool coverage = false,
                      uint8 vertexUnits = 0, uint8 coverageUnits = 0);
    ~GLShader();
    GLShader(const GLShader&) = delete;
    GLShader& operator=(const GLShader&) = delete;

    /// The context went with the program: the destructor deletes nothing.
    void abandon() { mProgram = 0; }
    /// Makes the program current.
    void use() const;
    /// Sends the matrix unless the program has it already.
    void setViewProjection(const Matrix4& viewProj);
    void setDiffuse(const ColourValue& diffuse) const;
    /// Whether a program of 2D textures samples its texture (arrays always do).
    void setTextured(bool textured) const;
    /// For the depth check at the origin: x, y, width, height in pixels of the target, GL's rows
    /// (bottom first).
    void setViewport(const GLint viewport[4]) const;

private:
    GLuint mProgram = 0;
    GLint mViewProjLocation = -1;
    GLint mDiffuseLocation = -1;
    GLint mTexturedLocation = -1;
    GLint mViewportLocation = -1;
    Matrix4 mViewProj; ///< the matrix the program has, once mHasViewProj
    bool mHasViewProj = false;
};

} // namespace Orv
