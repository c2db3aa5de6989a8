// HeadlessContext: EGL's surfaceless platform, an OpenGL 3.3 core context and an offscreen
// framebuffer.
#include "HeadlessContext.h"

#include <algorithm>
#include <stdexcept>

// Makes a GL context that has no window or surface, and a framebuffer object to stand in for one.
// The order is fixed: display, API, context, making it current, and then the GL objects, since GL
// calls need a current context. The constructor leaves the new framebuffer bound, and readPixels()
// later copies its colour into memory.
HeadlessContext::HeadlessContext(int width, int height) : mWidth(width), mHeight(height) {
    mDisplay =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (mDisplay == EGL_NO_DISPLAY || !eglInitialize(mDisplay, nullptr, nullptr))
        throw std::runtime_error("no EGL surfaceless display");
    // The bound API decides which kind of context eglCreateContext makes; EGL starts with OpenGL
    // ES, so this must come first.
    eglBindAPI(EGL_OPENGL_API);
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION_KHR,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION_KHR,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT_KHR,
                                 EGL_NONE};
    mContext = eglCreateContext(mDisplay, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    // With no surface given, the context has no default framebuffer to draw into, hence the
    // renderbuffers below.
    if (mContext == EGL_NO_CONTEXT ||
        !eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext))
        throw std::runtime_error("no OpenGL 3.3 core context on EGL");
    glGenRenderbuffers(2, mRenderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, mRenderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, mRenderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &mFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              mRenderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              mRenderbuffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("the offscreen framebuffer is incomplete");
}

// The GL objects go while the context is still current. It is then released before being
// destroyed, because EGL puts off destroying a context that is current.
HeadlessContext::~HeadlessContext() {
    glDeleteFramebuffers(1, &mFramebuffer);
    glDeleteRenderbuffers(2, mRenderbuffers);
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(mDisplay, mContext);
}

std::vector<std::uint8_t> HeadlessContext::readPixels() const {
    std::vector<std::uint8_t> rgba(std::size_t(mWidth) * std::size_t(mHeight) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mFramebuffer);
    // Rows are packed without padding, to match the buffer's width * 4 bytes a row. Afterwards the
    // alignment is set to 4, GL's initial value, whatever it was before.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL's first row is the bottom one.
    const std::size_t row = std::size_t(mWidth) * 4;
    // Swaps rows from the outside in, without a second buffer. With 5 rows it swaps 0 with 4 and 1
    // with 3, and the middle row stays.
    for (int top = 0, bottom = mHeight - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba.begin() + std::ptrdiff_t(std::size_t(top) * row),
                         rgba.begin() + std::ptrdiff_t(std::size_t(top + 1) * row),
                         rgba.begin() + std::ptrdiff_t(std::size_t(bottom) * row));
    return rgba;
}
