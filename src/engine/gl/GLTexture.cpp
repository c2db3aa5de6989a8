// GLTexture: an engine texture's GL texture, created on first use and updated from the dirty box
// of its pixel buffer.
#include "GLTexture.h"

#include "GLContext.h"

#include "Orv/Exception.h"
#include "Orv/PixelFormat.h"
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
    case PF_RG8:
        return {GL_RG8, GL_RG};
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

GLenum GLTexture::target(const Texture& texture) {
    return texture.getTextureType() == TEX_TYPE_2D_ARRAY ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
}

GLuint GLTexture::currentName(const Texture& texture, const GLContext* context) {
    const GLTexture* data = glTextureOf(texture);
    const bool current = data && data->mContext.lock().get() == context && !texture._isDirty();
    return current ? data->mName : 0;
}

namespace {

/// Writes `pixels` (laid out as the unpack settings say) into `box` of the bound texture of
/// `target`.
void subImage(GLenum target, const GLPixelFormat& format, const Box& box, const void* pixels) {
    if (target == GL_TEXTURE_2D_ARRAY)
        glTexSubImage3D(target, 0, GLint(box.left), GLint(box.top), GLint(box.front),
                        GLsizei(box.getWidth()), GLsizei(box.getHeight()), GLsizei(box.getDepth()),
                        format.format, GL_UNSIGNED_BYTE, pixels);
    else
        glTexSubImage2D(target, 0, GLint(box.left), GLint(box.top), GLsizei(box.getWidth()),
                        GLsizei(box.getHeight()), format.format, GL_UNSIGNED_BYTE, pixels);
}

/// Uploads `box` of the texture's pixels (rows and layers as the texture lays them out) into
/// the bound texture of `target`.
void uploadBox(const Texture& texture, GLenum target, const GLPixelFormat& format, const Box& box) {
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, GLint(box.left));
    glPixelStorei(GL_UNPACK_SKIP_ROWS, GLint(box.top));
    if (target == GL_TEXTURE_2D_ARRAY)
        glPixelStorei(GL_UNPACK_SKIP_IMAGES, GLint(box.front));
    subImage(target, format, box, texture._getPixels());
}

} // namespace

void GLTexture::write(const Texture& texture, const std::shared_ptr<GLContext>& context,
                      const Box& box, const PixelBox& src) {
    const GLPixelFormat format = glPixelFormat(texture);
    const GLenum bound = target(texture);
    glBindTexture(bound, currentName(texture, context.get()));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(src.rowPitch));
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_IMAGES, 0);
    subImage(bound, format, box, src.data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

GLuint GLTexture::update(Texture& texture, const std::shared_ptr<GLContext>& context) {
    const GLPixelFormat format = glPixelFormat(texture);
    const GLenum bound = target(texture);
    const GLsizei width = GLsizei(texture.getWidth()), height = GLsizei(texture.getHeight());
    const GLsizei depth = GLsizei(texture.getDepth());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, height);

    GLTexture* data = glTextureOf(texture);
    const bool made = !data || data->mContext.lock() != context;
    if (made) {
        auto fresh = std::unique_ptr<GLTexture>(new GLTexture(context));
        data = fresh.get();
        texture._setRenderData(std::move(fresh));
        glBindTexture(bound, data->mName);
        glTexParameteri(bound, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(bound, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(bound, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(bound, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(bound, GL_TEXTURE_MAX_LEVEL, 0);
        if (texture.getFormat() == PF_L8) {
            // Luminance: grey with full alpha.
            const GLint swizzle[] = {GL_RED, GL_RED, GL_RED, GL_ONE};
            glTexParameteriv(bound, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        } else if (texture.getFormat() == PF_A8) {
            // Alpha: white with that alpha, so that the vertex colour gives the colour.
            const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteriv(bound, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_IMAGES, 0);
        // Without a CPU copy the texture starts empty: only what is written is ever drawn, and
        // the driver need not touch the memory of layers nothing writes.
        const void* pixels = texture.keepsCpuCopy() ? texture._getPixels() : nullptr;
        if (bound == GL_TEXTURE_2D_ARRAY)
            glTexImage3D(bound, 0, format.internalFormat, width, height, depth, 0, format.format,
                         GL_UNSIGNED_BYTE, pixels);
        else
            glTexImage2D(bound, 0, format.internalFormat, width, height, 0, format.format,
                         GL_UNSIGNED_BYTE, pixels);
    } else {
        glBindTexture(bound, data->mName);
    }
    if (texture._uploadsBoxes()) {
        // A texture uploaded whole at its making needs none of its boxes.
        if (!made || !texture.keepsCpuCopy())
            for (const Box& box : texture._getDirtyBoxes())
                uploadBox(texture, bound, format, box);
    } else if (!made) {
        const Box& box = texture._getDirtyBox();
        if (box.getWidth() != 0 && box.getHeight() != 0)
            uploadBox(texture, bound, format, box);
    }
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_IMAGES, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    texture._clearDirty();
    texture._dropCpuCopy();
    return data->mName;
}

} // namespace Orv
