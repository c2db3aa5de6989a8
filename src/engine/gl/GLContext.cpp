// GLContext: the OpenGL 3.3 core context, headless through EGL or a GLFW window's, and the GL
// version checked when it opens.
#include "GLContext.h"

#include "Orv/Exception.h"
#include "Orv/Log.h"

#include <epoxy/gl.h>

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace Orv {

namespace {

// Pads to at least four hex digits, so an EGL code of 12289 reads 0x3001.
String hexCode(EGLint code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(code));
    return text;
}

/// Whether a space-separated extension list names `name`; a null list names nothing.
bool hasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    // A hit counts only as a whole word: it starts the list or follows a space, and a space or the
    // end follows it. Looking for EGL_EXT_platform in EGL_EXT_platform_base is refused at the
    // underscore, and the search goes on one character later.
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

const EGLint kCoreContextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION_KHR,
                                      3,
                                      EGL_CONTEXT_MINOR_VERSION_KHR,
                                      3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR,
                                      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT_KHR,
                                      EGL_NONE};

// Used where a context needs a configuration or a pbuffer; the colour sizes are minimums in EGL's
// matching, not exact values.
const EGLint kPbufferConfigAttribs[] = {EGL_SURFACE_TYPE,
                                        EGL_PBUFFER_BIT,
                                        EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_ALPHA_SIZE,
                                        8,
                                        EGL_NONE};

// One pixel is enough because the surface only lets the context become current; offscreen targets
// draw into framebuffers of their own.
const EGLint kPbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};

struct DisplayCandidate {
    String name;
    EGLDisplay display;
};

// Lists the displays in the order they are tried, without initialising them. An entry may be
// EGL_NO_DISPLAY, which openEgl turns into a failure reason, and the default display is added last
// unconditionally, so the list is never empty.
std::vector<DisplayCandidate> headlessDisplays() {
    std::vector<DisplayCandidate> candidates;
    // Client extensions are asked of no display; an EGL without them returns null, which
    // hasExtension reads as nothing offered, leaving the default display.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const bool platforms = hasExtension(client, "EGL_EXT_platform_base");
    if (platforms && hasExtension(client, "EGL_MESA_platform_surfaceless"))
        candidates.push_back(
            {"the surfaceless platform", eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA,
                                                                  EGL_DEFAULT_DISPLAY, nullptr)});
    if (platforms && hasExtension(client, "EGL_EXT_device_enumeration") &&
        hasExtension(client, "EGL_EXT_platform_device")) {
        EGLDeviceEXT devices[16];
        EGLint count = 0;
        if (eglQueryDevicesEXT(16, devices, &count))
            for (EGLint i = 0; i < count; ++i)
                candidates.push_back(
                    {"EGL device " + std::to_string(i),
                     eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr)});
    }
    candidates.push_back({"the default display", eglGetDisplay(EGL_DEFAULT_DISPLAY)});
    return candidates;
}

/// GLX's current context where a library of the process offers GLX, else null: the host may
/// have made its context through GLX (GLFW on X11 does) rather than EGL.
void* currentGlxContext() {
    using GetCurrent = void* (*)();
    // Looked up by name among the libraries already loaded, so the engine needs no link to GLX;
    // the answer of the first call, found or not, is kept for the process.
    static const auto getCurrent =
        reinterpret_cast<GetCurrent>(dlsym(RTLD_DEFAULT, "glXGetCurrentContext"));
    return getCurrent ? getCurrent() : nullptr;
}

String gGlfwError; ///< the last error GLFW reported on this thread

void onGlfwError(int, const char* description) {
    // The text is copied because GLFW's string is valid only until the callback returns.
    gGlfwError = description ? description : "unknown GLFW error";
}

} // namespace

std::shared_ptr<GLContext> GLContext::createHeadless() {
    String reasons;
    for (const DisplayCandidate& candidate : headlessDisplays()) {
        // A failed candidate's context is destroyed at the end of its round, which releases
        // whatever openEgl got made before the next display is tried.
        std::shared_ptr<GLContext> context(new GLContext);
        String failure = context->openEgl(candidate.display);
        if (failure.empty())
            failure = context->versionProblem();
        if (failure.empty()) {
            Log::message(LL_INFO,
                         "GL context on " + candidate.name + ": " + context->getDescription());
            return context;
        }
        reasons += (reasons.empty() ? "" : "; ") + candidate.name + ": " + failure;
    }
    ORV_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR,
               "no headless OpenGL 3.3 core context could be made (" + reasons + ")",
               "GLContext::createHeadless");
}

String GLContext::openEgl(EGLDisplay display) {
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY)
        return "no such display";
    if (!eglInitialize(display, &major, &minor))
        return "eglInitialize failed (" + hexCode(eglGetError()) + ")";
    // Recorded only once initialised: the destructor takes a set display as its sign to release
    // EGL objects.
    mDisplay = display;
    // EGL's current API starts out as OpenGL ES, and eglCreateContext makes a context of the
    // current API, so this must come first.
    if (!eglBindAPI(EGL_OPENGL_API))
        return "desktop OpenGL is not offered";

    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    const bool surfaceless = hasExtension(extensions, "EGL_KHR_surfaceless_context");
    const bool configless = hasExtension(extensions, "EGL_KHR_no_config_context") ||
                            hasExtension(extensions, "EGL_MESA_configless_context");
    EGLConfig config = EGL_NO_CONFIG_KHR;
    // Skipping the choice needs both extensions: without the first a pbuffer needs a
    // configuration, without the second the context does.
    if (!surfaceless || !configless) {
        EGLint count = 0;
        if (!eglChooseConfig(display, kPbufferConfigAttribs, &config, 1, &count) || count < 1)
            return "no RGBA8 pbuffer configuration";
    }
    mContext = eglCreateContext(display, config, EGL_NO_CONTEXT, kCoreContextAttribs);
    if (mContext == EGL_NO_CONTEXT)
        return "no OpenGL 3.3 core context (" + hexCode(eglGetError()) + ")";
    if (!surfaceless) {
        mSurface = eglCreatePbufferSurface(display, config, kPbufferAttribs);
        if (mSurface == EGL_NO_SURFACE)
            return "no pbuffer surface (" + hexCode(eglGetError()) + ")";
    }
    // With surfaceless contexts mSurface is still EGL_NO_SURFACE here, which that extension
    // allows.
    if (!eglMakeCurrent(display, mSurface, mSurface, mContext))
        return "eglMakeCurrent failed (" + hexCode(eglGetError()) + ")";
    return String();
}

std::shared_ptr<GLContext> GLContext::createWindowed(unsigned int width, unsigned int height,
                                                     const String& title) {
    glfwSetErrorCallback(onGlfwError);
    // An error left by an earlier attempt would otherwise be given as the reason for this one.
    gGlfwError.clear();
    if (!glfwInit())
        ORV_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, "no display: " + gGlfwError,
                   "GLContext::createWindowed");
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    GLFWwindow* window = glfwCreateWindow(int(width), int(height), title.c_str(), nullptr, nullptr);
    if (!window) {
        String reason = gGlfwError;
        ORV_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR,
                   "no display: no window with an OpenGL 3.3 core context (" + reason + ")",
                   "GLContext::createWindowed");
    }
    // The context takes the window before the version check, so that a throw below destroys the
    // window through the destructor.
    std::shared_ptr<GLContext> context(new GLContext);
    context->mWindow = window;
    glfwMakeContextCurrent(window);
    const String problem = context->versionProblem();
    if (!problem.empty())
        ORV_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, "window: " + problem,
                   "GLContext::createWindowed");
    Log::message(LL_INFO, "GL window context: " + context->getDescription());
    return context;
}

std::shared_ptr<GLContext> GLContext::adoptCurrent() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version)
        ORV_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR,
                   "no OpenGL context is current on the calling thread", "GLContext::adoptCurrent");
    std::shared_ptr<GLContext> context(new GLContext);
    context->mHost = true;
    // The handle is kept only to recognise the host's context again in makeCurrent; nothing here
    // makes it current or ends it.
    context->mHostEgl = eglGetCurrentContext();
    if (context->mHostEgl == EGL_NO_CONTEXT)
        context->mHostGlx = currentGlxContext();
    // versionProblem also fills the description used in the message, so it has to run before the
    // text is built.
    if (!context->versionProblem().empty())
        ORV_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR,
                   "the current context is not desktop OpenGL 3.3 or later (" +
                       context->getDescription() + ")",
                   "GLContext::adoptCurrent");
    Log::message(LL_INFO, "GL host context: " + context->getDescription());
    return context;
}

GLContext::~GLContext() {
    // GLFW and the EGL display stay initialised for the process: the next context reuses them,
    // and ending them would unload the GL driver, stranding the driver's one-time set-up.
    if (mWindow) {
        // Destroying the window ends its context with it, and mDisplay is not set for a window.
        glfwDestroyWindow(mWindow);
        return;
    }
    // Covers a host's context, which is left untouched, and a headless one whose display failed to
    // initialise.
    if (mDisplay == EGL_NO_DISPLAY)
        return;
    // EGL puts off destroying a context or surface while it is current, so both are unbound first.
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (mSurface != EGL_NO_SURFACE)
        eglDestroySurface(mDisplay, mSurface);
    if (mContext != EGL_NO_CONTEXT)
        eglDestroyContext(mDisplay, mContext);
    eglReleaseThread();
}

bool GLContext::makeCurrent() {
    if (mHost) {
        if (mHostEgl != EGL_NO_CONTEXT)
            return eglGetCurrentContext() == mHostEgl;
        if (mHostGlx)
            return currentGlxContext() == mHostGlx;
        // With neither handle known, the test can only tell that some context is current, not that
        // it is the same one.
        return glGetString(GL_VERSION) != nullptr;
    }
    if (mWindow) {
        // Skips the switch when the context is current already, since the render system asks for
        // each draw it gathers.
        if (glfwGetCurrentContext() != mWindow)
            glfwMakeContextCurrent(mWindow);
    } else if (eglGetCurrentContext() != mContext) {
        eglMakeCurrent(mDisplay, mSurface, mSurface, mContext);
    }
    return true;
}

String GLContext::versionProblem() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    mDescription = String(renderer ? renderer : "unknown renderer") + ", OpenGL " +
                   (version ? version : "of unknown version");
    // epoxy gives the version as ten times the major plus the minor number, so 3.3 is 33 and 4.6
    // is 46.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33)
        return "the context is not OpenGL 3.3 core or later (" + mDescription + ")";
    return String();
}

} // namespace Orv
