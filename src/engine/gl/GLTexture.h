// A texture's GL object, kept as the texture's render data.
#pragma once
#include "Orv/RenderSystem.h"

#include <epoxy/gl.h>

namespace Orv {

class GLContext;
class Texture;

/// The GL texture of an engine Texture, kept as the texture's render data. Deleting it deletes
/// the GL texture while its context lives (a dead context took the texture with it).
class GLTexture : public RenderSystemData {
public:
    ~GLTexture() override;

    GLuint getName() const { return mName; }

    /// The GL name of `texture` when it exists in `context` and holds the current pixels, else 0.
    static GLuint currentName(const Texture& texture, const GLContext* context);
    /// The GL name of `texture` in `context` (current), made and filled on first use; afterwards
    /// only the dirty box (or boxes) is uploaded; a texture without a CPU copy then lets its
    /// memory go. Leaves the texture bound to its target. Throws Exception for pixel formats GL
    /// cannot take.
    static GLuint update(Texture& texture, const std::shared_ptr<GLContext>& context);
    /// Writes `src` (rows src.rowPitch pixels apart, the texture's format) into `box` of the GL
    /// texture of `texture` in `context` (current), which update made. Leaves the texture bound.
    static void write(const Texture& texture, const std::shared_ptr<GLContext>& context,
                      const Box& box, const PixelBox& src);
    /// GL_TEXTURE_2D_ARRAY for array textures, else GL_TEXTURE_2D.
    static GLenum target(const Texture& texture);

private:
    explicit GLTexture(const std::shared_ptr<GLContext>& context);

    std::weak_ptr<GLContext> mContext;
    GLuint mName = 0;
};

} // namespace Orv
