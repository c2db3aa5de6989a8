// Terrain: a grid of 160 x 160 cells over a height function, shaded by height and slope.
#include "Terrain.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Samples height() once, in the constructor, into a fixed mesh on the GPU, which draw() then
// renders with a single indexed call. The vertex array remembers the attribute layout and the
// index buffer, so drawing has only to bind it. Since height() is a plain function of x and z,
// other code can place things on the same ground without reading the mesh.
constexpr int kCells = 160;
constexpr float kExtent = 200; ///< world units along each side

// The two attribute locations must match the indices the constructor enables. GLSL wants #version
// before anything but blanks and comments, so the text starts right at the parenthesis.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProjection;
out vec3 vNormal;
out float vHeight;
void main() {
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
    vNormal = aNormal;
    vHeight = aPosition.y;
}
)";

// Height 14 gives an even mix of the two colours, and heights below 0 or above 28 are clamped.
// Light runs from 0.35 on slopes facing away to 1 on those facing the light.
const char* const kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in float vHeight;
out vec4 colour;
void main() {
    vec3 low = vec3(0.22, 0.42, 0.18), high = vec3(0.55, 0.47, 0.38);
    vec3 base = mix(low, high, clamp(vHeight / 28.0, 0.0, 1.0));
    float light = 0.35 + 0.65 * max(dot(normalize(vNormal), normalize(vec3(0.4, 0.8, 0.3))), 0.0);
    colour = vec4(base * light, 1.0);
}
)";

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("terrain shader: ") + log);
    }
    return shader;
}

} // namespace

// The waves add at most 9 + 6 + 3 = 18 either way, so heights lie between -6 and 30.
float Terrain::height(float x, float z) {
    return 12 + 9 * std::sin(x * 0.045f) * std::cos(z * 0.038f) +
           6 * std::sin(x * 0.11f + 1.3f) * std::sin(z * 0.09f + 0.4f) +
           3 * std::cos((x + z) * 0.21f);
}

Terrain::Terrain() {
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    mProgram = glCreateProgram();
    glAttachShader(mProgram, vertex);
    glAttachShader(mProgram, fragment);
    glLinkProgram(mProgram);
    // The program keeps attached shaders alive, so these are freed together with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    mViewProjectionLocation = glGetUniformLocation(mProgram, "uViewProjection");

    // Position and normal per grid point; the normal from the height's central differences.
    std::vector<float> vertices;
    const float step = kExtent / kCells, half = kExtent / 2;
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            const float x = -half + float(i) * step, z = -half + float(j) * step;
            // The samples lie one unit apart, so the difference is already the slope. The normal
            // (-dx, 1, -dz) is not of unit length; the fragment shader normalises it.
            const float dx = height(x + 0.5f, z) - height(x - 0.5f, z);
            const float dz = height(x, z + 0.5f) - height(x, z - 0.5f);
            vertices.insert(vertices.end(), {x, height(x, z), z, -dx, 1, -dz});
        }
    std::vector<GLuint> indices;
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            // A row has 161 points, one more than its cells. The first cell has a = 0, b = 1, c =
            // 161 and d = 162.
            const GLuint a = GLuint(j * (kCells + 1) + i), b = a + 1, c = a + kCells + 1, d = c + 1;
            // Counter-clockwise seen from above.
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    mIndexCount = GLsizei(indices.size());

    glGenVertexArrays(1, &mVertexArray);
    glBindVertexArray(mVertexArray);
    glGenBuffers(2, mBuffers);
    glBindBuffer(GL_ARRAY_BUFFER, mBuffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    // This binding is stored in the bound vertex array, so that has to be bound first.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mBuffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    // Six floats make a 24-byte stride, with the normal 12 bytes in.
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
}

Terrain::~Terrain() {
    glDeleteBuffers(2, mBuffers);
    glDeleteVertexArrays(1, &mVertexArray);
    glDeleteProgram(mProgram);
}

void Terrain::draw(const Mat4& viewProjection) const {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glUseProgram(mProgram);
    // Sets the uniform of the program in use, so it must follow glUseProgram. GL_FALSE means no
    // transposing, as Mat4 is already column-major.
    glUniformMatrix4fv(mViewProjectionLocation, 1, GL_FALSE, viewProjection.data());
    glBindVertexArray(mVertexArray);
    glDrawElements(GL_TRIANGLES, mIndexCount, GL_UNSIGNED_INT, nullptr);
}
