#pragma once
#include "Orv/Prerequisites.h"

#include <epoxy/gl.h>

namespace Orv {

class ColourValue;
class Matrix4;

/// The one program every draw uses: position by viewProj, colour = vertex colour x diffuse x
/// texel (white without a texture); with the depth check at the origin on, vertices whose origin
/// lies behind the scene depth texture (unit SCENE_DEPTH_UNIT) are clipped away. Needs a current
/// context; owns the GL program.
class GLShader {
public:
    /// Attribute locations of the vertex layout.
    static constexpr GLuint POSITION = 0;
    static constexpr GLuint COLOUR = 1;
    static constexpr GLuint TEXCOORD = 2;
    static constexpr GLuint ORIGIN = 3;
    /// Texture unit of the depth texture the depth check at the origin reads.
    static constexpr GLint SCENE_DEPTH_UNIT = 1;

    /// Compiles and links; a failure throws Exception with the GL info log.
    GLShader();
    ~GLShader();
    GLShader(const GLShader&) = delete;
    GLShader& operator=(const GLShader&) = delete;

    /// Makes the program current.
    void use() const;
    void setViewProjection(const Matrix4& viewProj) const;
    void setDiffuse(const ColourValue& diffuse) const;
    void setTextured(bool textured) const;
    /// `viewport`: x, y, width, height in pixels of the target, GL's rows (bottom first).
    void setDepthCheckAtOrigin(bool enabled, const GLint viewport[4]) const;

private:
    GLuint mProgram = 0;
    GLint mViewProjLocation = -1;
    GLint mDiffuseLocation = -1;
    GLint mTexturedLocation = -1;
    GLint mDepthAtOriginLocation = -1;
    GLint mViewportLocation = -1;
};

} // namespace Orv
