// The GL render system's context; shared by the system, its window and the GL objects made in it.
#pragma once
#include "Orv/Prerequisites.h"

#include <epoxy/egl.h>

struct GLFWwindow;

namespace Orv {

/// An OpenGL 3.3 core context: headless on EGL, or the context of a GLFW window. Held by the
/// render system and its window; GL objects made in it hold it weakly and are deleted with it.
class GLContext {
public:
    /// A surfaceless EGL context (Mesa's surfaceless platform, else an EGL device, else the
    /// default display); throws Exception listing why each way failed.
    static std::shared_ptr<GLContext> createHeadless();
    /// A window of width x height screen units with its own context; throws Exception
    /// ("no display: ...") when no display can be opened.
    static std::shared_ptr<GLContext> createWindowed(unsigned int width, unsigned int height,
                                                     const String& title);

    /// The host's context, current on the calling thread: OpenGL 3.3 or later, core or
    /// compatibility. Throws Exception when none is current or it is older, naming what it found.
    /// Ending the context is the host's business.
    static std::shared_ptr<GLContext> adoptCurrent();

    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    /// Makes the context current on the calling thread when it is not already; a host's context
    /// is left to the host. Whether it is current afterwards.
    bool makeCurrent();
    /// Whether the context was the host's (adoptCurrent).
    bool isHostContext() const { return mHost; }
    /// Null for a headless context; owned by the context.
    GLFWwindow* getWindow() const { return mWindow; }
    /// The GL renderer and version strings, for the log.
    const String& getDescription() const { return mDescription; }

private:
    GLContext() = default;
    /// Initialises the display and makes a context current on it; the reason on failure, else
    /// empty. What was made is released by the destructor either way.
    String openEgl(EGLDisplay display);
    /// Why the current context will not do, or empty; also fills the description.
    String versionProblem();

    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLContext mContext = EGL_NO_CONTEXT;
    EGLSurface mSurface = EGL_NO_SURFACE; ///< a 1 x 1 pbuffer where surfaceless is not offered
    GLFWwindow* mWindow = nullptr;
    String mDescription;
    bool mHost = false;
    /// What the host's context was made with: its EGL handle or, for EGL_NO_CONTEXT, its GLX one.
    EGLContext mHostEgl = EGL_NO_CONTEXT;
    void* mHostGlx = nullptr;
};

} // namespace Orv
