// GLFrameBuffer: the colour and depth framebuffer an offscreen render target is drawn into,
// bound for drawing and deleted with its target.
#include "GLFrameBuffer.h"

#include "GLContext.h"

#include "Orv/Exception.h"

#include <cstdio>

namespace Orv {

GLFrameBuffer::~GLFrameBuffer() {
    release();
}

void GLFrameBuffer::bind(const std::shared_ptr<GLContext>& context, unsigned int width,
                         unsigned int height) {
    // Reuse needs the same living context as well as the same size: once the old context is gone,
    // lock gives null, which differs from the given context, and the objects are made anew.
    if (mFramebuffer && mContext.lock() == context && mWidth == width && mHeight == height) {
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        return;
    }
    // Runs before mContext is replaced, because it deletes the old objects in the context that
    // made them.
    release();
    mContext = context;
    mWidth = width;
    mHeight = height;
    glGenRenderbuffers(1, &mColour);
    glBindRenderbuffer(GL_RENDERBUFFER, mColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(width), GLsizei(height));
    glGenRenderbuffers(1, &mDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, mDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, GLsizei(width), GLsizei(height));
    glGenFramebuffers(1, &mFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepth);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", unsigned(status));
        // Frees the incomplete objects and zeroes the names, so a later bind starts over instead
        // of taking the early return; the status was formatted before this.
        release();
        ORV_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR,
                   "framebuffer of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels is incomplete (" + code + ")",
                   "GLFrameBuffer::bind");
    }
    // New storage holds anything: a target not yet drawn reads back opaque black.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLFrameBuffer::release() {
    std::shared_ptr<GLContext> context = mContext.lock();
    // Deletes only with the owning context current, since the same names could stand for other
    // objects in another context. If the context is gone or cannot be made current, the names are
    // just forgotten.
    if (context && mFramebuffer && context->makeCurrent()) {
        glDeleteFramebuffers(1, &mFramebuffer);
        glDeleteRenderbuffers(1, &mColour);
        glDeleteRenderbuffers(1, &mDepth);
    }
    mFramebuffer = mColour = mDepth = 0;
}

} // namespace Orv
