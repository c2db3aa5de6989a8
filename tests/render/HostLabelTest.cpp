// Labels drawn through a host's camera and into a host's own GL context: the same quads and
// picks as through the engine's camera, the host's depth buffer, its GL state left as found, and
// frames whose matrices are not finite.
#include "HostGLContext.h"
#include "SolidPicture.h"

#include "Orv/NullRenderSystem.h"
#include "Orv/Orv.h"
#include "OrvLabel/OrvLabel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Orv {
namespace {

/// GL's column-major array of a matrix.
std::array<float, 16> columnMajor(const Matrix4& m) {
    // Element (row, column) goes to index column * 4 + row, so the y translation, row 1 of column
    // 3, lands at 13.
    std::array<float, 16> out{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[std::size_t(column * 4 + row)] = m[row][column];
    return out;
}

struct DrawnQuad {
    String material;
    std::vector<Vector3> corners; ///< world units
};

/// Every quad the null system recorded, corners in the strip's order: a draw of one quad is its
/// strip; one of several is a list of two triangles each, (0, 1, 2) and (2, 1, 3).
std::vector<DrawnQuad> drawnQuads(const NullRenderSystem& system) {
    std::vector<DrawnQuad> quads;
    for (const DrawRecord& draw : system.getDraws()) {
        const bool list = draw.operationType == RenderOperation::OT_TRIANGLE_LIST;
        // A list repeats corners 2 and 1 at positions 3 and 4, so the fourth corner of a quad is
        // at 5, while in a strip it is at 3. Positions that do not fill a whole step are left out.
        const std::size_t step = list ? 6 : 4;
        for (std::size_t first = 0; first + step <= draw.positions.size(); first += step) {
            DrawnQuad quad{draw.materialName, {}};
            // The world matrix is applied here so that quads compare by where they end up, however
            // a draw splits them between matrix and positions.
            for (std::size_t k : {0, 1, 2, list ? 5 : 3})
                quad.corners.push_back(draw.world * draw.positions[first + k]);
            quads.push_back(quad);
        }
    }
    return quads;
}

/// The units picked along the camera's rays through the centres of every fifth pixel of a
/// 320 x 200 view (centres, not edges: quads in screen pixels end on pixel edges).
std::vector<const LabelUnit*> picks(LabelManager& labels, const Camera& camera) {
    // The steps give 64 columns by 40 rows, 2560 rays, in the same order for both cameras, so two
    // results can be compared entry by entry.
    std::vector<const LabelUnit*> units;
    for (int y = 2; y < 200; y += 5)
        for (int x = 2; x < 320; x += 5)
            units.push_back(labels.intersects(
                camera.getCameraToViewportRay((x + 0.5f) / 320, (y + 0.5f) / 200)));
    return units;
}

TEST(HostCamera, DrawsTheSameQuadsAndPicksTheSameUnitsAsTheEngineCameraItsMatricesCameFrom) {
    struct Case {
        const char* name;
        ProjectionType type;
        LabelSizeMode sizeMode;
        bool declutter;
    };
    // clang-format off
    const Case cases[] = {
        {"perspective, distance sizing",               PT_PERSPECTIVE,  LSM_DISTANCE,      false},
        {"perspective, screen pixels, decluttered",    PT_PERSPECTIVE,  LSM_SCREEN_PIXELS, true},
        {"orthographic, screen pixels",                PT_ORTHOGRAPHIC, LSM_SCREEN_PIXELS, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Root root("null");
        auto& system = static_cast<NullRenderSystem&>(*root.getRenderSystem());
        SceneManager* scene = root.createSceneManager("scene");
        Camera* engine = scene->createCamera("engine");
        Camera* host = scene->createCamera("host");
        // The engine camera is moved and turned off the axis, while the host camera is given no
        // pose. Whatever agreement follows comes from the matrices passed to it.
        engine->setPosition(40, 30, 260);
        engine->lookAt(Vector3(10, -5, 0));
        engine->setProjectionType(c.type);
        engine->setOrthoWindowHeight(220);
        Viewport* own = root.createOffscreenTarget("own", 320, 200)->addViewport(engine);
        Viewport* hosts = root.createHostTarget("host", 320, 200)->addViewport(host);

        LabelManager& labels = LabelManager::getSingleton();
        labels.setSizeMode(c.sizeMode);
        labels.setDeclutter(c.declutter);
        LabelSet* set = labels.createLabelSet("places");
        scene->getRootSceneNode()->attachObject(set);
        // The grid is ten columns by six rows, x from -110 to 106 and y from -80 to 70, with
        // depths cycling from 0 to -54 so that neighbours differ in distance from the camera.
        for (int i = 0; i < 60; ++i) {
            LabelObject* object = set->createLabelObject("o" + std::to_string(i));
            object->setPosition(Real(i % 10) * 24 - 110, Real(i / 10) * 30 - 80, Real(i % 7) * -9);
            solid(object, "pin", 12, 12, {0, 200, 0});
            object->createLabelUnitByString("name", "Place " + std::to_string(i), "DejaVu Sans", 12,
                                            0xFFFFFF);
        }

        labels.renderView(engine, own);
        // Quads and picks are copied out before the host's view is drawn, because both views share
        // one render system and one label manager.
        const std::vector<DrawnQuad> engineQuads = drawnQuads(system);
        const std::vector<const LabelUnit*> enginePicks = picks(labels, *engine);

        const std::array<float, 16> view = columnMajor(engine->getViewMatrix());
        const std::array<float, 16> projection = columnMajor(engine->getProjectionMatrix());
        host->setCustomMatrices(view.data(), projection.data());
        labels.renderView(host, hosts);
        const std::vector<DrawnQuad> hostQuads = drawnQuads(system);
        const std::vector<const LabelUnit*> hostPicks = picks(labels, *host);

        // Two empty lists would compare equal, so this makes sure that there is something to
        // compare.
        ASSERT_GT(engineQuads.size(), 20u);
        ASSERT_EQ(hostQuads.size(), engineQuads.size());
        for (std::size_t i = 0; i < hostQuads.size(); ++i) {
            EXPECT_EQ(hostQuads[i].material, engineQuads[i].material);
            ASSERT_EQ(hostQuads[i].corners.size(), engineQuads[i].corners.size());
            // Positions are compared within a hundredth of a world unit, since the two paths may
            // round their floats differently.
            for (std::size_t k = 0; k < hostQuads[i].corners.size(); ++k)
                EXPECT_LT(hostQuads[i].corners[k].distance(engineQuads[i].corners[k]), 1e-2f)
                    << "quad " << i << " corner " << k;
        }
        // Some rays have to miss and some have to hit; otherwise equal picks would prove little.
        EXPECT_GT(std::count(enginePicks.begin(), enginePicks.end(), nullptr), std::ptrdiff_t(0));
        EXPECT_LT(std::count(enginePicks.begin(), enginePicks.end(), nullptr),
                  std::ptrdiff_t(enginePicks.size()));
        EXPECT_EQ(hostPicks, enginePicks);
        // The test owns the manager. It goes before the Root of this round does, and the next
        // round starts with a new pair.
        delete &labels;
    }
}

/// Every piece of GL state the label draw could touch, read with glGet*.
struct GLState {
    // Values are stored in the order in which readState asks for them, so an index in a failure
    // message counts the values read there.
    std::vector<GLint> integers;
    std::vector<GLfloat> floats;
    bool operator==(const GLState& o) const { return integers == o.integers && floats == o.floats; }
};

GLState readState() {
    GLState state;
    auto integer = [&](GLenum name, int count = 1) {
        // Four values are the most that is asked for here, by the boxes and the colour mask; count
        // says how many of them are kept.
        GLint values[4] = {};
        glGetIntegerv(name, values);
        state.integers.insert(state.integers.end(), values, values + count);
    };
    auto enabled = [&](GLenum capability) { state.integers.push_back(glIsEnabled(capability)); };
    integer(GL_CURRENT_PROGRAM);
    integer(GL_VERTEX_ARRAY_BINDING);
    integer(GL_ARRAY_BUFFER_BINDING);
    integer(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    integer(GL_PIXEL_UNPACK_BUFFER_BINDING);
    integer(GL_ACTIVE_TEXTURE);
    GLint active = 0;
    // Texture and sampler bindings belong to a texture unit, and reading them means switching
    // units. The active unit is saved first and put back after the loop, so that taking a reading
    // changes nothing.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
        glActiveTexture(unit);
        integer(GL_TEXTURE_BINDING_2D);
        integer(GL_SAMPLER_BINDING);
    }
    glActiveTexture(GLenum(active));
    enabled(GL_BLEND);
    for (GLenum name : {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA,
                        GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA})
        integer(name);
    GLfloat values[4];
    for (GLenum name : {GL_BLEND_COLOR, GL_COLOR_CLEAR_VALUE}) {
        glGetFloatv(name, values);
        state.floats.insert(state.floats.end(), values, values + 4);
    }
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, values);
    state.floats.push_back(values[0]);
    enabled(GL_DEPTH_TEST);
    integer(GL_DEPTH_WRITEMASK);
    integer(GL_DEPTH_FUNC);
    enabled(GL_STENCIL_TEST);
    integer(GL_STENCIL_FUNC);
    integer(GL_STENCIL_REF);
    enabled(GL_CULL_FACE);
    integer(GL_CULL_FACE_MODE);
    integer(GL_FRONT_FACE);
    enabled(GL_SCISSOR_TEST);
    integer(GL_SCISSOR_BOX, 4);
    integer(GL_VIEWPORT, 4);
    integer(GL_READ_FRAMEBUFFER_BINDING);
    integer(GL_DRAW_FRAMEBUFFER_BINDING);
    integer(GL_COLOR_WRITEMASK, 4);
    integer(GL_PACK_ALIGNMENT);
    integer(GL_UNPACK_ALIGNMENT);
    integer(GL_UNPACK_ROW_LENGTH);
    enabled(GL_FRAMEBUFFER_SRGB);
    enabled(GL_PRIMITIVE_RESTART);
    integer(GL_POLYGON_MODE);
    return state;
}

/// A host with its own context and a 64 x 64 framebuffer: a gl Root with a host target, one
/// scene, a camera at the origin looking along -z, screen-pixel labels.
class HostLabels : public ::testing::Test {
protected:
    // The host's context and framebuffer come first, as the gl Root and its target work in them. A
    // skip leaves labels and root null, which TearDown can handle.
    void SetUp() override {
        if (!context.ok())
            GTEST_SKIP() << "no EGL context of the host's";
        framebuffer = context.makeFramebuffer(kSize, kSize, 0.5f);
        root = std::make_unique<Root>("gl");
        target = root->createHostTarget("host", kSize, kSize);
        target->setFramebuffer(framebuffer, kSize, kSize);
        scene = root->createSceneManager("scene");
        camera = scene->createCamera("camera");
        viewport = target->addViewport(camera);
        labels = LabelManager::getSingletonPtr();
        labels->setSizeMode(LSM_SCREEN_PIXELS);
        set = labels->createLabelSet("set");
        scene->getRootSceneNode()->attachObject(set);
    }
    void TearDown() override {
        // The manager is deleted while its Root is still alive, the same order as in the camera
        // test.
        delete labels;
        root.reset();
    }

    /// An object at (x, y, -z) in world units with a 10 x 10 green picture and a line of text.
    LabelObject* place(const String& name, Real x, Real y, Real z) {
        LabelObject* object = set->createLabelObject(name);
        object->setPosition(x, y, -z);
        solid(object, "pin", 10, 10, {0, 255, 0});
        return object;
    }

    /// The framebuffer's pixel (x, y), rows from the bottom as GL counts them.
    std::array<int, 4> pixel(int x, int y) {
        // The read binding is set on each call because a test may have left another framebuffer
        // there; the draw binding is not touched.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        GLubyte rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    static constexpr int kSize = 64;
    // Declared ahead of root, so the context is destroyed after it.
    HostGLContext context;
    GLuint framebuffer = 0;
    std::unique_ptr<Root> root;
    HostTarget* target = nullptr;
    SceneManager* scene = nullptr;
    Camera* camera = nullptr;
    Viewport* viewport = nullptr;
    LabelManager* labels = nullptr; ///< owned
    LabelSet* set = nullptr;
};

const std::array<int, 4> kGreen = {0, 255, 0, 255};
// What the framebuffer holds where no label is drawn: half intensity, 0.5 * 255 rounded up to 128.
const std::array<int, 4> kGrey = {128, 128, 128, 255};

TEST_F(HostLabels, DrawOverTheHostsPictureWithoutClearingIt) {
    place("o", 0, 0, 100);
    labels->renderView(camera, viewport);
    // The picture is 10 pixels wide about the centre of the view, so (32, 32) is inside it and (5,
    // 5) shows what the host had there.
    EXPECT_EQ(pixel(32, 32), kGreen);
    EXPECT_EQ(pixel(5, 5), kGrey);
    EXPECT_EQ(labels->getLabelSet("set")->numLabelObject(), 1u);
    EXPECT_NE(labels->intersects(32, 32), nullptr);
}

TEST_F(HostLabels, LeaveEveryPieceOfGLStateTheyTouchAsTheHostSetIt) {
    place("o", 0, 0, 100)->createLabelUnitByString("name", "Label", "DejaVu Sans", 12, 0xFFFFFF);
    // With the depth check on, the label draw has a use for the depth state that is compared
    // below.
    set->setDepthCheck(true);
    // The host's own objects, bound where the label draw binds its own.
    GLuint program = glCreateProgram();
    GLuint arrays = 0, buffers[3] = {}, textures[2] = {}, sampler = 0;
    glGenVertexArrays(1, &arrays);
    glGenBuffers(3, buffers);
    glGenTextures(2, textures);
    glGenSamplers(1, &sampler);
    const char* vertex = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(shader, 1, &vertex, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glLinkProgram(program);
    glUseProgram(program);
    // The element buffer binding is part of the vertex array, so the array has to be bound before
    // that buffer is.
    glBindVertexArray(arrays);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[2]);
    for (int unit = 0; unit < 2; ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, textures[unit]);
        glBindSampler(GLuint(unit), sampler);
    }
    // Unit 3 is neither of the two units read back, so leaving the active unit at one of those
    // would show.
    glActiveTexture(GL_TEXTURE3);
    glEnable(GL_BLEND);
    // The four factors differ, as do the two equations, so a restore that mixes up colour and
    // alpha or source and destination is noticed.
    glBlendFuncSeparate(GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_ALPHA, GL_CONSTANT_ALPHA);
    glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_MAX);
    glBlendColor(0.25f, 0.5f, 0.75f, 0.125f);
    glClearColor(0.75f, 0.25f, 0.5f, 0.625f);
    // Like the settings around it, this is not GL's default, so putting defaults back instead of
    // the host's values would fail the comparison.
    glClearDepth(0.375);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_GREATER);
    glEnable(GL_STENCIL_TEST);
    // GL_NEVER rejects every fragment while the stencil test is on, and the culling below drops
    // both faces of a triangle. The label shows only if its draw sets these aside.
    glStencilFunc(GL_NEVER, 3, 0xFF);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT_AND_BACK);
    glFrontFace(GL_CW);
    glEnable(GL_SCISSOR_TEST);
    // Neither this box nor the viewport below reaches pixel (32, 32), where the label is looked
    // for at the end.
    glScissor(1, 2, 3, 4);
    glViewport(5, 6, 7, 8);
    // Reading and drawing get different framebuffers, so restoring both with a single
    // GL_FRAMEBUFFER bind would be caught.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_PRIMITIVE_RESTART);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // Errors stay pending until they are read, so this makes sure that one found after the draw
    // comes from the draw.
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const GLState before = readState();

    labels->renderView(camera, viewport);
    const GLState after = readState();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_EQ(after.integers.size(), before.integers.size());
    // The values are compared one at a time so that a failure names the index that changed.
    for (std::size_t i = 0; i < before.integers.size(); ++i)
        EXPECT_EQ(after.integers[i], before.integers[i]) << "state value " << i;
    EXPECT_EQ(after.floats, before.floats);

    // The host's culling, stencil, masks and blending did not stop the label from showing.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // The host's mask lets only green and alpha through. Red and blue at 0 instead of the grey's
    // 128 show that the label was drawn with a mask of its own.
    EXPECT_EQ(pixel(32, 32), kGreen);
    glDeleteShader(shader);
    glDeleteProgram(program);
    glDeleteVertexArrays(1, &arrays);
    glDeleteBuffers(3, buffers);
    glDeleteTextures(2, textures);
    glDeleteSamplers(1, &sampler);
}

TEST_F(HostLabels, TheDepthCheckTestsAgainstTheDepthTheHostLeftInItsFramebuffer) {
    // The host's wall: its depth buffer holds 0 (the near plane) over the left half, 1 elsewhere.
    glEnable(GL_SCISSOR_TEST);
    // A clear obeys the scissor box, so the depth of 0 reaches columns 0 to 31 only. The box is
    // switched off again before the colour clears, which have to cover the whole framebuffer.
    glScissor(0, 0, kSize / 2, kSize);
    glClearDepth(0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    camera->setFOVy(2 * std::atan(0.5f));
    place("left", -25, 0, 100); // pixel column 19.5
    place("right", 25, 0, 100); // pixel column 44.5
    // The depth is not cleared between the rounds, so the first one, drawn without the check, also
    // has to leave the host's depth as it was for the second.
    for (bool check : {false, true}) {
        SCOPED_TRACE(check ? "checked" : "drawn over");
        set->setDepthCheck(check);
        // No clear colour is set here: the one already in the context gives the grey that is
        // expected where the label is hidden.
        glClear(GL_COLOR_BUFFER_BIT);
        labels->renderView(camera, viewport);
        // The wall's depth of 0 is nearer than any label, so the checked label on the left fails
        // there. On the right the depth is 1 and the label passes either way.
        EXPECT_EQ(pixel(19, 32), check ? kGrey : kGreen);
        EXPECT_EQ(pixel(44, 32), kGreen);
    }
}

TEST_F(HostLabels, AFrameWithAMatrixThatIsNotFiniteDrawsAndPicksNothing) {
    place("o", 0, 0, 100);
    // The camera's own matrices are passed in first, to show that custom matrices with finite
    // values do draw and pick. What fails later is then due to the one changed element.
    camera->setCustomMatrices(columnMajor(camera->getViewMatrix()).data(),
                              columnMajor(camera->getProjectionMatrix()).data());
    labels->renderView(camera, viewport);
    ASSERT_EQ(pixel(32, 32), kGreen);
    ASSERT_NE(labels->intersects(32, 32), nullptr);

    // Both bindings are set because the clear acts on the draw framebuffer, while pixel() binds
    // the read one only.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    std::array<float, 16> view = columnMajor(camera->getViewMatrix());
    // Index 13 is row 1 of column 3, the y translation. One bad element is enough, and the
    // projection passed with it stays finite.
    view[13] = std::numeric_limits<float>::quiet_NaN();
    camera->setCustomMatrices(view.data(), columnMajor(camera->getProjectionMatrix()).data());
    EXPECT_NO_THROW(labels->renderView(camera, viewport));
    EXPECT_EQ(pixel(32, 32), kGrey);
    // The same point gave a unit after the frame before, so the picks of that frame have to be
    // gone and not merely left as they were.
    EXPECT_EQ(labels->intersects(32, 32), nullptr);
    // This ray does not come from the camera's matrices and runs straight through the object at
    // (0, 0, -100), yet it has to find nothing either.
    EXPECT_EQ(labels->intersects(Ray(Vector3::ZERO, Vector3::NEGATIVE_UNIT_Z)), nullptr);
}

} // namespace
} // namespace Orv
