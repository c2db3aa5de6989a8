// The example's own headless GL context and the framebuffer it draws into.
#pragma once
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

/// A surfaceless EGL context with OpenGL 3.3 core, current on the calling thread, and a
/// framebuffer of RGBA8 colour and 24-bit depth. Throws std::runtime_error when none can be made.
class HeadlessContext {
public:
    HeadlessContext(int width, int height);
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    GLuint getFramebuffer() const { return mFramebuffer; }
    /// The framebuffer's pixels, bytes R, G, B, A, top row first.
    std::vector<std::uint8_t> readPixels() const;

private:
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLContext mContext = EGL_NO_CONTEXT;
    GLuint mFramebuffer = 0;
    GLuint mRenderbuffers[2] = {0, 0};
    int mWidth, mHeight;
};
