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
layout(location = 3) in vec3 aOrigin;
uniform mat4 uViewProj;
uniform bool uDepthAtOrigin;
uniform sampler2D uSceneDepth;
uniform vec4 uViewport;
out vec4 vColour;
out vec2 vTexCoord;

// Whether the origin lies behind the depth of what was drawn before: its window depth is more
// than a few steps of a 24-bit buffer beyond the farthest stored around its pixel. The pixel's
// neighbours count because the depth is stored at pixel centres and the origin lies anywhere in
// its pixel: on a surface seen edge-on half a pixel changes the depth a lot.
bool originHidden() {
    vec4 clip = uViewProj * vec4(aOrigin, 1.0);
    if (clip.w <= 0.0)
        return true;
    vec3 ndc = clip.xyz / clip.w;
    if (any(greaterThan(abs(ndc.xy), vec2(1.0))))
        return false;
    ivec2 last = ivec2(uViewport.zw) - 1;
    ivec2 pixel = clamp(ivec2((ndc.xy * 0.5 + 0.5) * uViewport.zw), ivec2(0), last);
    float stored = 0.0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            ivec2 near = clamp(pixel + ivec2(dx, dy), ivec2(0), last);
            stored = max(stored, texelFetch(uSceneDepth, ivec2(uViewport.xy) + near, 0).r);
        }
    return ndc.z * 0.5 + 0.5 > stored + 1.0 / 1048576.0;
}

void main() {
    gl_Position = uViewProj * vec4(aPosition, 1.0);
    // A hidden draw's vertices all move beyond the far plane, so its triangles are clipped away.
    if (uDepthAtOrigin && originHidden())
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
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
    mDepthAtOriginLocation = glGetUniformLocation(mProgram, "uDepthAtOrigin");
    mViewportLocation = glGetUniformLocation(mProgram, "uViewport");
    glUseProgram(mProgram);
    glUniform1i(glGetUniformLocation(mProgram, "uTexture"), 0);
    glUniform1i(glGetUniformLocation(mProgram, "uSceneDepth"), SCENE_DEPTH_UNIT);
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

void GLShader::setDepthCheckAtOrigin(bool enabled, const GLint viewport[4]) const {
    glUniform1i(mDepthAtOriginLocation, enabled ? 1 : 0);
    if (enabled)
        glUniform4f(mViewportLocation, GLfloat(viewport[0]), GLfloat(viewport[1]),
                    GLfloat(viewport[2]), GLfloat(viewport[3]));
}

} // namespace Orv
