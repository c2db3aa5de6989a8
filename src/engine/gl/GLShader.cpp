// GLShader: the programs the gl system draws with (2D textures, arrays, coverage, units chosen by
// vertex; each with and without the depth check at the origin), their sources and uniforms.
#include "GLShader.h"

#include "Orv/ColourValue.h"
#include "Orv/Exception.h"
#include "Orv/Pass.h"

#include <iterator>
#include <string>

namespace Orv {

namespace {

// One source a stage for both programs: the depth check at the origin is compiled in with
// DEPTH_CHECK_AT_ORIGIN defined. With it, the vertex stage finds the origin's pixel, the fragment
// stage reads the scene's depth there, the same pixel for every fragment of a draw, so that a
// draw is hidden or kept whole.
const char* const kVersion = "#version 330 core\n";
const char* const kDepthCheckAtOrigin = "#define DEPTH_CHECK_AT_ORIGIN\n";
// With LAYERS the texture is an array on kLayersUnit, always bound; with COVERAGE its texels are
// the fill's and the rim's coverage (GLDrawState::coverage). Each program samples only what it
// draws.
const char* const kLayers = "#define LAYERS\n";
const char* const kCoverage = "#define COVERAGE\n";
// With VERTEX_UNITS the arrays of units kLayersUnit onwards are all bound and each vertex names
// the one it samples, in its fourth texture coordinate. SHADE_UNITS samples only the units the
// program's draws use, each as colour or coverage as its texture holds: a software rasteriser
// runs every branch a fragment might take, so a unit left out is a texture fetch saved per
// fragment.
const char* const kVertexUnits = "#define VERTEX_UNITS\n";

/// The SHADE_UNITS line for the units of `units` (a bit each), those of `coverage` holding
/// coverage: fragColour from the texel of the vertex's unit.
String shadeUnits(uint8 units, uint8 coverage) {
    String code = "#define SHADE_UNITS";
    int left = 0;
    for (int unit = 0; unit < int(Pass::kMaxVertexUnits); ++unit)
        left += (units >> unit) & 1;
    for (int unit = 0; unit < int(Pass::kMaxVertexUnits); ++unit) {
        if (!((units >> unit) & 1))
            continue;
        const String texel = "texture(uUnit" + std::to_string(unit) + ", vTexCoord)";
        const String shade = (coverage >> unit) & 1
                                 ? " fragColour = coverageColour(" + texel + ");"
                                 : " fragColour = vColour * uDiffuse * " + texel + ";";
        code +=
            --left > 0 ? " if (vUnit == " + std::to_string(unit) + ")" + shade + " else" : shade;
    }
    return code + "\n";
}

const char* const kVertexSource = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec4 aTexCoord;
layout(location = 4) in vec4 aRimColour;
uniform mat4 uViewProj;
out vec4 vColour;
out vec4 vRimColour;
out vec3 vTexCoord;
#ifdef VERTEX_UNITS
flat out int vUnit;
#endif
#ifdef DEPTH_CHECK_AT_ORIGIN
layout(location = 3) in vec3 aOrigin;
uniform vec4 uViewport;
// The origin's pixel of the target and window depth, and what the fragments do with it:
// 0 hide (behind the camera), 1 test, 2 keep (outside the viewport).
flat out vec4 vOrigin;
#endif

void main() {
    gl_Position = uViewProj * vec4(aPosition, 1.0);
    vColour = aColour;
    vRimColour = aRimColour;
    vTexCoord = aTexCoord.xyz;
#ifdef VERTEX_UNITS
    vUnit = int(aTexCoord.w + 0.5);
#endif
#ifdef DEPTH_CHECK_AT_ORIGIN
    vOrigin = vec4(0.0, 0.0, 0.0, 2.0);
    vec4 clip = uViewProj * vec4(aOrigin, 1.0);
    if (clip.w <= 0.0) {
        vOrigin.w = 0.0;
    } else {
        vec3 ndc = clip.xyz / clip.w;
        if (all(lessThanEqual(abs(ndc.xy), vec2(1.0))))
            vOrigin = vec4(uViewport.xy + (ndc.xy * 0.5 + 0.5) * uViewport.zw,
                           ndc.z * 0.5 + 0.5, 1.0);
    }
#endif
}
)";

const char* const kFragmentSource = R"(
in vec4 vColour;
in vec4 vRimColour;
in vec3 vTexCoord;
uniform vec4 uDiffuse;
#if defined(VERTEX_UNITS)
uniform sampler2DArray uUnit0, uUnit1, uUnit2, uUnit3; // the third coordinate the layer
flat in int vUnit;
#elif defined(LAYERS)
uniform sampler2DArray uLayers; // the third coordinate the layer
#else
uniform bool uTextured;
uniform sampler2D uTexture;
#endif
out vec4 fragColour;
#ifdef DEPTH_CHECK_AT_ORIGIN
flat in vec4 vOrigin;
uniform sampler2D uSceneDepth;
uniform vec4 uViewport;

// Whether the origin lies behind the depth of what was drawn before: its window depth is more
// than a few steps of a 24-bit buffer beyond the depth stored at each of the four pixel centres
// around it. Depth is stored at pixel centres and the origin lies between them: on a surface
// seen edge-on half a pixel changes the depth a lot, so the farthest of the four counts.
bool originHidden() {
    if (vOrigin.w < 0.5)
        return true;
    if (vOrigin.w > 1.5)
        return false;
    const float steps = 1.0 / 1048576.0;
    ivec2 first = ivec2(uViewport.xy), last = first + ivec2(uViewport.zw) - 1;
    ivec2 corner = ivec2(floor(vOrigin.xy - 0.5));
    for (int dy = 0; dy <= 1; ++dy)
        for (int dx = 0; dx <= 1; ++dx) {
            ivec2 pixel = clamp(corner + ivec2(dx, dy), first, last);
            if (vOrigin.z <= texelFetch(uSceneDepth, pixel, 0).r + steps)
                return false;
        }
    return true;
}
#endif

// The fill over the rim, each at its colour's alpha; the rim shows where the fill does not cover
// it. Straight alpha out, as colour textures give it.
vec4 coverageColour(vec4 texel) {
    float fill = texel.r * vColour.a;
    float rim = texel.g * vRimColour.a * (1.0 - texel.r);
    float alpha = fill + rim;
    vec3 colour = alpha > 0.0 ? (vColour.rgb * fill + vRimColour.rgb * rim) / alpha : vec3(0.0);
    return uDiffuse * vec4(colour, alpha);
}

void main() {
#ifdef DEPTH_CHECK_AT_ORIGIN
    if (originHidden())
        discard;
#endif
#if defined(VERTEX_UNITS)
    SHADE_UNITS
#else
#ifdef LAYERS
    vec4 texel = texture(uLayers, vTexCoord);
#else
    vec4 texel = uTextured ? texture(uTexture, vTexCoord.xy) : vec4(1.0);
#endif
#ifndef COVERAGE
    fragColour = vColour * uDiffuse * texel;
#else
    fragColour = coverageColour(texel);
#endif
#endif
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

GLuint compile(GLenum type, const char* source, bool depthCheckAtOrigin, bool layers, bool coverage,
               uint8 vertexUnits, uint8 coverageUnits) {
    GLuint shader = glCreateShader(type);
    const String sampling = vertexUnits ? shadeUnits(vertexUnits, coverageUnits) : String();
    const char* const parts[] = {kVersion,
                                 depthCheckAtOrigin ? kDepthCheckAtOrigin : "",
                                 layers ? kLayers : "",
                                 coverage ? kCoverage : "",
                                 vertexUnits ? kVertexUnits : "",
                                 sampling.c_str(),
                                 source};
    glShaderSource(shader, GLsizei(std::size(parts)), parts, nullptr);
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

GLShader::GLShader(bool depthCheckAtOrigin, bool layers, bool coverage, uint8 vertexUnits,
                   uint8 coverageUnits) {
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertexSource, depthCheckAtOrigin, layers, coverage,
                            vertexUnits, coverageUnits);
    GLuint fragment = 0;
    try {
        fragment = compile(GL_FRAGMENT_SHADER, kFragmentSource, depthCheckAtOrigin, layers,
                           coverage, vertexUnits, coverageUnits);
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
    mViewportLocation = glGetUniformLocation(mProgram, "uViewport");
    glUseProgram(mProgram);
    glUniform1i(glGetUniformLocation(mProgram, "uTexture"), 0);
    glUniform1i(glGetUniformLocation(mProgram, "uLayers"), kLayersUnit);
    for (int unit = 0; unit < int(Pass::kMaxVertexUnits); ++unit)
        glUniform1i(glGetUniformLocation(mProgram, ("uUnit" + std::to_string(unit)).c_str()),
                    kLayersUnit + unit);
    if (depthCheckAtOrigin)
        glUniform1i(glGetUniformLocation(mProgram, "uSceneDepth"), kSceneDepthUnit);
}

GLShader::~GLShader() {
    if (mProgram)
        glDeleteProgram(mProgram);
}

void GLShader::use() const {
    glUseProgram(mProgram);
}

void GLShader::setViewProjection(const Matrix4& viewProj) {
    if (mHasViewProj && viewProj == mViewProj)
        return;
    mViewProj = viewProj;
    mHasViewProj = true;
    // Matrix4 is row-major with column vectors: GL transposes it on the way in.
    glUniformMatrix4fv(mViewProjLocation, 1, GL_TRUE, &viewProj.m[0][0]);
}

void GLShader::setDiffuse(const ColourValue& diffuse) const {
    glUniform4f(mDiffuseLocation, diffuse.r, diffuse.g, diffuse.b, diffuse.a);
}

void GLShader::setTextured(bool textured) const {
    if (mTexturedLocation >= 0)
        glUniform1i(mTexturedLocation, textured ? 1 : 0);
}

void GLShader::setViewport(const GLint viewport[4]) const {
    glUniform4f(mViewportLocation, GLfloat(viewport[0]), GLfloat(viewport[1]), GLfloat(viewport[2]),
                GLfloat(viewport[3]));
}

} // namespace Orv
