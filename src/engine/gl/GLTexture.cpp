// GLTexture: an engine texture's GL texture, created on first use and updated from the dirty box
// of its pixel buffer.
#include "GLTexture.h"

#include "GLContext.h"

#include "Orv/Exception.h"
#include "Orv/Texture.h"

namespace Orv {

namespace {

struct GLPixelFormat {
    GLint internalFormat;
    GLenum format;
};

GLPixelFormat glPixelFormat(const Texture& texture) {
    switch (texture.getFormat()) {
    case PF_L8:
    case PF_A8:
        return {GL_R8, GL_RED};
    case PF_BYTE_RGB:
        return {GL_RGB8, GL_RGB};
    case PF_BYTE_BGR:
        return {GL_RGB8, GL_BGR};
    case PF_BYTE_RGBA:
        return {GL_RGBA8, GL_RGBA};
    case PF_BYTE_BGRA:
        // Unsized, so that the driver may store the texels in the order they come: Mesa's
        // software rasteriser then uploads by copying, where GL_RGBA8 swaps every texel.
        return {GL_RGBA, GL_BGRA};
    default:
        ORV_EXCEPT(Exception::ERR_NOT_IMPLEMENTED,
                   "texture '" + texture.getName() + "' has pixel format " +
                       std::to_string(int(texture.getFormat())) + ", which GL cannot draw",
                   "GLTexture::update");
    }
}

GLTexture* glTextureOf(const Texture& texture) {
    return dynamic_cast<GLTexture*>(texture._getRenderData());
}

} // namespace

GLTexture::GLTexture(const std::shared_ptr<GLContext>& context) : mContext(context) {
    glGenTextures(1, &mName);
}

GLTexture::~GLTexture() {
    std::shared_ptr<GLContext> context = mContext.lock();
    if (context && context->makeCurrent())
        glDeleteTextures(1, &mName);
}

GLuint GLTexture::currentName(const Texture& texture, const GLContext* context) {
    const GLTexture* data = glTextureOf(texture);
    const bool current =
        data && data->mContext.lock().get() == context && texture._getDirtyBox().getWidth() == 0;
    return current ? data->mName : 0;
}

GLuint GLTexture::update(Texture& texture, const std::shared_ptr<GLContext>& context) {
    const GLPixelFormat format = glPixelFormat(texture);
    const GLsizei width = GLsizei(texture.getWidth()), height = GLsizei(texture.getHeight());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);

    GLTexture* data = glTextureOf(texture);
    if (!data || data->mContext.lock() != context) {
        auto made = std::unique_ptr<GLTexture>(new GLTexture(context));
        data = made.get();
        texture._setRenderData(std::move(made));
        glBindTexture(GL_TEXTURE_2D, data->mName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        if (texture.getFormat() == PF_L8) {
            // Luminance: grey with full alpha.
            const GLint swizzle[] = {GL_RED, GL_RED, GL_RED, GL_ONE};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        } else if (texture.getFormat() == PF_A8) {
            // Alpha: white with that alpha, so that the vertex colour gives the colour.
            const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, format.internalFormat, width, height, 0, format.format,
                     GL_UNSIGNED_BYTE, texture._getPixels());
    } else {
        glBindTexture(GL_TEXTURE_2D, data->mName);
        const Box& box = texture._getDirtyBox();
        if (box.getWidth() != 0 && box.getHeight() != 0) {
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, GLint(box.left));
            glPixelStorei(GL_UNPACK_SKIP_ROWS, GLint(box.top));
            glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(box.left), GLint(box.top),
                            GLsizei(box.getWidth()), GLsizei(box.getHeight()), format.format,
                            GL_UNSIGNED_BYTE, texture._getPixels());
        }
    }
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    texture._clearDirty();
    return data->mName;
}

} // namespace Orv
