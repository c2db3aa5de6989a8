// A host's own GL context for tests of drawing in it: a surfaceless EGL context made current on
// the calling thread, and a framebuffer with RGBA8 colour and 24-bit depth of its own.
#pragma once
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <string>

namespace Orv {

class HostGLContext {
public:
    /// Desktop OpenGL 3.3 core, or OpenGL ES 3 with `es`. `ok()` says whether it was made.
    explicit HostGLContext(bool es = false) {
        mDisplay =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (mDisplay == EGL_NO_DISPLAY || !eglInitialize(mDisplay, nullptr, nullptr))
            return;
        eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
        const EGLint desktop[] = {EGL_CONTEXT_MAJOR_VERSION_KHR,
                                  3,
                                  EGL_CONTEXT_MINOR_VERSION_KHR,
                                  3,
                                  EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR,
                                  EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT_KHR,
                                  EGL_NONE};
        const EGLint embedded[] = {EGL_CONTEXT_MAJOR_VERSION_KHR, 3, EGL_NONE};
        mContext =
            eglCreateContext(mDisplay, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, es ? embedded : desktop);
        if (mContext == EGL_NO_CONTEXT)
            return;
        mCurrent = eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext);
    }
    ~HostGLContext() {
        if (mFramebuffer && mCurrent) {
            glDeleteFramebuffers(1, &mFramebuffer);
            glDeleteRenderbuffers(2, mRenderbuffers);
        }
        if (mContext != EGL_NO_CONTEXT) {
            eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(mDisplay, mContext);
        }
    }
    HostGLContext(const HostGLContext&) = delete;
    HostGLContext& operator=(const HostGLContext&) = delete;

    bool ok() const { return mCurrent; }

    /// A framebuffer of width x height pixels, bound, cleared to `grey` and depth 1; its name.
    GLuint makeFramebuffer(int width, int height, float grey = 0) {
        glGenRenderbuffers(2, mRenderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, mRenderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, mRenderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &mFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  mRenderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  mRenderbuffers[1]);
        glViewport(0, 0, width, height);
        glClearColor(grey, grey, grey, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return mFramebuffer;
    }

private:
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLContext mContext = EGL_NO_CONTEXT;
    bool mCurrent = false;
    GLuint mFramebuffer = 0;
    GLuint mRenderbuffers[2] = {0, 0};
};

} // namespace Orv
