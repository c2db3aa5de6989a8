// orvlabel-own-gl: a program with its own GL renderer (its shaders, its terrain, its camera
// maths) that hangs 1,000 labels on its scene with OrvLabel. The labels are decluttered and hidden
// behind the host's hills by its own depth buffer. Around every label call it reads the GL state
// back and exits with 1 if anything changed.
//
//   orvlabel-own-gl                      a window; drag to orbit, Esc quits
//   orvlabel-own-gl --out FILE.png       headless (its own EGL context), the last frame to FILE
//   options: --split (two views side by side, drawn in one engine frame: a label pass per
//            viewport, each decluttered for its own camera, the text pictures shared),
//            --size WxH, --frames N (headless, 3 at first)
#include "GLStateRecord.h"
#include "HeadlessContext.h"
#include "Terrain.h"
#include "ViewMath.h"

#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

struct Options {
    int width = 960, height = 540; ///< pixels
    int frames = 3;                ///< headless only
    std::string out;               ///< headless when set
    bool split = false;
};

/// An eye orbiting the centre of the terrain: angles in radians, distance in world units.
struct Orbit {
    float yaw = 0.7f, pitch = 0.3f, distance = 170;

    Mat4 view() const {
        const float eye[3] = {distance * std::cos(pitch) * std::sin(yaw),
                              12 + distance * std::sin(pitch),
                              distance * std::cos(pitch) * std::cos(yaw)};
        const float centre[3] = {0, 12, 0};
        return lookAt(eye, centre);
    }
};

/// The labelled points: 1,000 places on the ground with made-up names.
void placeLabels(Orv::LabelSet& set) {
    const char* const syllables[] = {"ka", "lo", "mi",  "ren", "tu", "sa", "vel", "do",
                                     "ra", "ni", "bor", "en",  "ta", "li", "gan", "or"};
    unsigned int seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < 1000; ++i) {
        const float x = float(next() % 19000) / 100 - 95, z = float(next() % 19000) / 100 - 95;
        std::string name;
        for (unsigned k = 0, n = 2 + next() % 2; k < n; ++k)
            name += syllables[next() % 16];
        name[0] = char(name[0] - 'a' + 'A');
        Orv::LabelObject* object = set.createLabelObject("place" + std::to_string(i));
        object->setPosition(x, Terrain::height(x, z) + 0.8f, z);
        // Higher places in yellow, lower ones in white (red in the lowest byte).
        const unsigned long colour = Terrain::height(x, z) > 18 ? 0x40E0FF : 0xFFFFFF;
        object->createLabelUnitByString("name", name, "DejaVu Sans", 12, colour);
        object->setPriority(Terrain::height(x, z) > 24 ? 1 : 0);
    }
}

/// One view: a camera of the labels, its viewport of the host target and the host's matrices.
struct View {
    Orv::Camera* camera = nullptr;
    Orv::Viewport* viewport = nullptr;
    Mat4 view{}, projection{};
};

class OwnGLProgram {
public:
    OwnGLProgram(const Options& options, int width, int height) : mOptions(options) {
        mTerrain = std::make_unique<Terrain>();
        mRoot = std::make_unique<Orv::Root>("gl");
        // Made first: the library then draws in this program's context.
        mTarget = mRoot->createHostTarget("host", unsigned(width), unsigned(height));
        Orv::SceneManager* scene = mRoot->createSceneManager("scene");
        const int count = options.split ? 2 : 1;
        for (int i = 0; i < count; ++i) {
            mViews[i].camera = scene->createCamera("view" + std::to_string(i));
            mViews[i].viewport = mTarget->addViewport(mViews[i].camera, i, Orv::Real(i) * 0.5f, 0,
                                                      options.split ? 0.5f : 1, 1);
        }
        mViewCount = count;

        Orv::LabelManager& labels = Orv::LabelManager::getSingleton();
        labels.setSizeMode(Orv::LSM_SCREEN_PIXELS);
        labels.setCellMode(Orv::LCM_PACKED);
        labels.setMaxRenderNum(1000);
        labels.setDeclutter(true);
        labels.setPassPerViewport(options.split);
        Orv::LabelSet* set = labels.createLabelSet("places");
        scene->getRootSceneNode()->attachObject(set);
        set->setDepthCheck(true);
        placeLabels(*set);
    }
    ~OwnGLProgram() {
        delete Orv::LabelManager::getSingletonPtr();
        mRoot.reset();
    }

    /// Draws one frame into `framebuffer` of width x height pixels: the host's terrain in every
    /// view, then the labels of each view. False, with the differences printed, when a label
    /// call left the GL state otherwise than it found it.
    bool frame(GLuint framebuffer, int width, int height, const Orbit& orbit) {
        mTarget->setFramebuffer(framebuffer, unsigned(width), unsigned(height));
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, width, height);
        glClearColor(0.55f, 0.7f, 0.85f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < mViewCount; ++i) {
            View& view = mViews[i];
            const Orv::Viewport& rect = *view.viewport;
            const float aspect = float(rect.getActualWidth()) / float(rect.getActualHeight());
            if (i == 0) {
                view.view = orbit.view();
                view.projection = perspective(0.9f, aspect, 1, 1000);
            } else {
                // The second view: from the other side, high up, orthographic.
                Orbit opposite{orbit.yaw + 3.1416f, 1.0f, 300};
                view.view = opposite.view();
                view.projection = orthographic(150, aspect, 1, 1000);
            }
            glViewport(rect.getActualLeft(), height - rect.getActualTop() - rect.getActualHeight(),
                       rect.getActualWidth(), rect.getActualHeight());
            mTerrain->draw(multiply(view.projection, view.view));
        }
        for (int i = 0; i < mViewCount; ++i)
            mViews[i].camera->setCustomMatrices(mViews[i].view.data(), mViews[i].projection.data());
        // Split: one engine frame over both viewports, a label pass each. Else one view's.
        const bool same =
            mViewCount == 2 ? labelCall([this] { mRoot->renderOneFrame(); }) : labelCall([this] {
                Orv::LabelManager::getSingleton().renderView(mViews[0].camera, mViews[0].viewport);
            });
        if (!same)
            return false;
        ++mFrames;
        return true;
    }

    unsigned long getFrames() const { return mFrames; }
    unsigned long getDraws() const { return mDraws; }

private:
    /// Runs `call`, the label drawing, and counts its draws; false, with the differences
    /// printed, when it left the GL state otherwise than it found it.
    template <typename Call> bool labelCall(Call call) {
        const GLStateRecord before = GLStateRecord::read();
        call();
        const std::vector<std::string> changed = GLStateRecord::read().differences(before);
        for (const std::string& change : changed)
            std::fprintf(stderr, "orvlabel-own-gl: GL state changed by the labels: %s\n",
                         change.c_str());
        mDraws += mRoot->getRenderSystem()->getFrameStats().drawsSubmitted;
        return changed.empty();
    }

    Options mOptions;
    std::unique_ptr<Terrain> mTerrain; ///< the host's own GL objects
    std::unique_ptr<Orv::Root> mRoot;
    Orv::HostTarget* mTarget = nullptr; ///< owned by mRoot
    View mViews[2];
    int mViewCount = 1;
    unsigned long mFrames = 0;
    unsigned long mDraws = 0; ///< label quads submitted, all frames and views
};

int runHeadless(const Options& options) {
    HeadlessContext context(options.width, options.height);
    std::vector<std::uint8_t> rgba;
    {
        OwnGLProgram program(options, options.width, options.height);
        Orbit orbit;
        for (int i = 0; i < options.frames; ++i) {
            orbit.yaw += 0.02f;
            if (!program.frame(context.getFramebuffer(), options.width, options.height, orbit))
                return 1;
        }
        rgba = context.readPixels();
        std::printf("%lu frames, %lu label draws, GL state as found after every label call\n",
                    program.getFrames(), program.getDraws());
    }
    Orv::Image image;
    image.loadDynamicImage(rgba.data(), unsigned(options.width), unsigned(options.height),
                           Orv::PF_BYTE_RGBA);
    image.save(options.out);
    std::printf("wrote %s\n", options.out.c_str());
    return 0;
}

/// Mouse dragging turns the orbit.
struct WindowInput {
    Orbit orbit;
    bool dragging = false;
    double lastX = 0, lastY = 0;
};

int runWindowed(const Options& options) {
    if (!glfwInit()) {
        std::fprintf(stderr, "orvlabel-own-gl: no display (use --out FILE.png)\n");
        return 2;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    GLFWwindow* window =
        glfwCreateWindow(options.width, options.height, "orvlabel-own-gl", nullptr, nullptr);
    if (!window) {
        std::fprintf(stderr, "orvlabel-own-gl: no window with OpenGL 3.3 core\n");
        glfwTerminate();
        return 2;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    WindowInput input;
    glfwSetWindowUserPointer(window, &input);
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
        auto* in = static_cast<WindowInput*>(glfwGetWindowUserPointer(w));
        if (button == GLFW_MOUSE_BUTTON_LEFT)
            in->dragging = action == GLFW_PRESS;
        glfwGetCursorPos(w, &in->lastX, &in->lastY);
    });
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
        auto* in = static_cast<WindowInput*>(glfwGetWindowUserPointer(w));
        if (in->dragging) {
            in->orbit.yaw -= float(x - in->lastX) * 0.005f;
            in->orbit.pitch =
                std::fmin(1.45f, std::fmax(0.05f, in->orbit.pitch + float(y - in->lastY) * 0.005f));
        }
        in->lastX = x;
        in->lastY = y;
    });
    int status = 0;
    {
        int width = 0, height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        OwnGLProgram program(options, width, height);
        while (!glfwWindowShouldClose(window) && !glfwGetKey(window, GLFW_KEY_ESCAPE)) {
            glfwGetFramebufferSize(window, &width, &height);
            if (width > 0 && height > 0 && !program.frame(0, width, height, input.orbit)) {
                status = 1;
                break;
            }
            glfwSwapBuffers(window);
            glfwPollEvents();
        }
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return status;
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) {
            options.out = argv[++i];
        } else if (arg == "--size" && hasValue &&
                   std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) == 2 &&
                   options.width > 0 && options.height > 0 && options.width <= 8192 &&
                   options.height <= 8192) {
        } else if (arg == "--frames" && hasValue &&
                   std::sscanf(argv[++i], "%d", &options.frames) == 1 && options.frames > 0) {
        } else if (arg == "--split") {
            options.split = true;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: orvlabel-own-gl [--out FILE.png] [--split] [--size WxH] "
                             "[--frames N]\n"
                             "  --split  two views side by side in one engine frame, a label "
                             "pass per viewport\n");
        return 2;
    }
    try {
        return options.out.empty() ? runWindowed(options) : runHeadless(options);
    } catch (const Orv::Exception& e) {
        std::fprintf(stderr, "orvlabel-own-gl: %s\n", e.getDescription().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvlabel-own-gl: %s\n", e.what());
    }
    return 1;
}
