#pragma once
#include "Orv/Prerequisites.h"

#include <epoxy/gl.h>

namespace Orv {

class ColourValue;
class Matrix4;

/// The one program every draw uses: position by viewProj, colour = vertex colour x diffuse x
/// texel (white without a texture). Needs a current context; owns the GL program.
class GLShader {
public:
    /// Attribute locations of the vertex layout.
    static constexpr GLuint POSITION = 0;
    static constexpr GLuint COLOUR = 1;
    static constexpr GLuint TEXCOORD = 2;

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

private:
    GLuint mProgram = 0;
    GLint mViewProjLocation = -1;
    GLint mDiffuseLocation = -1;
    GLint mTexturedLocation = -1;
};

} // namespace Orv
