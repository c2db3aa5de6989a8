// Every label in view drawn, in large numbers, on the gl system (1280 x 720, headless): distinct
// names of 10 to 20 characters at 20 px, packed cells or the glyph atlas (BM_Labels/1 and
// BM_Labels/2, the cell mode's value), screen-pixel sizing, the cap at the label
// count, the camera orbiting the crowd. Beside it, the limit: a plain GL loop (its own shader
// and buffer, through libepoxy, in the engine's context) drawing the same quads in one draw call
// from one small texture with the same blend. Peak resident memory is per process, so one
// process measures one count: `--labels=N` (10,000 when not given); scripts/labels-at-scale.sh
// runs every count and prints the table. `--page-array` and `--coverage` turn on the packed
// pages as layers of one array and text pictures as coverage, `--one-binding` one material for
// every quad, and `--markers` hangs a 16 x 16 marker picture beside every name. Rows print the
// heap allocations of the timed frames (allocs/frame). `--memory-points` prints the process's
// resident memory to stderr at the steps of BM_Labels (VmRSS, its peak VmHWM and its anonymous,
// file-backed and shared parts, from /proc/self/status).
#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include "AllocationCount.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Orv;

constexpr unsigned WIDTH = 1280, HEIGHT = 720;         // pixels
constexpr std::size_t SET_SIZE = 1000;                 // objects a set
constexpr float CROWD_RADIUS = 80;                     // world units around the origin
constexpr float ORBIT_RADIUS = 300, ORBIT_HEIGHT = 60; // world units
constexpr float ORBIT_STEP = 0.01f;                    // radians a frame

std::size_t gLabels = 10000; // from --labels=N
bool gPageArray = false;     // from --page-array: the pages as layers of one array
bool gCoverage = false;      // from --coverage: text pictures as coverage
bool gOneBinding = false;    // from --one-binding: one material for every quad
bool gMarkers = false;       // from --markers: a marker picture beside every name
bool gMemoryPoints = false;  // from --memory-points: resident memory at each step, to stderr

/// The marker picture, made in the texture manager on first use: a ring of 16 x 16 pixels.
const String& markerPicture() {
    static const String name = "bench/marker";
    if (!TextureManager::getSingleton().getByName(name)) {
        std::vector<uint8> pixels;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const float r = std::hypot(x - 7.5f, y - 7.5f);
                const uint8 alpha = r < 7.5f && r > 4.5f ? 255 : 0;
                pixels.insert(pixels.end(), {255, 96, 32, alpha});
            }
        Image picture;
        picture.loadDynamicImage(pixels.data(), 16, 16, PF_BYTE_RGBA);
        TextureManager::getSingleton().loadImage(
            name, ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, picture);
    }
    return name;
}

/// Distinct names of 10 to 20 characters: syllables, then the index.
String labelName(std::size_t i) {
    static const char* const syllables[] = {"ka", "lo", "mer", "vi", "tan", "su", "re", "dol"};
    const std::size_t length = 10 + i % 11;
    const String number = " " + std::to_string(i);
    String name;
    std::mt19937 random{unsigned(i)};
    while (name.size() + number.size() < length)
        name += syllables[random() % 8];
    name.resize(length - number.size());
    name[0] = char(name[0] - 'a' + 'A');
    return name + number;
}

double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

/// With --memory-points, one line to stderr: the step's name and the resident memory now (MB).
void memoryPoint(const char* step) {
    if (!gMemoryPoints)
        return;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return;
    char line[256];
    std::string shown;
    while (std::fgets(line, sizeof line, status)) {
        static const char* const fields[] = {
            "VmHWM:", "VmRSS:", "RssAnon:", "RssFile:", "RssShmem:"};
        for (const char* field : fields) {
            unsigned long kilobytes = 0;
            if (std::strncmp(line, field, std::strlen(field)) == 0 &&
                std::sscanf(line + std::strlen(field), "%lu", &kilobytes) == 1) {
                char item[64];
                std::snprintf(item, sizeof item, " %s %.1f", field, double(kilobytes) / 1024.0);
                shown += item;
            }
        }
    }
    std::fclose(status);
    std::fprintf(stderr, "memory %-14s%s\n", step, shown.c_str());
}

/// The camera `frame` steps along its orbit, looking at the crowd's centre.
void orbit(Camera* camera, int frame) {
    const float angle = float(frame) * ORBIT_STEP;
    camera->setPosition(ORBIT_RADIUS * std::sin(angle), ORBIT_HEIGHT,
                        ORBIT_RADIUS * std::cos(angle));
    camera->lookAt(Vector3::ZERO);
}

struct Scene {
    Scene() : root("gl") {
        scene = root.createSceneManager("scene");
        camera = scene->createCamera("camera");
        camera->setNearClipDistance(1);
        camera->setFarClipDistance(1000);
        target = root.createOffscreenTarget("target", WIDTH, HEIGHT);
        target->addViewport(camera);
        camera->setAspectRatio(Real(WIDTH) / Real(HEIGHT));
        orbit(camera, 0);
    }
    Root root;
    SceneManager* scene;
    Camera* camera;
    OffscreenTarget* target;
};

std::unique_ptr<Scene> gScene; // the engine allows one Root at a time

Scene* glScene(benchmark::State& state) {
    try {
        if (!gScene)
            gScene = std::make_unique<Scene>();
    } catch (const Exception& e) {
        state.SkipWithError(e.getFullDescription().c_str());
        return nullptr;
    }
    return gScene.get();
}

/// The positions the crowd's labels hang at: uniform in a ball, the same for every run.
const std::vector<Vector3>& positions() {
    static std::vector<Vector3> all;
    if (all.size() != gLabels) {
        std::mt19937 random(42);
        std::uniform_real_distribution<float> cube(-CROWD_RADIUS, CROWD_RADIUS);
        all.clear();
        while (all.size() < gLabels) {
            const Vector3 p(cube(random), cube(random), cube(random));
            if (p.length() <= CROWD_RADIUS)
                all.push_back(p);
        }
    }
    return all;
}

/// The crowd's names, labelName(i) for every label, made once, before anything is timed: a host
/// has its words at hand.
const std::vector<String>& names() {
    static std::vector<String> all;
    if (all.size() != gLabels) {
        all.clear();
        for (std::size_t i = 0; i < gLabels; ++i)
            all.push_back(labelName(i));
    }
    return all;
}

/// gLabels labelled objects, every one drawn (up to the cap's largest value, 65,535).
struct Crowd {
    Crowd(Scene& scene, unsigned textThreads, LabelCellMode mode = LCM_PACKED) {
        manager = LabelManager::getSingletonPtr();
        manager->setCellMode(mode);
        manager->setPageArray(gPageArray);
        manager->setCoverageText(gCoverage);
        manager->setOneBinding(gOneBinding);
        manager->setSizeMode(LSM_SCREEN_PIXELS);
        manager->setTextThreads(textThreads);
        // A page of 1024 x 1024 texels holds some 300 of these labels (the glyph atlas needs a
        // page or two, made as needed).
        manager->setMaxRenderPages(unsigned(gLabels / 200 + 8));
        manager->setMaxRenderNum(
            static_cast<unsigned short>(std::min<std::size_t>(gLabels, 65535)));
        node = scene.scene->getRootSceneNode()->createChildSceneNode();
        LabelSet* set = nullptr;
        for (std::size_t i = 0; i < gLabels; ++i) {
            if (i % SET_SIZE == 0) {
                set = manager->createLabelSet(std::to_string(i / SET_SIZE));
                node->attachObject(set);
            }
            LabelObject* object = set->createLabelObject("o" + std::to_string(i));
            object->setPosition(positions()[i]);
            object->createLabelUnitByString("u", names()[i], "DejaVu Sans", 20, 0xFFFFFF);
            if (gMarkers) {
                // Drawn before the name (units go in name order), hung to its left.
                LabelUnit* marker = object->createLabelUnitByPicture("m", markerPicture());
                marker->setOriginType(LabelUnit::LUO_MIDDLE_RIGHT);
            }
        }
    }
    ~Crowd() {
        delete manager;
        node->getCreator()->destroySceneNode(node);
    }
    LabelManager* manager;
    SceneNode* node;
};

/// Screen pixels of every label as drawn in the first frame, for the limit loop.
struct QuadSize {
    float width, height;
};
std::vector<QuadSize> gSizes;

void keepSizes(const Crowd& crowd) {
    gSizes.clear();
    for (auto sets = crowd.manager->getLabelSetIterator(); sets.hasMoreElements();)
        for (auto objects = sets.getNext()->getLabelObjectIterator(); objects.hasMoreElements();) {
            LabelUnit* unit = objects.getNext()->getLabelUnit("u");
            gSizes.push_back({float(unit->getWidth()), float(unit->getHeight())});
        }
}

/// One label drawn and thrown away, so that what is timed after it leaves out what a process
/// does once: fontconfig's and Pango's font lists, the GL system's shaders; the crowd's positions
/// and names made.
void warmUp(Scene& scene, LabelCellMode mode = LCM_PACKED) {
    positions();
    names();
    LabelManager* manager = LabelManager::getSingletonPtr();
    manager->setCellMode(mode);
    manager->setPageArray(gPageArray);
    manager->setCoverageText(gCoverage);
    manager->setOneBinding(gOneBinding);
    LabelSet* set = manager->createLabelSet("warm");
    scene.scene->getRootSceneNode()->attachObject(set);
    set->createLabelObject("o")->createLabelUnitByString("u", "Warm", "DejaVu Sans", 20, 0xFFFFFF);
    scene.root.renderOneFrame();
    delete manager;
}

/// Create and first frame timed once, then steady frames along the orbit, each read back so
/// that llvmpipe has drawn it; in the cell mode state.range(0).
void BM_Labels(benchmark::State& state) {
    Scene* scene = glScene(state);
    if (!scene)
        return;
    const auto mode = static_cast<LabelCellMode>(state.range(0));
    orbit(scene->camera, 0);
    memoryPoint("scene");
    warmUp(*scene, mode);
    memoryPoint("warmed up");
    // What the process holds before the crowd: GL context, llvmpipe, fonts, one label drawn.
    const double baseMB = peakResidentMB();
    const auto start = std::chrono::steady_clock::now();
    auto crowd = std::make_unique<Crowd>(*scene, 0, mode);
    memoryPoint("created");
    scene->root.renderOneFrame();
    // Read back, so that the first frame is drawn (llvmpipe draws behind the calls) and the
    // buffer sized before the steady frames.
    std::vector<uint8> rgba;
    scene->target->readPixels(rgba);
    const std::chrono::duration<double, std::milli> first =
        std::chrono::steady_clock::now() - start;
    memoryPoint("first frame");
    keepSizes(*crowd);

    int frame = 0;
    std::size_t drawCalls = 0, mostDrawCalls = 0; // over the timed frames
    const std::size_t allocations = gAllocations;
    for (auto _ : state) {
        orbit(scene->camera, ++frame);
        scene->root.renderOneFrame();
        scene->target->readPixels(rgba);
        const std::size_t calls = scene->root.getRenderSystem()->getFrameStats().apiDrawCalls;
        drawCalls += calls;
        mostDrawCalls = std::max(mostDrawCalls, calls);
    }
    memoryPoint("orbited");
    state.counters["allocs/frame"] =
        double(gAllocations - allocations) / double(std::max(frame, 1));
    state.counters["labels"] = double(gLabels);
    state.counters["drawn"] = double(crowd->manager->getCurrRendNum());
    state.counters["pages"] = double(crowd->manager->getRenderPageCount());
    state.counters["create+first ms"] = first.count();
    state.counters["gl draw calls"] = double(drawCalls) / double(std::max(frame, 1));
    state.counters["most gl draw calls"] = double(mostDrawCalls);
    state.counters["peak RSS MB"] = peakResidentMB();
    state.counters["base RSS MB"] = baseMB;
    state.SetLabel(mode == LCM_GLYPHS ? "glyphs" : "packed");
}
// A fixed count of frames: the library would otherwise run it again with more, and the crowd
// would be made (and the peak memory reached) once a run. Peak memory is the process's: run one
// mode a process (--benchmark_filter=BM_Labels/1 or /2).
BENCHMARK(BM_Labels)
    ->Arg(LCM_PACKED)
    ->Arg(LCM_GLYPHS)
    ->Iterations(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// Creating the crowd and its first frame, drawn, with state.range(0) text threads.
void BM_CreateAndFirstFrame(benchmark::State& state) {
    Scene* scene = glScene(state);
    if (!scene)
        return;
    orbit(scene->camera, 0);
    warmUp(*scene);
    std::vector<uint8> rgba;
    scene->target->readPixels(rgba);
    for (auto _ : state) {
        auto crowd = std::make_unique<Crowd>(*scene, unsigned(state.range(0)));
        scene->root.renderOneFrame();
        scene->target->readPixels(rgba); // the frame drawn: llvmpipe draws behind the calls
        state.PauseTiming();
        state.counters["drawn"] = double(crowd->manager->getCurrRendNum());
        crowd.reset();
        state.ResumeTiming();
    }
    state.counters["text threads"] = double(state.range(0));
}
BENCHMARK(BM_CreateAndFirstFrame)
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->Arg(15)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "limit shader: %s\n", log);
        std::abort();
    }
    return shader;
}

/// The plain GL loop: the crowd's quads, each the size its label was drawn at, centred on the
/// label's point as the orbiting camera sees it, in one draw call from a 64 x 16 texture.
/// Runs last in its process: it leaves the engine's GL state behind.
void BM_Limit(benchmark::State& state) {
    Scene* scene = glScene(state);
    if (!scene)
        return;
    if (gSizes.size() != gLabels) {
        Crowd crowd(*scene, 0);
        orbit(scene->camera, 0);
        scene->root.renderOneFrame();
        keepSizes(crowd);
    }
    scene->root.renderOneFrame(); // the engine's context is current from here on

    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, "#version 330 core\n"
                                                      "layout(location = 0) in vec2 position;\n"
                                                      "layout(location = 1) in vec2 texCoord;\n"
                                                      "out vec2 uv;\n"
                                                      "void main() {\n"
                                                      "    uv = texCoord;\n"
                                                      "    gl_Position = vec4(position, 0, 1);\n"
                                                      "}\n"));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, "#version 330 core\n"
                                                        "in vec2 uv;\n"
                                                        "uniform sampler2D picture;\n"
                                                        "out vec4 colour;\n"
                                                        "void main() {\n"
                                                        "    colour = texture(picture, uv);\n"
                                                        "}\n"));
    glLinkProgram(program);

    GLuint framebuffer, colour, texture, vertexArray, buffer;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, WIDTH, HEIGHT);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);

    // Label-like: white, fading out at the border.
    std::vector<uint8> texels(64 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8* t = &texels[std::size_t(y * 64 + x) * 4];
            t[0] = t[1] = t[2] = 255;
            t[3] = uint8(std::min(255, std::min(std::min(x, 63 - x), std::min(y, 15 - y)) * 60));
        }
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<void*>(2 * sizeof(float)));

    const std::vector<Vector3>& points = positions();
    const std::size_t drawn = std::min<std::size_t>(gLabels, 65535);
    std::vector<float> vertices(drawn * 6 * 4);
    std::vector<uint8> rgba(std::size_t(WIDTH) * HEIGHT * 4);
    int frame = 0;
    auto draw = [&] {
        orbit(scene->camera, ++frame);
        const Matrix4 viewProjection =
            scene->camera->getProjectionMatrix() * scene->camera->getViewMatrix();
        float* v = vertices.data();
        for (std::size_t i = 0; i < drawn; ++i) {
            const Vector4 clip = viewProjection * Vector4(points[i].x, points[i].y, points[i].z, 1);
            const float x = float(clip.x / clip.w), y = float(clip.y / clip.w);
            const float w = gSizes[i].width / WIDTH, h = gSizes[i].height / HEIGHT; // half, NDC
            const float corners[6][4] = {{x - w, y - h, 0, 1}, {x + w, y - h, 1, 1},
                                         {x - w, y + h, 0, 0}, {x - w, y + h, 0, 0},
                                         {x + w, y - h, 1, 1}, {x + w, y + h, 1, 0}};
            std::memcpy(v, corners, sizeof corners);
            v += 24;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, WIDTH, HEIGHT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(drawn * 6));
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    };
    draw();
    for (auto _ : state)
        draw();
    state.counters["labels"] = double(gLabels);
    state.counters["gl draw calls"] = 1;
    if (glGetError() != GL_NO_ERROR)
        state.SkipWithError("the limit loop met a GL error");
}
BENCHMARK(BM_Limit)->Iterations(16)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Our own flag goes before the library sees the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--labels=", 9) == 0) {
            char* end = nullptr;
            const unsigned long long count = std::strtoull(argv[i] + 9, &end, 10);
            if (*end != '\0' || count == 0 || count > 1000000) {
                std::fprintf(stderr, "%s: --labels takes a count from 1 to 1000000, not '%s'\n",
                             argv[0], argv[i] + 9);
                return 2;
            }
            gLabels = std::size_t(count);
        } else if (std::strcmp(argv[i], "--page-array") == 0) {
            gPageArray = true;
        } else if (std::strcmp(argv[i], "--coverage") == 0) {
            gCoverage = true;
        } else if (std::strcmp(argv[i], "--memory-points") == 0) {
            gMemoryPoints = true;
        } else if (std::strcmp(argv[i], "--one-binding") == 0) {
            gOneBinding = true;
        } else if (std::strcmp(argv[i], "--markers") == 0) {
            gMarkers = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gScene.reset();
    return 0;
}
