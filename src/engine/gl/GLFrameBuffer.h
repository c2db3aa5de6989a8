// A render target's GL framebuffer, kept as the target's render data.
#pragma once
#include "Orv/RenderSystem.h"

#include <epoxy/gl.h>

namespace Orv {

class GLContext;

/// What a render target is drawn into: a framebuffer with RGBA8 colour and 24-bit depth, kept as
/// the target's render data. The GL objects are made (and cleared to opaque black, the scissor
/// test left off) at the first bind and remade when the target's size changes; deleting this
/// deletes them while their context lives.
class GLFrameBuffer : public RenderSystemData {
public:
    GLFrameBuffer() = default;
    ~GLFrameBuffer() override;
    GLFrameBuffer(const GLFrameBuffer&) = delete;
    GLFrameBuffer& operator=(const GLFrameBuffer&) = delete;

    /// Binds the framebuffer for drawing and reading, made in `context` (current) at width x
    /// height pixels. An incomplete framebuffer throws Exception.
    void bind(const std::shared_ptr<GLContext>& context, unsigned int width, unsigned int height);
    GLuint getName() const { return mFramebuffer; }

private:
    void release();

    std::weak_ptr<GLContext> mContext;
    GLuint mFramebuffer = 0;
    GLuint mColour = 0; ///< renderbuffer
    GLuint mDepth = 0;  ///< renderbuffer
    unsigned int mWidth = 0;
    unsigned int mHeight = 0;
};

} // namespace Orv
