#include "GLShader.h"

#include "Orv/ColourValue.h"
#include "Orv/Exception.h"
#include "Orv/Matrix4.h"

namespace Orv {

namespace {

const char* const kVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aTexCoord;
uniform mat4 uViewProj;
out vec4 vColour;
out vec2 vTexCoord;
void main() {
    gl_Position = uViewProj * vec4(aPosition, 1.0);
    vColour = aColour;
    vTexCoord = aTexCoord;
}
)";

const char* const kFragmentSource = R"(#version 330 core
in vec4 vColour;
in vec2 vTexCoord;
uniform vec4 uDiffuse;
uniform bool uTextured;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
    vec4 texel = uTextured ? texture(uTexture, vTexCoord) : vec4(1.0);
    fragColour = vColour * uDiffuse * texel;
}
)";

String infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    String log(std::size_t(length > 0 ? length : 1), '\0');
    if (program)
        glGetProgramInfoLog(object, GLsizei(log.size()), nullptr, log.data());
    else
        glGetShaderInfoLog(object, GLsizei(log.size()), nullptr, log.data());
    return log.c_str();
}

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        String log = infoLog(shader, false);
        glDeleteShader(shader);
        ORV_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR,
                   String(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                       " shader does not compile: " + log,
                   "GLShader::GLShader");
    }
    return shader;
}

} // namespace

GLShader::GLShader() {
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertexSource);
    GLuint fragment = 0;
    try {
        fragment = compile(GL_FRAGMENT_SHADER, kFragmentSource);
    } catch (...) {
        glDeleteShader(vertex);
        throw;
    }
    mProgram = glCreateProgram();
    glAttachShader(mProgram, vertex);
    glAttachShader(mProgram, fragment);
    glLinkProgram(mProgram);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(mProgram, GL_LINK_STATUS, &ok);
    if (!ok) {
        String log = infoLog(mProgram, true);
        glDeleteProgram(mProgram);
        ORV_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, "shader program does not link: " + log,
                   "GLShader::GLShader");
    }
    mViewProjLocation = glGetUniformLocation(mProgram, "uViewProj");
    mDiffuseLocation = glGetUniformLocation(mProgram, "uDiffuse");
    mTexturedLocation = glGetUniformLocation(mProgram, "uTextured");
    glUseProgram(mProgram);
    glUniform1i(glGetUniformLocation(mProgram, "uTexture"), 0);
}

GLShader::~GLShader() {
    glDeleteProgram(mProgram);
}

void GLShader::use() const {
    glUseProgram(mProgram);
}

void GLShader::setViewProjection(const Matrix4& viewProj) const {
    // Matrix4 is row-major with column vectors: GL transposes it on the way in.
    glUniformMatrix4fv(mViewProjLocation, 1, GL_TRUE, &viewProj.m[0][0]);
}

void GLShader::setDiffuse(const ColourValue& diffuse) const {
    glUniform4f(mDiffuseLocation, diffuse.r, diffuse.g, diffuse.b, diffuse.a);
}

void GLShader::setTextured(bool textured) const {
    glUniform1i(mTexturedLocation, textured ? 1 : 0);
}

} // namespace Orv
