// The host's own scene: a hilly terrain grid with its own shaders, buffers and vertex array.
#pragma once
#include "ViewMath.h"

#include <epoxy/gl.h>

/// A square of terrain 200 x 200 world units centred on the origin, hills up to about 30 high.
/// Needs a current GL 3.3 context; owns its GL objects.
class Terrain {
public:
    Terrain();
    ~Terrain();
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    /// The ground's height at (x, z), world units.
    static float height(float x, float z);
    /// Draws with depth test and back-face culling on, into the bound framebuffer and viewport.
    void draw(const Mat4& viewProjection) const;

private:
    GLuint mProgram = 0;
    GLuint mVertexArray = 0;
    GLuint mBuffers[2] = {0, 0}; ///< vertices, indices
    GLsizei mIndexCount = 0;
    GLint mViewProjectionLocation = -1;
};
